#include "config/Language.h"

#include <windows.h>

#include <exception>

#include "app/EarlyStop.h"
#include "app/RunState.h"
#include "config/FontSettings.h"
#include "config/LanguageFiles.h"
#include "config/LanguageTexts.h"
#include "config/Variables.h"
#include "platform/FileIO.h"
#include "ui/Unit1.h"

namespace qz {
namespace {

// Tells the running programs that the font table has changed. With a time limit, so that one
// hung window somewhere on the desktop cannot hang the setup.
void BroadcastFontChange() {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG, 1000, &result);
}

void AddCustomFont(RunState& run) {
    if (run.CustomFontFile.empty() || !FileExists(run.CustomFontFile)) return;
    AddFontResourceW(run.CustomFontFile.c_str());
    BroadcastFontChange();
    ProcessMessages();
    if (TForm1* form = run.Form) {
        const std::wstring face = FontFaceName(run.CustomFontFile);
        form->Font.name = face;
        form->LMainTitle.font.name = face;
        form->Text1.font.name = face;
    }
}

void ApplyFontIni(RunState& run) {
    const std::wstring path = JoinPath(run.SetupTempDir, L"font.ini");
    TForm1* form = run.Form;
    if (!form || !FileExists(path)) return;
    const FontIniSettings settings = ReadFontSettings(LoadLanguageDocument(path));
    form->Font.size = settings.textSize;
    form->LMainTitle.font.size = settings.headerSize;
    form->Text1.font.size = form->Font.size;
    form->Font.charset = settings.charset;
    form->LMainTitle.font.charset = form->Font.charset;
    form->Text1.font.charset = form->Font.charset;
}

}  // namespace

bool ApplyCustomFont() {
    RunState& run = Run();
    try {
        run.CustomFontFile = FindCustomFontFile(run.SetupTempDir);
    } catch (const std::exception&) {
        return false;
    }
    // The setup works with the standard font as well.
    try {
        AddCustomFont(run);
    } catch (const std::exception&) {
    }
    try {
        ApplyFontIni(run);
    } catch (const std::exception&) {
    }
    return true;
}

void RemoveCustomFont() {
    RunState& run = Run();
    if (run.CustomFontFile.empty()) return;
    if (FileExists(run.CustomFontFile)) {
        RemoveFontResourceW(run.CustomFontFile.c_str());
        BroadcastFontChange();
    }
    run.CustomFontFile.clear();
}

int32_t SystemLanguageId() {
    return GetSystemDefaultLangID();
}

void SelectLanguage() {
    RunState& run = Run();
    ComboBoxState withoutForm;
    ComboBoxState& combo = run.Form ? run.Form->ComboLng : withoutForm;
    combo.items = ListLanguageNames(run.SetupTempDir);
    combo.itemIndex = -1;
    if (combo.items.empty()) {
        run.SetupConfig = IniDocument();
        run.UserVariables.clear();
        ReportCorruptSetup(4);
    }
    const auto chosen = ChooseLanguage(
        combo.items, ReadLanguagePreference(run.SetupConfig), SystemLanguageId(),
        [&run](const std::wstring& name) { return ReadLanguageId(LanguageFilePath(run.SetupTempDir, name)); });
    combo.itemIndex = chosen ? static_cast<int>(*chosen) : -1;
    // Without a selection this names "qz.lng", which normally does not exist: every text is
    // then empty but the built-in ones.
    LoadLanguage(LanguageFilePath(run.SetupTempDir, combo.Text()));
}

void LoadLanguage(const std::wstring& path) {
    RunState& run = Run();
    run.LanguageStrings = LoadLanguageDocument(path);
    if (TForm1* form = run.Form) {
        FormTexts texts = ReadFormTexts(run.LanguageStrings, ExpandVariables);
        form->SetCaption(texts.caption);
        form->ApplicationTitle = texts.caption;
        form->LMainTitle.caption = texts.mainTitle;
        form->LMainText.caption = texts.mainText;
        form->Label9.caption = texts.publisher;
        form->BtnBack.caption = texts.back;
        form->BtnNext.caption = texts.next;
        form->BtnCancel.caption = texts.cancel;
    }
    UpdateAssociateCheckBox();
}

size_t LanguageCount() {
    const TForm1* form = Run().Form;
    return form ? form->ComboLng.items.size() : 0;
}

void UpdateAssociateCheckBox() {
    const RunState& run = Run();
    if (!run.Form || !run.SetupConfig.SectionExists(L"Extensions")) return;
    CheckBoxState& box = run.Form->CheckAssociate;
    box.caption = FormatAndExpand(LanguageText(L"AdditionalTasks", 6), ExtensionList(run.SetupConfig));
    box.visible = true;
    box.checked = true;
}

std::wstring LanguageText(std::wstring_view section, int number) {
    return ReadLanguageText(Run().LanguageStrings, section, number);
}

std::wstring LanguageText(std::wstring_view section, int number, std::wstring_view def) {
    return ReadLanguageText(Run().LanguageStrings, section, number, def);
}

std::wstring ExpandedLanguageText(std::wstring_view section, int number) {
    return ExpandVariables(LanguageText(section, number));
}

std::wstring FormattedLanguageText(std::wstring_view section, int number, std::wstring_view argument) {
    return FormatAndExpand(LanguageText(section, number), argument);
}

}  // namespace qz
