/*
 * Connects the run state with the font and language helpers: they find and parse the files in
 * SetupTempDir, and the functions here store the results in Run(), above all in Look and
 * LanguageStrings. SetupTempDir and SetupConfig must be filled before SelectLanguage, which ends
 * by calling LoadLanguage. The text readers at the end look into LanguageStrings on every call, so
 * they follow a language change at once. CustomFontFile links ApplyCustomFont with
 * RemoveCustomFont.
 */
#include "config/Language.h"

#include <windows.h>

#include <exception>

#include "run/MessagePump.h"
#include "run/RunEnd.h"
#include "run/RunState.h"
#include "config/FontSettings.h"
#include "config/LanguageFiles.h"
#include "config/LanguageTexts.h"
#include "config/Variables.h"
#include "platform/FileIO.h"

namespace qz {
namespace {

// Tells the running programs that the font table has changed. With a time limit, so that one
// hung window somewhere on the desktop cannot hang the setup.
void BroadcastFontChange() {
    DWORD_PTR result = 0;
    // For a broadcast the limit of 1000 ms counts for each window, so the whole call can take
    // longer than a second.
    SendMessageTimeoutW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG, 1000, &result);
}

void AddCustomFont(RunState& run) {
    if (run.CustomFontFile.empty() || !FileExists(run.CustomFontFile)) return;
    AddFontResourceW(run.CustomFontFile.c_str());
    BroadcastFontChange();
    ProcessMessages();
    // The face is looked up by this name, so the font file has to be named after the typeface it
    // holds; otherwise Windows substitutes another font.
    const std::wstring face = FontFaceName(run.CustomFontFile);
    run.Look.font.name = face;
    run.Look.mainTitleFont.name = face;
    run.Look.pageTitleFont.name = face;
}

void ApplyFontIni(RunState& run) {
    const std::wstring path = JoinPath(run.SetupTempDir, L"font.ini");
    if (!FileExists(path)) return;
    // Keys missing from the file come back as 8, 10 and 1 and overwrite what Look held. Only when
    // the whole file is missing does Look stay as it was.
    const FontIniSettings settings = ReadFontSettings(LoadLanguageDocument(path));
    WizardLook& look = run.Look;
    look.font.size = settings.textSize;
    look.mainTitleFont.size = settings.headerSize;
    look.pageTitleFont.size = settings.textSize;
    look.font.charset = look.mainTitleFont.charset = look.pageTitleFont.charset = settings.charset;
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
    // Separate from the block above, so that sizes and character set are applied even when adding
    // the font failed.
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
    // Cleared even when the file has gone, so that a second call returns at once.
    run.CustomFontFile.clear();
}

int32_t SystemLanguageId() {
    return GetSystemDefaultLangID();
}

void SelectLanguage() {
    RunState& run = Run();
    run.Languages = ListLanguageNames(run.SetupTempDir);
    run.LanguageIndex = -1;
    if (run.Languages.empty()) ReportCorruptSetup(static_cast<int32_t>(kExitNoLanguage));
    // The callback opens a language file only when ChooseLanguage asks for its id, which it does
    // only with automatic detection and only up to the first match.
    const auto chosen = ChooseLanguage(
        run.Languages, ReadLanguagePreference(run.SetupConfig), SystemLanguageId(),
        [&run](const std::wstring& name) { return ReadLanguageId(LanguageFilePath(run.SetupTempDir, name)); });
    run.LanguageIndex = chosen ? static_cast<int>(*chosen) : -1;
    // Without a selection this names "qz.lng", which normally does not exist: every text is
    // then empty but the built-in ones.
    LoadLanguage(LanguageFilePath(run.SetupTempDir, CurrentLanguageName(run)));
}

void LoadLanguage(const std::wstring& path) {
    RunState& run = Run();
    run.LanguageStrings = LoadLanguageDocument(path);
    const FormTexts texts = ReadFormTexts(run.LanguageStrings, ExpandVariables);
    WizardLook& look = run.Look;
    look.caption = texts.caption;
    look.applicationTitle = texts.caption;
    look.mainTitle = texts.mainTitle;
    look.mainText = texts.mainText;
    look.publisher = texts.publisher;
    look.backButton = texts.back;
    look.nextButton = texts.next;
    look.cancelButton = texts.cancel;
    // Must come after LanguageStrings is replaced, because the caption is read from there through
    // LanguageText.
    UpdateAssociateCheckBox();
}

void UpdateAssociateCheckBox() {
    const RunState& run = Run();
    // A language loaded while Fields is null leaves the box alone; it then gets its caption from a
    // later call.
    if (!run.Fields || !run.SetupConfig.SectionExists(L"Extensions")) return;
    CheckBoxState box;
    // Extensions "txt" and "log" arrive as the argument " .txt .log", with the leading blank
    // included.
    box.caption = FormatAndExpand(LanguageText(L"AdditionalTasks", 6), ExtensionList(run.SetupConfig));
    box.visible = true;
    box.checked = true;
    run.Fields->SetTaskCheck(TaskCheckBox::Associate, box);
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

// Message 14 falls back to the built-in "Error creating file:" when the language file lacks it;
// other numbers start from an empty text.
FailureBox MessageFailureBox(int message, std::wstring_view argument) {
    return {FormattedLanguageText(L"Messages", message, argument)};
}

}  // namespace qz
