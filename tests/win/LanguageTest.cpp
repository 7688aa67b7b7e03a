// Choosing and loading the language on Windows: the form-wide texts, the language list, the
// encodings, automatic detection with the system's real language, the association caption.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

#include "LanguageRunTest.h"
#include "config/Language.h"
#include "core/text/TextCodec.h"
#include "run/RunEnd.h"
#include "tests/fixtures/StandInPrompts.h"

using qz::TextEncoding;

namespace {

// Fixture that puts language files and setup keys in place for a test. A test writes its files and
// calls ConfigureApp first, then SelectLanguage or LoadLanguage, because those two read the folder
// and the configuration as they stand at that moment.
class Language : public qz::testing_support::LanguageRunTest {
protected:
    // A language file in SetupTempDir, written in `encoding`.
    void PutLanguage(std::wstring_view name, std::wstring_view text, TextEncoding encoding = TextEncoding::Utf8Bom) {
        // The fixed ending makes the file name: "Deutsch" becomes "Deutschqz.lng", and the
        // language list shows it as "Deutsch" again.
        Put(std::wstring(name) + L"qz.lng", qz::EncodeText(text, encoding));
    }
    // Both files fill the same sections and keys with different texts, so a text taken from the
    // wrong file shows up in the comparison.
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
    // `setupKeys` lands inside [Setup], so it must be complete lines ending in a line break.
    // `moreSections` follows it and has to start with its own section header, or its lines would
    // count as setup keys.
    static void ConfigureApp(std::wstring_view setupKeys = L"", std::wstring_view moreSections = L"") {
        Configure(L"[Setup]\r\nAppName=Test App\r\nAppVersion=1.0\r\n" + std::wstring(setupKeys) +
                  std::wstring(moreSections));
        // Configure only parses the ini text into SetupConfig, so the value behind
        // <AppNameVersion> in the titles is set by hand here.
        qz::Run().AppNameVersion = L"Test App 1.0";
    }
};

TEST_F(Language, DefaultLanguageInAnyCaseSelectsAndLoads) {
    PutTwoLanguages();
    // Lower case here against "Deutsch" in the file name: the match must ignore case.
    ConfigureApp(L"DefaultLanguage=deutsch\r\n");
    qz::SelectLanguage();

    // English was written first, yet Deutsch is expected at the front; LanguageIndex counts
    // positions in this list.
    EXPECT_EQ(qz::Run().Languages, (std::vector<std::wstring>{L"Deutsch", L"English"}));
    EXPECT_EQ(qz::Run().LanguageIndex, 0);
    EXPECT_EQ(qz::CurrentLanguageName(qz::Run()), L"Deutsch");
    EXPECT_EQ(qz::Run().Languages.size(), 2u);
    // Reading a key of the loaded file shows that the German strings were really loaded and not
    // just picked in the list.
    EXPECT_EQ(qz::Run().LanguageStrings.ReadString(L"Info", L"lng"), L"de");
    // Title and language page texts are expanded; the publisher label and buttons are not.
    EXPECT_EQ(form.Caption(), L"Installation von Test App 1.0");
    // The one title text goes to two places, the window caption and the application title.
    EXPECT_EQ(Look().applicationTitle, L"Installation von Test App 1.0");
    EXPECT_EQ(Look().mainTitle, L"Willkommen bei Test App");
    EXPECT_EQ(Look().mainText, L"W\u00E4hlen Sie die Sprache:");
    EXPECT_EQ(Look().publisher, L"Herausgeber:");
    EXPECT_EQ(Look().backButton, L"< &Zur\u00FCck");
    EXPECT_EQ(Look().nextButton, L"&Weiter >");
    EXPECT_EQ(Look().cancelButton, L"&Abbrechen");
    // Without [Extensions] the association box stays as it was.
    EXPECT_FALSE(Associate().visible);
    // The German file does have text 6 of [AdditionalTasks], so an empty caption means the box was
    // not built at all.
    EXPECT_EQ(Associate().caption, L"");
}

TEST_F(Language, NoMatchLeavesOnlyTheBuiltInTexts) {
    PutTwoLanguages();
    ConfigureApp(L"DefaultLanguage=Klingon\r\n");
    qz::SelectLanguage();

    // -1 stands for no language chosen, and CurrentLanguageName must then give an empty name
    // instead of indexing the list.
    EXPECT_EQ(qz::Run().LanguageIndex, -1);
    EXPECT_EQ(qz::CurrentLanguageName(qz::Run()), L"");
    EXPECT_EQ(form.Caption(), L"");
    EXPECT_EQ(Look().mainTitle, L"");
    EXPECT_EQ(Look().publisher, L"Publisher:");
    // The built-in button texts have no "&", unlike "< &Back" in the English file, so these lines
    // also show that the English file was not loaded as a substitute.
    EXPECT_EQ(Look().backButton, L"< Back");
    EXPECT_EQ(Look().nextButton, L"Next >");
    EXPECT_EQ(Look().cancelButton, L"Cancel");
    // Number 2 has a built-in text, number 7 has none: without a third argument the result is
    // empty, with one it is that argument.
    EXPECT_EQ(qz::LanguageText(L"Install", 2), L"Installing files...");
    EXPECT_EQ(qz::LanguageText(L"Install", 7), L"");
    EXPECT_EQ(qz::LanguageText(L"Install", 7, L"fallback"), L"fallback");
}

TEST_F(Language, AutomaticDetectionTakesTheSystemLanguage) {
    const int32_t system = qz::SystemLanguageId();
    // The file "System" gets its id from this value, so the value has to agree with what Windows
    // reports. "Other" gets 1031, or 1036 on a system whose own id is 1031, so the two ids differ
    // on every machine.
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
    // Only the value 1 turns detection on, and it then beats DefaultLanguage; 0 and 2 both leave
    // the default in charge. The last row has a default that matches no file, and detection still
    // finds "System".
    const Case cases[] = {
        {L"DefaultLanguage=Other\r\nAutoDetectLanguage=1\r\n", L"system"},
        {L"DefaultLanguage=Other\r\nAutoDetectLanguage=0\r\n", L"other"},
        {L"DefaultLanguage=Other\r\nAutoDetectLanguage=2\r\n", L"other"},
        {L"DefaultLanguage=None\r\nAutoDetectLanguage=1\r\n", L"system"},
    };
    // The rows share one run state and the same two files, so a new selection must replace the
    // caption of the one before: "system" turns into "other" and back again.
    for (const auto& c : cases) {
        ConfigureApp(c.setupKeys);
        qz::SelectLanguage();
        EXPECT_EQ(form.Caption(), c.caption) << qz::EncodeUtf8(c.setupKeys);
    }
}

TEST_F(Language, FileEncodingByByteOrderMarkElseTheAnsiCodePage) {
    // In the byte string below, the literal is broken after the second \xFC because a hex escape
    // takes in every hex digit that follows, and the "c" of "ck" is one.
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
        // Each row overwrites the same file, and LoadLanguage gets its path directly, so neither
        // DefaultLanguage nor the language list plays a part.
        Put(L"Testqz.lng", c.bytes);
        qz::LoadLanguage(PathOf(L"Testqz.lng"));
        EXPECT_EQ(form.Caption(), c.caption);
        EXPECT_EQ(Look().backButton, c.back);
    }
}

TEST_F(Language, ChangingTheLanguageReloadsTheTexts) {
    PutTwoLanguages();
    // The [Extensions] entry is needed for an association box to exist; its first field, "txt", is
    // what the caption lists.
    ConfigureApp(L"DefaultLanguage=English\r\n", L"[Extensions]\r\n0=txt*?Text*?a.exe*?0\r\n");
    qz::SelectLanguage();
    ASSERT_EQ(form.Caption(), L"Test App 1.0 Installation");
    // Clears the tick that the first load had set, so the tick found after the change can only
    // come from the reload.
    form.SetTaskCheck(qz::TaskCheckBox::Associate, {Associate().caption, true, false});  // the user's choice

    // Position 0 is Deutsch in the list, with English at 1.
    form.ComboLngChange(0);
    EXPECT_EQ(qz::CurrentLanguageName(qz::Run()), L"Deutsch");
    EXPECT_EQ(form.Caption(), L"Installation von Test App 1.0");
    EXPECT_EQ(Look().nextButton, L"&Weiter >");
    EXPECT_EQ(qz::Run().LanguageStrings.ReadString(L"Info", L"id"), L"1031");
    // A language load rebuilds the association box: new caption, ticked again.
    EXPECT_EQ(Associate().caption, L"Test App mit Dateitypen verkn\u00FCpfen:  .txt");
    EXPECT_TRUE(Associate().checked);

    // Enter on the list is swallowed (it stands for Next); other keys pass.
    wchar_t key = L'\r';
    // The key is passed by reference, and setting it to 0 is how the handler swallows it.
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
    // Each extension adds a blank, a dot and its name, so %s becomes " .txt .log". With the blank
    // already before %s in the language text, that makes two after the colon.
    EXPECT_EQ(Associate().caption, L"Associate Test App with file type(s):  .txt .log");
    EXPECT_TRUE(Associate().visible);
    EXPECT_TRUE(Associate().checked);

    // The start-up sequence builds it again later, from the current language.
    form.SetTaskCheck(qz::TaskCheckBox::Associate, {});
    // The box was just reset to an empty state, so caption and tick must both come from this call.
    qz::UpdateAssociateCheckBox();
    EXPECT_EQ(Associate().caption, L"Associate Test App with file type(s):  .txt .log");
    EXPECT_TRUE(Associate().checked);
}

TEST_F(Language, NoLanguageFileEndsTheRunWithCodeFour) {
    ConfigureApp();
    // Stands in for the form, so that a box shown in spite of silent mode would be recorded in
    // `messages`.
    qz::testing_support::StandInPrompts prompts;
    qz::Run().Prompts = &prompts;
    qz::Run().SilentMode = true;  // no box, the same end
    std::optional<uint32_t> end;
    // The run ends by an exception. If SelectLanguage returned normally, `end` would stay empty
    // and the comparison below would fail.
    try {
        qz::SelectLanguage();
    } catch (const qz::RunEnd& e) {
        end = e.exitCode;
    }
    // `prompts` is a local and dies before TearDown resets the run state, so the pointer to it
    // must be replaced here.
    qz::Run().Prompts = &form;
    EXPECT_EQ(end, std::optional<uint32_t>(qz::kExitNoLanguage));
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(Language, TextHelpersExpandAndFormat) {
    PutTwoLanguages();
    PutLanguage(L"Texts", L"[Messages]\r\n12=File \"%s\" already exists.<#>Overwrite <AppName>?\r\n"
                          L"[Welcome]\r\n0=Welcome to <AppName>\r\n");
    ConfigureApp(L"DefaultLanguage=Texts\r\n");
    qz::SelectLanguage();
    // The section is found in spite of the lower-case "welcome", and LanguageText leaves <AppName>
    // as it is; expanding is left to the next helper.
    EXPECT_EQ(qz::LanguageText(L"welcome", 0), L"Welcome to <AppName>");
    EXPECT_EQ(qz::ExpandedLanguageText(L"Welcome", 0), L"Welcome to Test App");
    // Three replacements meet in one text: %s takes the path, <#> becomes a line break and
    // <AppName> the configured name.
    EXPECT_EQ(qz::FormattedLanguageText(L"Messages", 12, L"C:\\a.txt"),
              L"File \"C:\\a.txt\" already exists.\r\nOverwrite Test App?");
}

}  // namespace
