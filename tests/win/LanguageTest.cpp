// Choosing and loading the language on Windows: the form-wide texts, the language list, the
// encodings, automatic detection with the system's real language, the association caption.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "LanguageRunTest.h"
#include "config/Language.h"
#include "config/TextCodec.h"

using qz::TextEncoding;

namespace {

class Language : public qz::testing_support::LanguageRunTest {
protected:
    // A language file in SetupTempDir, written in `encoding`.
    void PutLanguage(std::wstring_view name, std::wstring_view text, TextEncoding encoding = TextEncoding::Utf8Bom) {
        Put(std::wstring(name) + L"qz.lng", qz::EncodeText(text, encoding));
    }
    void PutTwoLanguages() {
        PutLanguage(L"English",
                    L"[Info]\r\nid=1033\r\nlng=en\r\n[Title]\r\n0=<AppNameVersion> Installation\r\n"
                    L"[Language]\r\n0=Welcome to <AppName>\r\n1=Select the setup language:\r\n"
                    L"[Welcome]\r\n2=Publisher:\r\n"
                    L"[Buttons]\r\n0=< &Back\r\n1=&Next >\r\n2=&Cancel\r\n"
                    L"[AdditionalTasks]\r\n6=Associate <AppName> with file type(s): %s\r\n");
        PutLanguage(L"Deutsch",
                    L"[Info]\r\nid=1031\r\nlng=de\r\n[Title]\r\n0=Installation von <AppNameVersion>\r\n"
                    L"[Language]\r\n0=Willkommen bei <AppName>\r\n1=W\u00E4hlen Sie die Sprache:\r\n"
                    L"[Welcome]\r\n2=Herausgeber:\r\n"
                    L"[Buttons]\r\n0=< &Zur\u00FCck\r\n1=&Weiter >\r\n2=&Abbrechen\r\n"
                    L"[AdditionalTasks]\r\n6=<AppName> mit Dateitypen verkn\u00FCpfen: %s\r\n");
    }
    static void ConfigureApp(std::wstring_view setupKeys = L"", std::wstring_view moreSections = L"") {
        Configure(L"[Setup]\r\nAppName=Test App\r\nAppVersion=1.0\r\n" + std::wstring(setupKeys) +
                  std::wstring(moreSections));
        qz::Run().AppNameVersion = L"Test App 1.0";
    }
};

TEST_F(Language, DefaultLanguageInAnyCaseSelectsAndLoads) {
    PutTwoLanguages();
    ConfigureApp(L"DefaultLanguage=deutsch\r\n");
    qz::SelectLanguage();

    EXPECT_EQ(form.ComboLng.items, (std::vector<std::wstring>{L"Deutsch", L"English"}));
    EXPECT_EQ(form.ComboLng.itemIndex, 0);
    EXPECT_EQ(form.LanguageName(), L"Deutsch");
    EXPECT_EQ(qz::LanguageCount(), 2u);
    EXPECT_EQ(qz::Run().LanguageStrings.ReadString(L"Info", L"lng"), L"de");
    // Title and language page texts are expanded; the publisher label and buttons are not.
    EXPECT_EQ(form.Caption(), L"Installation von Test App 1.0");
    EXPECT_EQ(form.ApplicationTitle, L"Installation von Test App 1.0");
    EXPECT_EQ(form.LMainTitle.caption, L"Willkommen bei Test App");
    EXPECT_EQ(form.LMainText.caption, L"W\u00E4hlen Sie die Sprache:");
    EXPECT_EQ(form.Label9.caption, L"Herausgeber:");
    EXPECT_EQ(form.BtnBack.caption, L"< &Zur\u00FCck");
    EXPECT_EQ(form.BtnNext.caption, L"&Weiter >");
    EXPECT_EQ(form.BtnCancel.caption, L"&Abbrechen");
    // Without [Extensions] the association box stays as it was.
    EXPECT_FALSE(form.CheckAssociate.visible);
    EXPECT_EQ(form.CheckAssociate.caption, L"");
}

TEST_F(Language, NoMatchLeavesOnlyTheBuiltInTexts) {
    PutTwoLanguages();
    ConfigureApp(L"DefaultLanguage=Klingon\r\n");
    qz::SelectLanguage();

    EXPECT_EQ(form.ComboLng.itemIndex, -1);
    EXPECT_EQ(form.LanguageName(), L"");
    EXPECT_EQ(form.Caption(), L"");
    EXPECT_EQ(form.LMainTitle.caption, L"");
    EXPECT_EQ(form.Label9.caption, L"Publisher:");
    EXPECT_EQ(form.BtnBack.caption, L"< Back");
    EXPECT_EQ(form.BtnNext.caption, L"Next >");
    EXPECT_EQ(form.BtnCancel.caption, L"Cancel");
    EXPECT_EQ(qz::LanguageText(L"Install", 2), L"Installing files...");
    EXPECT_EQ(qz::LanguageText(L"Install", 7), L"");
    EXPECT_EQ(qz::LanguageText(L"Install", 7, L"fallback"), L"fallback");
}

TEST_F(Language, AutomaticDetectionTakesTheSystemLanguage) {
    const int32_t system = qz::SystemLanguageId();
    ASSERT_EQ(system, static_cast<int32_t>(GetSystemDefaultLangID()));
    // "Other" has another id and is the default; "System" carries the system's id. A file with
    // the id but no [Info] section stands for 1033.
    PutLanguage(L"Other", L"[Info]\r\nid=" + std::to_wstring(system == 1031 ? 1036 : 1031) +
                              L"\r\n[Title]\r\n0=other\r\n");
    PutLanguage(L"System", L"[Info]\r\nid=" + std::to_wstring(system) + L"\r\n[Title]\r\n0=system\r\n");
    struct Case {
        const wchar_t* setupKeys;
        const wchar_t* caption;
    };
    const Case cases[] = {
        {L"DefaultLanguage=Other\r\nAutoDetectLanguage=1\r\n", L"system"},
        {L"DefaultLanguage=Other\r\nAutoDetectLanguage=0\r\n", L"other"},
        {L"DefaultLanguage=Other\r\nAutoDetectLanguage=2\r\n", L"other"},
        {L"DefaultLanguage=None\r\nAutoDetectLanguage=1\r\n", L"system"},
    };
    for (const auto& c : cases) {
        ConfigureApp(c.setupKeys);
        qz::SelectLanguage();
        EXPECT_EQ(form.Caption(), c.caption) << qz::EncodeUtf8(c.setupKeys);
    }
}

TEST_F(Language, FileEncodingByByteOrderMarkElseTheAnsiCodePage) {
    const std::wstring text = L"[Title]\r\n0=F\u00FCr <AppName>\r\n[Buttons]\r\n0=< &Zur\u00FCck\r\n";
    // Without a mark the bytes are read in the system's ANSI code page, whatever it is.
    const std::string ansiBytes = "[Title]\r\n0=F\xFCr <AppName>\r\n[Buttons]\r\n0=< &Zur\xFC" "ck\r\n";
    wchar_t u[2] = {};
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, "\xFC", 1, u, 1), 1);
    const std::wstring ansiU(1, u[0]);

    struct Case {
        std::string bytes;
        std::wstring caption, back;
    };
    const Case cases[] = {
        {qz::EncodeText(text, TextEncoding::Utf8Bom), L"F\u00FCr Test App", L"< &Zur\u00FCck"},
        {qz::EncodeText(text, TextEncoding::Utf16LE), L"F\u00FCr Test App", L"< &Zur\u00FCck"},
        {qz::EncodeText(text, TextEncoding::Utf16BE), L"F\u00FCr Test App", L"< &Zur\u00FCck"},
        {ansiBytes, L"F" + ansiU + L"r Test App", L"< &Zur" + ansiU + L"ck"},
    };
    ConfigureApp();
    for (const auto& c : cases) {
        Put(L"Testqz.lng", c.bytes);
        qz::LoadLanguage(PathOf(L"Testqz.lng"));
        EXPECT_EQ(form.Caption(), c.caption);
        EXPECT_EQ(form.BtnBack.caption, c.back);
    }
}

TEST_F(Language, ChangingTheLanguageReloadsTheTexts) {
    PutTwoLanguages();
    ConfigureApp(L"DefaultLanguage=English\r\n", L"[Extensions]\r\n0=txt*?Text*?a.exe*?0\r\n");
    qz::SelectLanguage();
    ASSERT_EQ(form.Caption(), L"Test App 1.0 Installation");
    form.CheckAssociate.checked = false;  // the user's choice

    form.ComboLng.itemIndex = 0;
    form.ComboLngChange();
    EXPECT_EQ(form.LanguageName(), L"Deutsch");
    EXPECT_EQ(form.Caption(), L"Installation von Test App 1.0");
    EXPECT_EQ(form.BtnNext.caption, L"&Weiter >");
    EXPECT_EQ(qz::Run().LanguageStrings.ReadString(L"Info", L"id"), L"1031");
    // A language load rebuilds the association box: new caption, ticked again.
    EXPECT_EQ(form.CheckAssociate.caption, L"Test App mit Dateitypen verkn\u00FCpfen:  .txt");
    EXPECT_TRUE(form.CheckAssociate.checked);

    // Enter on the list is swallowed (it stands for Next); other keys pass.
    wchar_t key = L'\r';
    form.ComboLngKeyPress(key);
    EXPECT_EQ(key, 0);
    key = L'x';
    form.ComboLngKeyPress(key);
    EXPECT_EQ(key, L'x');
}

TEST_F(Language, AssociationCaptionListsEveryExtension) {
    PutTwoLanguages();
    ConfigureApp(L"", L"[Extensions]\r\n0=txt*?Text file*?<InstallDir>\\notes.exe*?0\r\n"
                      L"1=log*?Log file*?<InstallDir>\\notes.exe*?1\r\n");
    qz::SelectLanguage();
    EXPECT_EQ(form.CheckAssociate.caption, L"Associate Test App with file type(s):  .txt .log");
    EXPECT_TRUE(form.CheckAssociate.visible);
    EXPECT_TRUE(form.CheckAssociate.checked);

    // The start-up sequence builds it again later, from the current language.
    form.CheckAssociate = {};
    qz::UpdateAssociateCheckBox();
    EXPECT_EQ(form.CheckAssociate.caption, L"Associate Test App with file type(s):  .txt .log");
    EXPECT_TRUE(form.CheckAssociate.checked);
}

TEST_F(Language, TextHelpersExpandAndFormat) {
    PutTwoLanguages();
    PutLanguage(L"Texts", L"[Messages]\r\n12=File \"%s\" already exists.<#>Overwrite <AppName>?\r\n"
                          L"[Welcome]\r\n0=Welcome to <AppName>\r\n");
    ConfigureApp(L"DefaultLanguage=Texts\r\n");
    qz::SelectLanguage();
    EXPECT_EQ(qz::LanguageText(L"welcome", 0), L"Welcome to <AppName>");
    EXPECT_EQ(qz::ExpandedLanguageText(L"Welcome", 0), L"Welcome to Test App");
    EXPECT_EQ(qz::FormattedLanguageText(L"Messages", 12, L"C:\\a.txt"),
              L"File \"C:\\a.txt\" already exists.\r\nOverwrite Test App?");
}

}  // namespace
