// The uninstaller, "Uninstall.exe" in the installation folder, run under the driver on what a
// silent installation built with qzbuild left: everything recorded goes, nothing else; a "No"
// to its question changes nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "InstallSetups.h"

namespace fs = std::filesystem;
using namespace qz::e2e;

namespace {

const std::string kGuid = "{6D1E2C3B-0A1B-4C5D-8E9F-0E2E00000001}";
const std::string kAddRemoveKey = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + kGuid;
const std::string kUserKey = "HKCU\\Software\\QzUnE2E";
const std::string kMachineKey = "HKLM\\Software\\QzUnE2E";
const std::string kExtensionKey = "HKLM\\SOFTWARE\\Classes\\.qzune2e";

class Uninstaller : public SetupRunTest {
protected:
    void SetUp() override {
        SetupRunTest::SetUp();
        app_ = dir_ / "app";
        Forget();
    }
    void TearDown() override {
        Forget();
        SetupRunTest::TearDown();
    }
    static std::string DesktopLink() { return WineVariable("USERPROFILE") + "\\Desktop\\QzUnE2E.lnk"; }
    static void Forget() {
        for (int view : {32, 64}) {
            DeleteRegistryKey(kMachineKey, view);
            DeleteRegistryKey(kExtensionKey, view);
            DeleteRegistryKey("HKLM\\SOFTWARE\\Classes\\qzune2efile", view);
            DeleteRegistryKey(kAddRemoveKey, view);
            DeleteRegistryValue(kMachineEnvironmentKey, "QzUnE2E", view);
        }
        DeleteRegistryKey(kUserKey, 32);
        std::error_code ignored;
        fs::remove(ToUnixPath(DesktopLink()), ignored);
        fs::remove(UserTempDir() / "QZUNINSTALLLOG.TXT", ignored);
        RemoveRunLeftovers();
    }

    // Installs, silently, files in nested folders with the uninstaller among them, a link,
    // registry values in both views (one into a key of the user's), an INI edit, a variable and
    // an association.
    void Install(const std::vector<std::string>& extraArgs = {}) {
        SetRegistryString(kUserKey, "Mine", "kept", 32);
        WriteBytes(dir_ / "settings.ini", "[Main]\r\nColour=blue\r\n");
        TestProject project{
            BasicConfig("Uninstall=1\r\nShowAddRemove=1\r\nGUID=" + kGuid + "\r\n") +
            "[Files]\r\n0=<InstallDir>\\a.exe?files/a.exe?1?-1\r\n"
            "1=<InstallDir>\\docs\\deep\\b.txt?files/b.txt?1?-1\r\n"
            "2=<InstallDir>\\Uninstall.exe?files/Uninstall.exe?1?-1\r\n"
            "[Shortcuts]\r\n0=<Desktop>\\QzUnE2E.lnk*?<InstallDir>\\a.exe*?*?*?*?*?0*?Normal\r\n"
            "[Extensions]\r\n0=qzune2e*?<InstallDir>\\a.exe*?Doc*?*?0\r\n"
            "[Registry]\r\n0=HKLM\\Software\\QzUnE2E\\Reg*?Folder*?REG_SZ*?<InstallDir>*?Yes*?Yes*?Default\r\n"
            "1=HKLM\\Software\\QzUnE2E\\Reg*?Wide*?REG_SZ*?wide*?Yes*?Yes*?64-bit\r\n"
            "2=HKCU\\Software\\QzUnE2E*?Added*?REG_SZ*?x*?Yes*?Yes*?32-bit\r\n"
            "[INI]\r\n0=" + WinPath(dir_ / "settings.ini") + "*?Main*?Size*?12*?Yes*?Yes\r\n"
            "[Environments]\r\n0=QzUnE2E*?<InstallDir>*?Overwrite*?Yes\r\n"};
        project.files = {{"files/a.exe", "a"}, {"files/b.txt", "b"},
                         {"files/Uninstall.exe", ReadBytes(EngineDir() / "Uninstall.exe")}};
        std::vector<std::string> args{"/S", "/D", WinPath(app_)};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        auto r = RunUnderDriver(BuildTestSetup(project, dir_).string(), args);
        ASSERT_EQ(r.exitCode, 0u) << r.rawOutput;
        ASSERT_TRUE(fs::exists(app_ / "docs" / "deep" / "b.txt"));
        ASSERT_TRUE(fs::exists(ToUnixPath(DesktopLink())));
        ASSERT_EQ(RegistryString(kMachineKey + "\\Reg", "Wide", 64), "wide");
        ASSERT_EQ(RegistryString(kUserKey, "Added", 32), "x");
        // File classes are shared by the views for the product; the twin's go to a Wow6432Node.
        ASSERT_TRUE(RegistryString(kExtensionKey, "", ProductEngine() ? 64 : 32));
        ASSERT_TRUE(RegistryString(kMachineEnvironmentKey, "QzUnE2E", 64));
        ASSERT_TRUE(RegistryString(kAddRemoveKey, "UninstallString", 32));
    }
    std::string Uninstall() const { return WinPath(app_ / "Uninstall.exe"); }
    // The copy in the temporary folder removes what the program that was started kept in use
    // once that has ended: true when `path` is gone within a few seconds.
    static bool GoneSoon(const fs::path& path) {
        for (int i = 0; i < 100 && fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return !fs::exists(path);
    }
    // The log that the copy in the temporary folder writes as it ends.
    static std::string LogOfTheCopy() {
        const fs::path logFile = UserTempDir() / "QZUNINSTALLLOG.TXT";
        for (int i = 0; i < 100 && ReadBytes(logFile).find("Uninstallation") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return ReadBytes(logFile);
    }

    fs::path app_;
};

TEST_F(Uninstaller, SilentUninstallationRemovesWhatWasInstalled) {
    Install();
    auto r = RunUnderDriver(Uninstall(), {"/S", "/L"});
    EXPECT_FALSE(r.timedOut) << r.rawOutput;
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput << ReadBytes(UserTempDir() / "QZUNINSTALLLOG.TXT");
    EXPECT_TRUE(r.boxes.empty()) << r.rawOutput;
    EXPECT_TRUE(GoneSoon(app_));
    // The copy writes the log as it ends, and its own folder goes when Windows restarts.
    const std::string log = LogOfTheCopy();
    EXPECT_NE(log.find("Uninstallation complete"), std::string::npos) << log;
    EXPECT_EQ(log.find("Windows restarts"), std::string::npos) << log;
    EXPECT_TRUE(UninstallerCopyGoesAtRestart());
    EXPECT_FALSE(fs::exists(ToUnixPath(DesktopLink())));
    for (int view : {32, 64}) {
        EXPECT_FALSE(RegistryString(kMachineKey + "\\Reg", "Folder", view)) << view;
        EXPECT_FALSE(RegistryString(kMachineKey + "\\Reg", "Wide", view)) << view;
        EXPECT_FALSE(RegistryString(kExtensionKey, "", view)) << view;
        EXPECT_FALSE(RegistryString(kAddRemoveKey, "UninstallString", view)) << view;
    }
    EXPECT_FALSE(RegistryString(kUserKey, "Added", 32));
    EXPECT_EQ(RegistryString(kUserKey, "Mine", 32), "kept");
    EXPECT_FALSE(RegistryString(kMachineEnvironmentKey, "QzUnE2E", 64));
    EXPECT_EQ(ReadBytes(dir_ / "settings.ini"), "[Main]\r\nColour=blue\r\n");
}

// Its own question answered No: nothing changes, and the program that was started says so.
TEST_F(Uninstaller, NoToTheQuestionChangesNothing) {
    Install();
    DriverOptions options;
    options.answers = {{"Are you sure you want to completely remove", "NO"}};
    auto r = RunUnderDriver(Uninstall(), {}, options);
    EXPECT_FALSE(r.timedOut) << r.rawOutput;
    EXPECT_EQ(r.exitCode, 1u) << r.rawOutput;
    ASSERT_EQ(r.boxes.size(), 1u) << r.rawOutput;
    EXPECT_EQ(r.boxes[0].caption, "Test App 1.0 Uninstall");
    EXPECT_TRUE(fs::exists(app_ / "Uninstall.exe"));
    EXPECT_TRUE(fs::exists(app_ / "docs" / "deep" / "b.txt"));
    EXPECT_TRUE(fs::exists(ToUnixPath(DesktopLink())));
    EXPECT_EQ(RegistryString(kMachineKey + "\\Reg", "Wide", 64), "wide");
    EXPECT_TRUE(RegistryString(kAddRemoveKey, "UninstallString", 32));
    EXPECT_TRUE(UninstallerCopyFolders().empty());
}

// Names planted in the user's temporary folder and beside the files that the runs write, as
// files and as Unix symbolic links to files elsewhere: none is written, followed, started or
// taken away, and the installation and the uninstallation work as ever. The logs, saved under
// their fixed names, replace what stands there: a link itself, never the file it points to.
TEST_F(Uninstaller, PlantedNamesAreNeitherWrittenNorFollowed) {
    const std::string probe = ReadBytes(SetupExe().parent_path() / "progprobe.exe");
    for (const bool links : {false, true}) {
        SCOPED_TRACE(links ? "links" : "files");
        Forget();
        const fs::path elsewhere = dir_ / (links ? "linked" : "unused");
        fs::create_directories(elsewhere);
        fs::create_directories(app_);
        struct Planted {
            fs::path at;
            std::string bytes;
            bool replaced;  // by a log
        };
        const Planted planted[] = {
            {UserTempDir() / "QZUninstall.exe", probe, false},
            {dir_ / "settings.ini.qztmp", "planted beside the INI file", false},
            {app_ / "Uninstall.ini.qztmp", "planted beside the record", false},
            {UserTempDir() / "QZSETUPLOG.TXT", "planted setup log", true},
            {UserTempDir() / "QZUNINSTALLLOG.TXT", "planted uninstallation log", true},
        };
        for (const Planted& p : planted) {
            if (!links) {
                WriteBytes(p.at, p.bytes);
                continue;
            }
            WriteBytes(elsewhere / p.at.filename(), p.bytes);
            fs::create_symlink(elsewhere / p.at.filename(), p.at);
        }

        Install({"/L"});
        EXPECT_EQ(SavedLogLines().size(), 5u);
        auto r = RunUnderDriver(Uninstall(), {"/S", "/L"});
        EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
        EXPECT_TRUE(r.boxes.empty()) << r.rawOutput;
        const std::string log = LogOfTheCopy();
        EXPECT_NE(log.find("Uninstallation complete"), std::string::npos) << log;
        EXPECT_TRUE(GoneSoon(app_ / "Uninstall.exe"));
        EXPECT_FALSE(fs::exists(app_ / "a.exe"));
        EXPECT_EQ(ReadBytes(dir_ / "settings.ini"), "[Main]\r\nColour=blue\r\n");
        for (const Planted& p : planted) {
            SCOPED_TRACE(p.at.filename().string());
            EXPECT_EQ(fs::is_symlink(p.at), links && !p.replaced);
            // Compared whole, not printed: one of them is a program.
            EXPECT_TRUE(p.replaced || ReadBytes(p.at) == p.bytes);
            EXPECT_TRUE(!links || ReadBytes(elsewhere / p.at.filename()) == p.bytes);
        }
        for (const fs::path& folder : {UserTempDir(), elsewhere})
            EXPECT_FALSE(fs::exists(folder / "progprobe.runs")) << "the planted program was started";
        for (const Planted& p : planted) fs::remove(p.at);
    }
}

}  // namespace
