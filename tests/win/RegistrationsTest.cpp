/*
 * Feeds entries of the form kind*?file*?flag to ProcessOtherEntry and compares what they leave
 * behind: fonts and registry values on the machine, the uninstall record, the task label, the log
 * and the message boxes. RegistrationsTest sets up the run state and a real folder that
 * <InstallDir> stands for; a test puts a file there, processes an entry and then looks at the
 * results. Fonts, the type library and the ActiveX key outlive the process, so tests that register
 * them read the state into locals first, undo it, and only then compare.
 */
#include "install/Registrations.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "InstalledFonts.h"
#include "LanguageTestFont.h"
#include "core/ini/IniDocument.h"
#include "core/text/TextCodec.h"
#include "platform/FileIO.h"
#include "platform/RegistryKey.h"
#include "run/InstallProgress.h"
#include "run/RunState.h"
#include "tests/fixtures/FixtureProcess.h"
#include "tests/fixtures/ScopedRegistryValue.h"
#include "tests/fixtures/StandInRunTest.h"

namespace qz {
namespace {

using fixtures::ScratchFolder;
using Strings = std::vector<std::wstring>;

// The registry view this process registers type libraries in.
#ifdef _WIN64
constexpr REGSAM kOwnView = KEY_WOW64_64KEY;
// Names the last key of the path TypeLib\{guid}\1.0\0\win64. It goes with the view above: a pair
// that did not match would look where this process registers nothing.
constexpr wchar_t kTypeLibPlatform[] = L"win64";
#else
constexpr REGSAM kOwnView = KEY_WOW64_32KEY;
constexpr wchar_t kTypeLibPlatform[] = L"win32";
#endif
// tests/fixtures/typelib.idl
constexpr wchar_t kTypeLibGuid[] = L"{5C1F0A3E-9D1B-4E8A-A7C2-3B6F2D9E4A51}";
// Where tests/fixtures/activex.c registers itself, in the 64-bit view.
constexpr wchar_t kActiveXKey[] = L"Software\\QzTest";

// Keeps the task texts in the order they were set, so a test can compare the whole list: one entry
// for a registration, none where no task should be shown.
class TaskLabel : public InstallProgress {
public:
    void SetTask(const std::wstring& text) override { tasks.push_back(text); }
    void SetFile(const std::wstring&) override {}
    void SetPosition(int) override {}
    Strings tasks;
};

// Opens the parent because RegDeleteTreeW, given a subkey name, removes that subkey along with
// everything below it. The view is chosen when the parent is opened, as the delete call takes
// none. A missing key is passed over, so this also serves to clear leftovers before a test.
void DeleteKeyTree(HKEY root, const std::wstring& parent, const std::wstring& name, REGSAM view) {
    RegistryKey key;
    if (key.Open(root, parent, KEY_ALL_ACCESS | view)) RegDeleteTreeW(key.Handle(), name.c_str());
}

// A key that cannot be opened gives nullopt, which differs from every expected string, so a
// missing key shows up as a failed comparison.
std::optional<std::wstring> RegistryText(HKEY root, const std::wstring& path, const std::wstring& name, REGSAM view) {
    RegistryKey key;
    if (!key.Open(root, path, KEY_READ | view)) return std::nullopt;
    return key.ReadString(name);
}

// An installation with an uninstall record into a scratch folder whose name has a blank, the
// installing page's task label watched.
class RegistrationsTest : public testing_support::StandInRunTest<> {
protected:
    void SetUp() override {
        StandInRunTest::SetUp();
        RunState& run = qz::Run();
        run.UninstallEnabled = true;
        run.Progress = &label;
        // In a box, <#> comes out as a line break and %s as the path: message 21 for broken.ttf
        // reads "Error registering font:", then the full path on the next line.
        run.LanguageStrings = IniDocument::Parse(
            L"[Install]\n7=Registering Fonts...\n8=Registering ActiveX...\n9=Registering Type Library...\n"
            L"[Messages]\n21=Error registering font:<#>%s\n22=Unable to register DLL/OCX:<#>%s\n"
            L"23=Unable to register Type Library:<#>%s\n");
        // The folder has to exist before a test writes or copies a file into it.
        std::filesystem::create_directories(folder.Path() / L"Qz App");
        fields.installDir = (folder.Path() / L"Qz App").wstring();
    }
    std::wstring File(const std::wstring& name) const { return fields.installDir + L"\\" + name; }
    // A failed ASSERT_TRUE leaves only this helper, not the test that called it; the test goes on
    // and fails at its later checks. FALSE lets the copy replace an existing file.
    void Copy(const std::wstring& fixture, const std::wstring& name) const {
        ASSERT_TRUE(CopyFileW(fixtures::FixturePath(fixture).c_str(), File(name).c_str(), FALSE));
    }
    // A failure can show in three places, a box, the log and the error flag, so success means that
    // all three are untouched.
    void ExpectNoReport() const {
        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_TRUE(qz::Run().Log.Lines().empty());
        EXPECT_FALSE(qz::Run().ErrorsOccurred);
    }
    // The log line and the language text's box of a failed registration.
    void ExpectFailure(const std::wstring& logLine, const std::wstring& boxText) const {
        // Compares the whole log, so a second line fails too. The box count is asserted before
        // messages[0] is read, since an empty list has no first element.
        EXPECT_EQ(qz::Run().Log.Lines(), Strings{logLine});
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_EQ(prompts.messages[0].text, boxText);
        EXPECT_EQ(prompts.messages[0].caption, L"Setup");
        EXPECT_TRUE(prompts.messages[0].flags & MB_ICONERROR);
        EXPECT_FALSE(prompts.messages[0].ownerless);
        EXPECT_TRUE(qz::Run().ErrorsOccurred);
    }

    ScratchFolder folder{L"qzreg-"};
    TaskLabel label;
};

TEST_F(RegistrationsTest, AFontIsAddedUntilRestartAndRecorded) {
    ASSERT_TRUE(WriteWholeFile(File(L"QzRegFont.ttf"), testing_support::TinyFont(L"QzRegFont")));
    ProcessOtherEntry(L"font*?<InstallDir>\\QzRegFont.ttf*?Yes");
    // Must be read before the font is removed again. The removal matters to the next test, which
    // uses the same face name and expects it not to be installed.
    const bool added = testing_support::FaceInstalled(L"QzRegFont");
    RemoveFontResourceW(File(L"QzRegFont.ttf").c_str());
    EXPECT_TRUE(added);
    EXPECT_EQ(RecordValues(L"Fonts"), Strings{File(L"QzRegFont.ttf")});
    EXPECT_EQ(label.tasks, Strings{L"Registering Fonts..."});
    ExpectNoReport();
}

// The record's line would trim the blank away: the font is reported before it is added.
TEST_F(RegistrationsTest, AFontTheRecordCouldNotNameIsNotAdded) {
    ASSERT_TRUE(WriteWholeFile(File(L"QzRegFont.ttf"), testing_support::TinyFont(L"QzRegFont")));
    // The entry's path ends in a blank, which Windows drops when it opens a file. The font is
    // therefore found, and it is the record, not a missing file, that stops it.
    ProcessOtherEntry(L"font*?<InstallDir>\\QzRegFont.ttf *?Yes");
    const bool added = testing_support::FaceInstalled(L"QzRegFont");
    RemoveFontResourceW(File(L"QzRegFont.ttf").c_str());
    EXPECT_FALSE(added);
    const std::wstring path = File(L"QzRegFont.ttf ");
    // Two log lines but a single box: the record's refusal is only logged, while the failed font
    // is both logged and shown. ExpectFailure allows one log line, so the checks are spelled out
    // here.
    EXPECT_EQ(qz::Run().Log.Lines(),
              (Strings{L"Passed over, the uninstaller could not read its record entry back: " + path,
                       L"Error registering font: " + path}));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, L"Error registering font:\r\n" + path);
    EXPECT_TRUE(qz::Run().ErrorsOccurred);
    EXPECT_TRUE(RecordValues(L"Fonts").empty());
}

// A font file that GDI cannot take is not passed over as added.
TEST_F(RegistrationsTest, AFileThatIsNoFontIsReported) {
    // The file exists, so the entry gets past the missing-file report, which has other texts, and
    // fails only when the font is added.
    ASSERT_TRUE(WriteWholeFile(File(L"broken.ttf"), "no font"));
    ProcessOtherEntry(L"FONT*?<InstallDir>\\broken.ttf*?Yes");
    ExpectFailure(L"Error registering font: " + File(L"broken.ttf"), L"Error registering font:\r\n" + File(L"broken.ttf"));
    EXPECT_TRUE(RecordValues(L"Fonts").empty());
}

TEST_F(RegistrationsTest, ATypeLibraryIsRegisteredWithItsFolderAsHelpFolder) {
    Copy(L"qztest.tlb", L"qztest.tlb");
    ProcessOtherEntry(L"Type Library*?<InstallDir>\\qztest.tlb*?yes");
    // Below this key, 0\win64 or 0\win32 holds the library's path and HELPDIR its help folder.
    // Both are copied out before the tree is deleted.
    const std::wstring version = std::wstring(L"TypeLib\\") + kTypeLibGuid + L"\\1.0";
    const auto path = RegistryText(HKEY_CLASSES_ROOT, version + L"\\0\\" + kTypeLibPlatform, L"", kOwnView);
    const auto helpFolder = RegistryText(HKEY_CLASSES_ROOT, version + L"\\HELPDIR", L"", kOwnView);
    DeleteKeyTree(HKEY_CLASSES_ROOT, L"TypeLib", kTypeLibGuid, kOwnView);
    EXPECT_EQ(path, File(L"qztest.tlb"));
    EXPECT_EQ(helpFolder, fields.installDir);
    EXPECT_EQ(RecordValues(L"TypeLibrary"), Strings{File(L"qztest.tlb")});
    EXPECT_EQ(label.tasks, Strings{L"Registering Type Library..."});
    ExpectNoReport();
}

// A file that is no type library was registered by nothing: reported, not recorded.
TEST_F(RegistrationsTest, AFileThatIsNoTypeLibraryIsReported) {
    ASSERT_TRUE(WriteWholeFile(File(L"broken.tlb"), "no type library"));
    ProcessOtherEntry(L"TYPE LIBRARY*?<InstallDir>\\broken.tlb*?Yes");
    // The two wordings differ on purpose of the check: the log has its own fixed text, while the
    // box takes message 23 of the language.
    ExpectFailure(L"Error registering Type Library: " + File(L"broken.tlb"),
                  L"Unable to register Type Library:\r\n" + File(L"broken.tlb"));
    EXPECT_TRUE(RecordValues(L"TypeLibrary").empty());
}

// regsvr32 of the system folder registers the library, its path quoted (the folder has a blank).
TEST_F(RegistrationsTest, AnActiveXLibraryIsRegisteredBySystemRegsvr32) {
    Copy(L"qzactivex.dll", L"qz activex.dll");
    // A value left by an earlier run would let the test pass without any registration.
    DeleteKeyTree(HKEY_CURRENT_USER, L"Software", L"QzTest", KEY_WOW64_64KEY);
    ProcessOtherEntry(L"DLL/ActiveX*?<InstallDir>\\qz activex.dll*?Yes");
    // Read straight after the call without polling, so the entry must have waited for regsvr32 to
    // finish.
    const auto registered = RegistryText(HKEY_CURRENT_USER, kActiveXKey, L"ActiveX", KEY_WOW64_64KEY);
    DeleteKeyTree(HKEY_CURRENT_USER, L"Software", L"QzTest", KEY_WOW64_64KEY);
    ASSERT_TRUE(registered);
    EXPECT_EQ(*registered, File(L"qz activex.dll"));
    EXPECT_EQ(qz::Run().LastExitCode, L"0");
    EXPECT_EQ(RecordValues(L"ActiveX"), Strings{File(L"qz activex.dll")});
    EXPECT_EQ(label.tasks, Strings{L"Registering ActiveX..."});
    ExpectNoReport();
}

// A library that regsvr32 cannot register (no DllRegisterServer) is reported, not recorded.
TEST_F(RegistrationsTest, ALibraryThatRegsvr32RejectsIsReported) {
    Copy(L"planted.dll", L"plain.dll");
    ProcessOtherEntry(L"DLL/ACTIVEX*?<InstallDir>\\plain.dll*?Yes");
    // regsvr32 itself starts normally here; its exit code other than 0 is what tells that the
    // library was rejected.
    EXPECT_NE(qz::Run().LastExitCode, L"0");
    ExpectFailure(L"Error activex: " + File(L"plain.dll"), L"Unable to register DLL/OCX:\r\n" + File(L"plain.dll"));
    EXPECT_TRUE(RecordValues(L"ActiveX").empty());
}

TEST_F(RegistrationsTest, AMissingFileIsReportedAndNotRecorded) {
    struct Case {
        const wchar_t* kind;
        const wchar_t* logLine;
        const wchar_t* section;
    } cases[] = {
        {L"FONT", L"Font file not found: ", L"Fonts"},
        {L"DLL/ACTIVEX", L"Activex file not found: ", L"ActiveX"},
        {L"TYPE LIBRARY", L"TypeLibrary file not found: ", L"TypeLibrary"},
        {L"ScreenSaver", L"ScreenSaver file not found: ", L"ScreenSaver"},
    };
    // Silent mode suppresses only the box. The log line, the error flag and the empty record are
    // expected in both modes.
    for (const bool silent : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(EncodeUtf8(c.kind) + (silent ? " silent" : ""));
            // SetUp runs once for all eight rounds (two modes, four kinds), so the log, the flag
            // and the boxes are cleared here; otherwise the second round would see two log lines.
            qz::Run().Log = SetupLog();
            qz::Run().ErrorsOccurred = false;
            qz::Run().SilentMode = silent;
            prompts.messages.clear();
            ProcessOtherEntry(std::wstring(c.kind) + L"*?<InstallDir>\\missing.bin*?Yes");
            EXPECT_EQ(qz::Run().Log.Lines(), Strings{c.logLine + File(L"missing.bin")});
            EXPECT_TRUE(qz::Run().ErrorsOccurred);
            EXPECT_TRUE(RecordValues(c.section).empty());
            if (silent) {
                EXPECT_TRUE(prompts.messages.empty());
                continue;
            }
            // The fixed text, not the language's, over no form.
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages[0].text, L"File not found:\r\n" + File(L"missing.bin"));
            EXPECT_EQ(prompts.messages[0].caption, L"Setup");
            EXPECT_TRUE(prompts.messages[0].flags & MB_ICONERROR);
            EXPECT_TRUE(prompts.messages[0].ownerless);
        }
    }
}

// Recorded whatever the uninstall flag says; the control panel gets the path whole.
TEST_F(RegistrationsTest, AScreenSaverIsStartedByTheSystemRundll32AndRecorded) {
    ASSERT_TRUE(WriteWholeFile(File(L"my saver.scr"), "MZ"));
    ProcessOtherEntry(L"screensaver*?<InstallDir>\\my saver.scr*?No");
    EXPECT_EQ(RecordValues(L"ScreenSaver"), Strings{File(L"my saver.scr")});
    ExpectNoReport();

    // Looks at the command line alone, with a path that need not exist. The quotes keep the blank
    // in "My Savers" inside one path.
    const SystemProgramStart start = ScreenSaverStart(L"C:\\My Savers\\stars.scr");
    wchar_t systemFolder[MAX_PATH + 1] = {};
    ASSERT_GT(GetSystemDirectoryW(systemFolder, MAX_PATH + 1), 0u);
    EXPECT_EQ(start.program, std::wstring(systemFolder) + L"\\rundll32.exe");
    EXPECT_EQ(start.parameters, L"desk.cpl,InstallScreenSaver \"C:\\My Savers\\stars.scr\"");
}

// TearDown runs after the test body, when the body's ScopedRegistryValues has already gone out of
// scope. That object must stay local to the body: as a fixture member it would be destroyed only
// after TearDown.
class WallpaperTest : public RegistrationsTest {
protected:
    void TearDown() override {
        // The desktop takes the restored setting again.
        SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, nullptr, 0);
        RegistrationsTest::TearDown();
    }
};

// The picture need not exist; the setting before is recorded whatever the uninstall flag says.
TEST_F(WallpaperTest, TheSettingIsWrittenAndThePreviousOneRecorded) {
    const wchar_t desktop[] = L"Control Panel\\Desktop";
    fixtures::ScopedRegistryValues restored;
    // Known values are planted so that the recorded setting can be predicted, and TileWallpaper
    // starts at 1 so that the 0 expected later proves a write.
    ASSERT_TRUE(restored.Set(HKEY_CURRENT_USER, desktop, KEY_WOW64_32KEY, L"Wallpaper", std::optional<std::wstring>(L"C:\\old.bmp")));
    ASSERT_TRUE(restored.Set(HKEY_CURRENT_USER, desktop, KEY_WOW64_32KEY, L"TileWallpaper", std::optional<std::wstring>(L"1")));
    ProcessOtherEntry(L"Wallpaper*?<InstallDir>\\missing.bmp*?No");
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, desktop, L"Wallpaper", KEY_WOW64_32KEY), File(L"missing.bmp"));
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, desktop, L"TileWallpaper", KEY_WOW64_32KEY), L"0");
    EXPECT_EQ(RecordValues(L"Wallpaper"), Strings{L"C:\\old.bmp"});
    EXPECT_TRUE(label.tasks.empty());
    ExpectNoReport();
}

// A setting before that the record could not hold would be lost for good: the wallpaper stays.
TEST_F(WallpaperTest, ASettingTheRecordCouldNotHoldIsKept) {
    const wchar_t desktop[] = L"Control Panel\\Desktop";
    // Written into the record as it stands, this value would break into three lines: the old
    // picture, a [Files] section and an entry 0=C:\Windows\win.ini, as if setup had installed that
    // file.
    const std::wstring earlier = L"C:\\old.bmp\r\n[Files]\r\n0=C:\\Windows\\win.ini";
    fixtures::ScopedRegistryValues restored;
    ASSERT_TRUE(restored.Set(HKEY_CURRENT_USER, desktop, KEY_WOW64_32KEY, L"Wallpaper", std::optional<std::wstring>(earlier)));
    ProcessOtherEntry(L"Wallpaper*?<InstallDir>\\new.bmp*?No");
    EXPECT_EQ(RegistryText(HKEY_CURRENT_USER, desktop, L"Wallpaper", KEY_WOW64_32KEY), earlier);
    EXPECT_TRUE(qz::Run().InstallRecord.Document.Sections().empty());
}

// The entries are an empty one, one with two parts, one with four, and one of an unknown kind. The
// file is a real font, so an entry wrongly accepted as a font would show up as an installed face.
TEST_F(RegistrationsTest, BlankMalformedAndUnknownEntriesDoNothing) {
    ASSERT_TRUE(WriteWholeFile(File(L"QzRegNone.ttf"), testing_support::TinyFont(L"QzRegNone")));
    for (const wchar_t* entry : {L"", L"FONT*?<InstallDir>\\QzRegNone.ttf", L"FONT*?<InstallDir>\\QzRegNone.ttf*?Yes*?Yes",
                                 L"CURSOR*?<InstallDir>\\QzRegNone.ttf*?Yes"}) {
        SCOPED_TRACE(EncodeUtf8(entry));
        ProcessOtherEntry(entry);
    }
    EXPECT_FALSE(testing_support::FaceInstalled(L"QzRegNone"));
    EXPECT_TRUE(qz::Run().InstallRecord.Document.Sections().empty());
    EXPECT_TRUE(label.tasks.empty());
    ExpectNoReport();
}

}  // namespace
}  // namespace qz
