// The language of a setup under Wine: the form's caption in the chosen language, chosen by
// DefaultLanguage or by the system's language (Wine takes it from the Unix locale variables of
// the process), the demo's translations in other scripts under their own locale, language files
// in other encodings, a setup without any language file, and a setup that ships its own font.
#include <gtest/gtest.h>

#include "ui/ControlIds.h"

#include "../win/LanguageTestFont.h"
#include "TestSetups.h"
#include "WineHarness.h"
#include "core/text/TextCodec.h"

namespace fs = std::filesystem;
using namespace qz::e2e;
namespace id = qz::control;

namespace {

const fs::path kDemo = fs::path(QZ_SOURCE_DIR) / "examples/demo";

class Language : public SetupRunTest {
protected:

    // Runs `setup` interactively under the Unix locale `locale` until its form shows, closes it,
    // and returns the form's caption.
    static std::string FormCaption(const fs::path& setup, const std::string& locale = "C.UTF-8") {
        DriverOptions options;
        options.closeWindow = true;
        AnswerExitQuestion(options);
        options.env = {{"LC_ALL", locale}};
        auto r = RunUnderDriver(setup.string(), {}, options);
        EXPECT_FALSE(r.timedOut) << r.rawOutput;
        EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
        EXPECT_TRUE(OtherBoxes(r).empty()) << r.rawOutput;
        EXPECT_TRUE(SetupTempDirs().empty());
        if (r.windows.size() != 1 || r.windows[0].className != "TForm1") {
            ADD_FAILURE() << "no form: " << r.rawOutput;
            return "<no form>";
        }
        return r.windows[0].caption;
    }

    // A setup of "Test App" 1.0 with the demo's English and German files.
    fs::path BuildTwoLanguages(const std::string& setupKeys, const std::string& name = "setup") {
        TestProject project{BasicConfig(setupKeys)};
        project.header["Deutschqz.lng"] = ReadBytes(kDemo / "header/Deutschqz.lng");
        return BuildTestSetup(project, dir_ / name);
    }
};

// The demo project as it is, but with `defaultLanguage`.
TestProject DemoProject(const std::string& defaultLanguage) {
    TestProject project;
    project.demoHeader = false;
    project.config = ReadBytes(kDemo / "qzsetup.ini");
    const std::string key = "DefaultLanguage=English";
    const size_t at = project.config.find(key);
    if (at == std::string::npos) throw std::runtime_error("the demo configuration has no " + key);
    project.config.replace(at, key.size(), "DefaultLanguage=" + defaultLanguage);
    for (const auto& entry : fs::recursive_directory_iterator(kDemo)) {
        if (!entry.is_regular_file()) continue;
        const std::string relative = fs::relative(entry.path(), kDemo).generic_string();
        if (relative.starts_with("header/")) project.header[relative.substr(7)] = ReadBytes(entry.path());
        else if (relative.starts_with("files/")) project.files[relative] = ReadBytes(entry.path());
    }
    return project;
}

// The demo's translation into a script of its own, run under a locale of that script (its ANSI
// code page is not the files' UTF-8, nor Western), and the texts it must show.
struct ScriptCase {
    std::string language;  // the language file's name, which the language page lists
    std::string locale;
    std::string caption;       // [Title] 0
    std::string welcomeTitle;  // [Welcome] 0
    std::string licenceTitle;  // [LicenseAgreement] 0, the header band's title
    std::string licenceStart;  // the first line of L<language>.rtf
    std::string next;          // [Buttons] 1
    std::string exitQuestion;  // [Messages] 0 and 1
    std::string exitText;
};

// The environment of a Wine program under the Unix locale `locale`, which need not be
// installed. Wine takes the Windows locale from the locale's name, but the encoding of Unix file
// names from the C library, which falls back to ASCII for a locale it does not have: no file with
// other letters could then be made. So the name is given to the C library's own UTF-8 locale in
// a folder of locales of this test's own (`folder`).
std::vector<std::pair<std::string, std::string>> LocaleEnvironment(const std::string& locale, const fs::path& folder) {
    const fs::path utf8 = "/usr/lib/locale/C.utf8";
    if (!fs::exists(utf8)) return {{"LC_ALL", locale}};
    fs::create_directories(folder);
    fs::create_directory_symlink(utf8, folder / locale);
    return {{"LC_ALL", locale}, {"LOCPATH", folder.string()}};
}

// Through the language, welcome and licence pages of the demo in `c.language`, then Cancel.
void ShowsTheDemoInItsScript(const fs::path& folder, const ScriptCase& c) {
    DriverOptions options;
    options.env = LocaleEnvironment(c.locale, folder / "locales");
    options.answers = {{"", "YES"}};  // the exit question, whatever its language
    options.timeoutSeconds = 60;
    options.steps = {"wait", "snap language", "click " + std::to_string(id::kNext), "snap welcome",
                     "click " + std::to_string(id::kNext), "snap licence", "click " + std::to_string(id::kCancel)};
    auto r = RunUnderDriver(BuildTestSetup(DemoProject(c.language), folder).string(), {}, options);
    ASSERT_TRUE(r.stepFailures.empty()) << r.rawOutput;
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    EXPECT_TRUE(SetupTempDirs().empty());

    const Snap* language = FindSnap(r, "language");
    ASSERT_NE(language, nullptr) << r.rawOutput;
    EXPECT_EQ(language->caption, c.caption);
    const Control* list = language->Find(id::kLanguageList);
    ASSERT_NE(list, nullptr) << r.rawOutput;
    // Listed by upper-case name, as Windows lists a folder.
    const std::vector<std::string> names = {"Deutsch", "English", "Español", "Français", "Italiano", "Nederlands",
                                            "Polski", "Português (Brasil)", "Русский", "日本語", "简体中文"};
    EXPECT_EQ(list->items, names);
    ASSERT_TRUE(list->selected.has_value());
    ASSERT_LT(static_cast<size_t>(*list->selected), names.size());
    EXPECT_EQ(names[static_cast<size_t>(*list->selected)], c.language);
    const Control* next = language->Find(id::kNext);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->text, c.next);

    const Control* welcome = FindControl(r, "welcome", id::kMainTitle);
    ASSERT_NE(welcome, nullptr) << r.rawOutput;
    EXPECT_EQ(welcome->text, c.welcomeTitle);
    const Control* title = FindControl(r, "licence", id::kPageTitle);
    ASSERT_NE(title, nullptr) << r.rawOutput;
    EXPECT_EQ(title->text, c.licenceTitle);
    const Control* licence = FindControl(r, "licence", id::kLicenseText);
    ASSERT_NE(licence, nullptr) << r.rawOutput;
    EXPECT_TRUE(licence->text.starts_with(c.licenceStart)) << licence->text;

    ASSERT_EQ(r.boxes.size(), 1u) << r.rawOutput;
    EXPECT_EQ(r.boxes[0].caption, c.exitQuestion);
    EXPECT_EQ(r.boxes[0].text, c.exitText);
}

}  // namespace

TEST_F(Language, DemoInRussianUnderARussianLocale) {
    ShowsTheDemoInItsScript(dir_, {"Русский", "ru_RU.UTF-8", "Установка Demo Notes 1.0",
                                   "Вас приветствует мастер установки Demo Notes", "Лицензионное соглашение",
                                   "Лицензионное соглашение Demo Notes", "&Далее >",
                                   "Выход из программы установки", "Вы действительно хотите прервать установку?"});
}

TEST_F(Language, DemoInJapaneseUnderAJapaneseLocale) {
    ShowsTheDemoInItsScript(dir_, {"日本語", "ja_JP.UTF-8", "Demo Notes 1.0 セットアップ",
                                   "Demo Notes セットアップ ウィザードへようこそ", "使用許諾契約書",
                                   "Demo Notes 使用許諾契約書", "次へ(&N) >", "セットアップの終了",
                                   "インストールを中止しますか?"});
}

TEST_F(Language, DemoInSimplifiedChineseUnderAChineseLocale) {
    ShowsTheDemoInItsScript(dir_, {"简体中文", "zh_CN.UTF-8", "Demo Notes 1.0 安装", "欢迎使用 Demo Notes 安装向导",
                                   "许可协议", "Demo Notes 许可协议", "下一步(&N) >", "退出安装程序",
                                   "确实要中止安装吗？"});
}

TEST_F(Language, DemoFormCaptionInBothLanguages) {
    EXPECT_EQ(FormCaption(BuildTestSetup(DemoProject("English"), dir_ / "en")), "Demo Notes 1.0 Installation");
    EXPECT_EQ(FormCaption(BuildTestSetup(DemoProject("Deutsch"), dir_ / "de")), "Installation von Demo Notes 1.0");
}

TEST_F(Language, ChosenByDefaultLanguageOrBySystemLanguage) {
    const std::string english = "Test App 1.0 Installation", german = "Installation von Test App 1.0";
    struct Case {
        std::string setupKeys;
        std::string locale;  // Wine's system language: de_DE 1031, en_GB 2057, C 1033
        std::string caption;
    };
    const Case cases[] = {
        {"DefaultLanguage=english\r\n", "de_DE.UTF-8", english},  // detection off by default
        {"DefaultLanguage=DEUTSCH\r\n", "C.UTF-8", german},
        {"AutoDetectLanguage=1\r\n", "de_DE.UTF-8", german},      // overrides the default English
        {"AutoDetectLanguage=1\r\n", "C.UTF-8", english},
        {"DefaultLanguage=Deutsch\r\nAutoDetectLanguage=1\r\n", "en_GB.UTF-8", german},  // 1033 is not 2057
        {"DefaultLanguage=Deutsch\r\nAutoDetectLanguage=True\r\n", "C.UTF-8", german},    // only 1 turns it on
        {"DefaultLanguage=Klingon\r\n", "C.UTF-8", ""},  // no language: every text empty
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setupKeys + " " + c.locale);
        EXPECT_EQ(FormCaption(BuildTwoLanguages(c.setupKeys, "s" + std::to_string(n++)), c.locale), c.caption);
    }
}

TEST_F(Language, FilesWithoutByteOrderMarkAreReadInTheAnsiCodePage) {
    struct Case {
        std::string bytes;
        std::string locale;   // its ANSI code page: C 1252, ja_JP 932
        std::string caption;  // UTF-8
    };
    const std::wstring text = L"[Title]\r\n0=\u00FC <AppName>\r\n";
    const std::string utf16le = qz::EncodeText(text, qz::TextEncoding::Utf16LE);
    const std::string utf16be = qz::EncodeText(text, qz::TextEncoding::Utf16BE);
    const Case cases[] = {
        {"[Title]\r\n0=F\xFCr <AppName>\r\n", "C.UTF-8", "F\xC3\xBCr Test App"},
        // "Setup" in Japanese, in Shift-JIS.
        {"[Title]\r\n0=\x83\x5A\x83\x62\x83\x67\x83\x41\x83\x62\x83\x76 <AppName>\r\n", "ja_JP.UTF-8",
         "\xE3\x82\xBB\xE3\x83\x83\xE3\x83\x88\xE3\x82\xA2\xE3\x83\x83\xE3\x83\x97 Test App"},
        {utf16le, "ja_JP.UTF-8", "\xC3\xBC Test App"},
        {utf16be, "C.UTF-8", "\xC3\xBC Test App"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale + " " + std::to_string(n));
        TestProject project{BasicConfig("DefaultLanguage=Test\r\n")};
        project.header["Testqz.lng"] = c.bytes;
        EXPECT_EQ(FormCaption(BuildTestSetup(project, dir_ / ("s" + std::to_string(n++))), c.locale), c.caption);
    }
}

TEST_F(Language, NoLanguageFileIsCodeFour) {
    // The builder refuses a header without a language file, so the one it packed is renamed in
    // the finished setup: the names in the header archive are stored as plain bytes.
    fs::path setup = BuildTestSetup({BasicConfig()}, dir_);
    std::string bytes = ReadBytes(setup);
    const long long h = std::stoll(bytes.substr(bytes.size() - 10));
    const size_t headerStart = bytes.size() - 13 - static_cast<size_t>(h);
    int renamed = 0;
    for (size_t p = bytes.find("Englishqz.lng", headerStart); p != std::string::npos;
         p = bytes.find("Englishqz.lng", p + 1), ++renamed)
        bytes.replace(p, 13, "Englishqz.txt");
    ASSERT_EQ(renamed, 2) << "local and central directory entries";
    WriteBytes(setup, bytes);

    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "interactive");
        auto r = RunUnderDriver(setup.string(), silent ? std::vector<std::string>{"/S"} : std::vector<std::string>{});
        ASSERT_FALSE(r.timedOut) << r.rawOutput;
        EXPECT_EQ(r.exitCode, 4u) << r.rawOutput;
        EXPECT_TRUE(r.windows.empty()) << r.rawOutput;
        EXPECT_TRUE(SetupTempDirs().empty());
        if (silent) {
            EXPECT_TRUE(r.boxes.empty()) << r.rawOutput;
            continue;
        }
        ASSERT_EQ(r.boxes.size(), 1u) << r.rawOutput;
        EXPECT_EQ(r.boxes[0].caption, "Error");
        EXPECT_EQ(r.boxes[0].text, "The setup file is corrupted.\r\n\r\nError code: 4");
        EXPECT_EQ(r.boxes[0].buttons, std::vector<std::string>{"OK"});
    }
}

TEST_F(Language, ShippedFontDoesNotHoldUpTheRun) {
    // The wizard waits on the ready page: closing it ends the run before anything is installed.
    TestProject project{BasicConfig("DialogReady=1\r\n")};
    project.header["QzFirstFace.ttf"] = qz::testing_support::TinyFont(L"QzFirstFace");
    project.header["QzSecondFace.ttf"] = qz::testing_support::TinyFont(L"QzSecondFace");
    project.header["font.ini"] = "[Font]\r\nTextSize=9\r\nHeaderSize=14\r\nCharset=0\r\n";
    const fs::path setup = BuildTestSetup(project, dir_);
    // Adding the font tells every top-level window of the desktop (the driver's among them).
    EXPECT_EQ(FormCaption(setup), "Test App 1.0 Installation");
    auto r = RunUnderDriver(setup.string(), {"/S"});
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    EXPECT_TRUE(r.boxes.empty()) << r.rawOutput;
    EXPECT_TRUE(SetupTempDirs().empty());
}
