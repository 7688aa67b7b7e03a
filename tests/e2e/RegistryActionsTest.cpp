// Registry values, file associations and the updater's Run value, in silent installations built
// with qzbuild: what lands in the prefix's registry, in which view, and what the record tells
// the uninstaller.
#include <gtest/gtest.h>

#include "InstallSetups.h"

namespace fs = std::filesystem;
using namespace qz::e2e;
using Strings = std::vector<std::string>;

namespace {

const std::string kRunKey = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class RegistryActions : public AppRunTest {
protected:
    void SetUp() override {
        AppRunTest::SetUp();
        RemoveKeys();
        // As on every Windows; a fresh 64-bit prefix lacks it in the 32-bit view.
        ASSERT_EQ(RunWine("reg", {"add", kRunKey, "/f", "/reg:32"}).exitStatus, 0);
    }
    void TearDown() override {
        RemoveKeys();
        AppRunTest::TearDown();
    }
    static void RemoveKeys() {
        for (int view : {32, 64}) DeleteRegistryKey("HKLM\\Software\\QzE2E", view);
        DeleteRegistryKey("HKCU\\Software\\QzE2E", 32);
        for (int view : {32, 64}) {
            DeleteRegistryKey("HKLM\\SOFTWARE\\Classes\\.qze2e", view);
            DeleteRegistryKey("HKLM\\SOFTWARE\\Classes\\qze2efile", view);
        }
        RunWine("reg", {"delete", kRunKey, "/v", "Test App", "/f", "/reg:32"});
        std::error_code ignored;
        fs::remove(ToUnixPath(WineVariable("APPDATA")) / "Test App.ini", ignored);
    }
    DriverResult Install(const fs::path& setup) {
        auto r = RunUnderDriver(setup.string(), {"/S", "/D", WinPath(app_)});
        EXPECT_FALSE(r.timedOut) << r.rawOutput;
        EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
        EXPECT_TRUE(r.boxes.empty()) << r.rawOutput;
        return r;
    }

};

// The association phase comes before the registry phase, and each records what it creates.
TEST_F(RegistryActions, ValuesInBothViewsAndAnAssociationAreWrittenAndRecorded) {
    // A key that exists before: its new value is recorded by itself.
    ASSERT_EQ(RunWine("reg", {"add", "HKCU\\Software\\QzE2E", "/f", "/reg:32"}).exitStatus, 0);
    TestProject project{BasicConfig("Uninstall=1\r\n") + "[Files]\r\n0=<InstallDir>\\a.exe?files/a.exe?1?-1\r\n"
                        "[Registry]\r\n"
                        "0=HKLM\\Software\\QzE2E\\Reg*?Folder*?REG_SZ*?<InstallDir>*?Yes*?Yes*?Default\r\n"
                        "1=hklm\\Software\\QzE2E\\Reg\\*?Wide*?REG_SZ*?wide*?Yes*?Yes*?64-bit\r\n"
                        "2=HKCU\\Software\\QzE2E*?Name*?REG_SZ*?<AppName>*?Yes*?Yes*?32-Bit\r\n"
                        "3=HKCU\\Software\\QzE2E*?Kept*?REG_SZ*?x*?Yes*?No*?32-Bit\r\n"
                        "[Extensions]\r\n"
                        "0=qze2e*?<InstallDir>\\a.exe*?Test document*?*?0\r\n"};
    project.files = {{"files/a.exe", "a"}};
    Install(BuildTestSetup(project, dir_));

    const std::string reg = "HKLM\\Software\\QzE2E\\Reg";
    EXPECT_EQ(RegistryString(reg, "Folder", 32), WinPath(app_));
    EXPECT_EQ(RegistryString(reg, "Folder", 64), std::nullopt);
    EXPECT_EQ(RegistryString(reg, "Wide", 64), "wide");
    EXPECT_EQ(RegistryString(reg, "Wide", 32), std::nullopt);
    EXPECT_EQ(RegistryString("HKCU\\Software\\QzE2E", "Name", 32), "Test App");
    EXPECT_EQ(RegistryString("HKCU\\Software\\QzE2E", "Kept", 32), "x");

    // File classes are shared by the two views, as on Windows, for the 32-bit product; Wine sends
    // a 64-bit process that names the 32-bit view to a Wow6432Node of its own, where reg.exe's
    // 32-bit view finds the twin's keys.
    const std::string classes = "HKLM\\SOFTWARE\\Classes\\";
    const int view = ProductEngine() ? 64 : 32;
    EXPECT_EQ(RegistryString(classes + ".qze2e", "", view), "qze2efile");
    EXPECT_EQ(RegistryString(classes + "qze2efile", "", view), "Test document");
    EXPECT_EQ(RegistryString(classes + "qze2efile\\DefaultIcon", "", view), In("a.exe") + ",0");
    EXPECT_EQ(RegistryString(classes + "qze2efile\\shell\\open\\command", "", view), "\"" + In("a.exe") + "\" \"%1\"");

    const auto record = InstalledRecord(app_);
    EXPECT_EQ(RecordValues(record, "RegistryKeys"),
              (Strings{"3HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\.qze2e", "3HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\qze2efile",
                       "DHKEY_LOCAL_MACHINE\\Software\\QzE2E\\Reg", "6HKEY_LOCAL_MACHINE\\Software\\QzE2E\\Reg"}));
    EXPECT_EQ(RecordValues(record, "RegistryParentKeys"),
              (Strings{"DHKEY_LOCAL_MACHINE\\Software\\QzE2E", "6HKEY_LOCAL_MACHINE\\Software\\QzE2E"}));
    EXPECT_EQ(RecordValues(record, "RegistryValues"), Strings{"3HKEY_CURRENT_USER\\Software\\QzE2E*?Name"});
}

// The updater starts at logon through a Run value of the machine (the user is an administrator).
TEST_F(RegistryActions, AutoCheckUpdateWritesTheUpdatersRunValue) {
    TestProject project{BasicConfig("Uninstall=1\r\nAutoCheckUpdate=1\r\n") +
                        "[Files]\r\n0=<InstallDir>\\a.txt?files/a.txt?1?-1\r\n"};
    project.files = {{"files/a.txt", "a"}};
    Install(BuildTestSetup(project, dir_));
    const std::string updater = In("Updater.exe");
    EXPECT_EQ(RegistryString(kRunKey, "Test App", 32), "\"" + updater + "\" /X");
    const auto record = InstalledRecord(app_);
    EXPECT_EQ(RecordValues(record, "RegistryValues"),
              Strings{"DHKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run*?Test App"});
    // Its settings follow in the INI phase.
    const std::string settings = WineVariable("APPDATA") + "\\Test App.ini";
    EXPECT_EQ(RecordValues(record, "Files"), (Strings{In("a.txt"), In("Uninstall.exe"), In("Uninstall.ini")}));
    EXPECT_EQ(RecordValues(record, "INIFiles"), Strings{settings});
}

}  // namespace
