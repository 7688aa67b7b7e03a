// A second version of the demo over the first: a new installation removes the installed copy
// through its uninstaller first; an update setup requires the installed copy and installs into
// its folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "InstallSetups.h"

namespace fs = std::filesystem;
using namespace qz::e2e;
using Strings = std::vector<std::string>;

namespace {

// Demo 1.1: one file fewer than 1.0, so that a left-over of 1.0 shows.
void Version11(std::string& config) {
    config.replace(config.find("AppVersion=1.0"), 14, "AppVersion=1.1");
    const size_t license = config.find("3=<InstallDir>\\Docs\\license.txt");
    config.erase(license, config.find('\n', license) + 1 - license);
}

class Upgrade : public AppRunTest {
protected:
    void SetUp() override {
        AppRunTest::SetUp();
        ForgetDemoPlaces();
    }
    void TearDown() override {
        ForgetDemoPlaces();
        AppRunTest::TearDown();
    }

    // Demo 1.0, installed silently into app_.
    void InstallVersion10() {
        auto r = RunUnderDriver(BuildDemoSetup(dir_ / "v10").string(), {"/S", "/D", WinPath(app_)});
        ASSERT_EQ(r.exitCode, 0u) << r.rawOutput;
        ASSERT_TRUE(fs::exists(app_ / "Docs" / "license.txt"));
        ASSERT_TRUE(fs::exists(app_ / "Uninstall.exe"));
    }

    static std::string Recorded(const fs::path& folder, const wchar_t* key) {
        return qz::EncodeUtf8(InstalledRecord(folder).ReadString(L"General", key));
    }

    // The uninstaller's copy removes the folder once the program that was started has ended.
    static bool GoneSoon(const fs::path& path) {
        for (int i = 0; i < 100 && fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return !fs::exists(path);
    }


};

// 1.1 removes 1.0 (its uninstaller runs silently, with its commands) and installs itself; its
// own uninstaller then leaves nothing of either.
TEST_F(Upgrade, DemoUpgradesSilentlyAndUninstallsCleanly) {
    InstallVersion10();
    auto r = RunUnderDriver(BuildDemoSetup(dir_ / "v11", Version11).string(), {"/S", "/D", WinPath(app_)});
    EXPECT_FALSE(r.timedOut) << r.rawOutput;
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    EXPECT_TRUE(r.boxes.empty()) << r.rawOutput;
    EXPECT_EQ(Recorded(app_, L"AppVersion"), "1.1");
    EXPECT_FALSE(fs::exists(app_ / "Docs" / "license.txt"));  // 1.0 was removed first
    EXPECT_TRUE(fs::exists(app_ / "Docs" / "manual.txt"));
    EXPECT_NE(ReadBytes(app_ / "installed.txt").find("Demo Notes 1.1 installed"), std::string::npos);
    EXPECT_EQ(RegistryString(kDemoAddRemoveKey, "DisplayVersion", 32), "1.1");
    // One record of the new installation only.
    EXPECT_EQ(RecordValues(InstalledRecord(app_), "Folders"), (Strings{WinPath(app_), In("Docs"), DemoProgramGroup()}));

    auto uninstall = RunUnderDriver(WinPath(app_ / "Uninstall.exe"), {"/S"});
    EXPECT_EQ(uninstall.exitCode, 0u) << uninstall.rawOutput;
    EXPECT_TRUE(GoneSoon(app_));
    EXPECT_FALSE(fs::exists(ToUnixPath(DemoProgramGroup())));
    EXPECT_FALSE(fs::exists(ToUnixPath(DemoDesktopLink())));
    EXPECT_FALSE(RegistryString(kDemoAddRemoveKey, "UninstallString", 32));
    EXPECT_FALSE(RegistryString(kDemoKey + std::string("\\Demo Notes"), "InstallDir", 32));
    EXPECT_FALSE(RegistryString(kMachineEnvironmentKey, "DEMO_NOTES_HOME", 64));
}

// A new setup of the product starts the old copy's uninstaller as an upgrade's ("/UPGRADE"): asked
// or not, it never asks whether to remove the setting files, and the user's files stay for the
// new copy. The switch reaches the uninstaller's copy in the temporary folder, which does the work.
TEST_F(Upgrade, TheUpgradesUninstallationKeepsTheUsersFilesUnasked) {
    InstallVersion10();
    WriteBytes(app_ / "Docs" / "mine.txt", "the user's own");
    DriverOptions options;
    options.answers = {{"Are you sure you want to completely remove", "YES"},
                       {"setting files", "YES"},
                       {"successfully removed", "OK"}};
    auto r = RunUnderDriver(WinPath(app_ / "Uninstall.exe"), {"/UPGRADE"}, options);
    EXPECT_FALSE(r.timedOut) << r.rawOutput;
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    for (const Box& box : r.boxes) EXPECT_EQ(box.text.find("setting files"), std::string::npos) << box.text;
    EXPECT_TRUE(GoneSoon(app_ / "Uninstall.exe"));
    EXPECT_FALSE(fs::exists(app_ / "Docs" / "license.txt"));
    EXPECT_EQ(ReadBytes(app_ / "Docs" / "mine.txt"), "the user's own");
}

// An update installs into the installed copy's folder, whatever "/D" says, and only within its
// version range; without a copy it ends quietly, or with message 25 in a wizard run.
TEST_F(Upgrade, UpdateSetupRequiresTheInstalledCopy) {
    auto updateTo = [&](const std::string& range) {
        return BuildDemoSetup(dir_ / ("update" + std::to_string(range.size())), [&](std::string& config) {
            Version11(config);
            config.replace(config.find("InstallMode=0"), 13, "InstallMode=1\r\nCheckVersions=1\r\n" + range);
        });
    };
    const fs::path elsewhere = dir_ / "elsewhere";
    const fs::path update = updateTo("CheckMinVer=1.0\r\nCheckMaxVer=1.0");

    auto none = RunUnderDriver(update.string(), {"/S", "/D", WinPath(elsewhere)});
    EXPECT_EQ(none.exitCode, 0u) << none.rawOutput;
    EXPECT_TRUE(none.boxes.empty()) << none.rawOutput;
    EXPECT_FALSE(fs::exists(elsewhere));
    auto asked = RunUnderDriver(update.string(), {"/D", WinPath(elsewhere)});
    EXPECT_EQ(asked.exitCode, 0u) << asked.rawOutput;
    ASSERT_EQ(asked.boxes.size(), 1u) << asked.rawOutput;
    EXPECT_EQ(asked.boxes[0].text,
              "\"Demo Notes\" is not installed on your computer.\r\n\r\nUpdate cannot continue.\r\n\r\n"
              "https://example.com/demo-notes");
    EXPECT_FALSE(fs::exists(elsewhere));

    InstallVersion10();
    auto outOfRange = RunUnderDriver(updateTo("CheckMinVer=1.0.1").string(), {"/S"});
    EXPECT_EQ(outOfRange.exitCode, 0u) << outOfRange.rawOutput;
    EXPECT_EQ(Recorded(app_, L"AppVersion"), "1.0");

    auto r = RunUnderDriver(update.string(), {"/S", "/D", WinPath(elsewhere)});
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    EXPECT_FALSE(fs::exists(elsewhere));
    EXPECT_EQ(Recorded(app_, L"AppVersion"), "1.1");
    EXPECT_NE(ReadBytes(app_ / "installed.txt").find("Demo Notes 1.1 installed"), std::string::npos);
    // The update continues the installed record: the files of 1.0 stay listed for removal.
    EXPECT_EQ(Recorded(app_, L"ProgramGroupDir"), DemoProgramGroup());
    const Strings files = RecordValues(InstalledRecord(app_), "Files");
    EXPECT_EQ(std::count(files.begin(), files.end(), In("Docs\\license.txt")), 1);
    EXPECT_EQ(std::count(files.begin(), files.end(), In("Uninstall.ini")), 1);
}

}  // namespace
