// The actions after the files, in a silent installation built with qzbuild: what lands on the
// machine and what the record tells the uninstaller.
#include <gtest/gtest.h>

#include "InstallSetups.h"

namespace fs = std::filesystem;
using namespace qz::e2e;
using Strings = std::vector<std::string>;

namespace {

class InstallActions : public AppRunTest {
protected:
    DriverResult Install(const fs::path& setup) {
        auto r = RunUnderDriver(setup.string(), {"/S", "/D", WinPath(app_)});
        EXPECT_FALSE(r.timedOut) << r.rawOutput;
        EXPECT_TRUE(SetupTempDirs().empty());
        return r;
    }

};

// A new INI file is recorded whole; an edited one keeps its comments and is recorded by value.
TEST_F(InstallActions, IniEntriesEditFilesAndAreRecorded) {
    const fs::path existing = dir_ / "settings.ini";
    WriteBytes(existing, "\xEF\xBB\xBF; kept\r\n[Main]\r\nColour=blue\r\n");
    TestProject project{BasicConfig("Uninstall=1\r\n") + "[Files]\r\n0=<InstallDir>\\a.txt?files/a.txt?1?-1\r\n[INI]\r\n"
                        "0=<InstallDir>\\app.ini*?Setup*?Folder*?<InstallDir>*?Yes*?Yes\r\n"
                        "1=" + WinPath(existing) + "*?Main*?Size*?12*?No*?Yes\r\n"
                        "2=" + WinPath(existing) + "*?Main*?colour*?red*?No*?Yes\r\n"};
    project.files = {{"files/a.txt", "a"}};
    auto r = Install(BuildTestSetup(project, dir_));
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    EXPECT_TRUE(r.boxes.empty()) << r.rawOutput;
    EXPECT_EQ(ReadBytes(app_ / "app.ini"), "[Setup]\r\nFolder=" + WinPath(app_) + "\r\n");
    EXPECT_EQ(ReadBytes(existing), "\xEF\xBB\xBF; kept\r\n[Main]\r\nColour=blue\r\nSize=12\r\n");
    const auto record = InstalledRecord(app_);
    // The record is listed with the files; the INI phase comes after them. A new INI file is
    // the installation's, its values listed as those of an existing file are.
    EXPECT_EQ(RecordValues(record, "Files"), (Strings{In("a.txt"), In("Uninstall.exe"), In("Uninstall.ini")}));
    EXPECT_EQ(RecordValues(record, "INIFiles"), Strings{In("app.ini")});
    EXPECT_EQ(RecordValues(record, "INIValues"), (Strings{In("app.ini") + "*?Setup*?Folder", WinPath(existing) + "*?Main*?Size"}));
}

// A silent run makes the links the entries name (its task boxes are ticked as at start-up),
// with the folders they need, and records folders and links in the order they were made.
TEST_F(InstallActions, ShortcutsAreMadeWithTheirFoldersAndRecorded) {
    const std::string group = WineVariable("ProgramData") + "\\Microsoft\\Windows\\Start Menu\\Programs\\QzLinks Test";
    const std::string desktop = WineVariable("USERPROFILE") + "\\Desktop\\QzLinks Test.lnk";
    fs::remove_all(ToUnixPath(group));
    TestProject project{BasicConfig("Uninstall=1\r\nProgramGroup=QzLinks Test\r\n") +
                        "[Files]\r\n0=<InstallDir>\\a.txt?files/a.txt?1?-1\r\n[Shortcuts]\r\n"
                        "0=<ProgramGroup>\\Tools\\App.lnk*?<InstallDir>\\a.txt*?The app*?*?*?*?0*?Normal\r\n"
                        "1=<Desktop>\\QzLinks Test.lnk*?<InstallDir>\\a.txt*?*?/x*?<InstallDir>*?*?0*?Maximized\r\n"
                        // Seven fields: passed over.
                        "2=<InstallDir>\\none.lnk*?<InstallDir>\\a.txt*?*?*?*?*?0*?\r\n"};
    project.files = {{"files/a.txt", "a"}};
    auto r = Install(BuildTestSetup(project, dir_));
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    EXPECT_TRUE(r.boxes.empty()) << r.rawOutput;
    EXPECT_TRUE(fs::exists(ToUnixPath(group + "\\Tools\\App.lnk")));
    EXPECT_TRUE(fs::exists(ToUnixPath(desktop)));
    EXPECT_FALSE(fs::exists(app_ / "none.lnk"));
    const auto record = InstalledRecord(app_);
    EXPECT_EQ(RecordValues(record, "Folders"), (Strings{WinPath(app_), group, group + "\\Tools"}));
    EXPECT_EQ(RecordValues(record, "Files"),
              (Strings{In("a.txt"), In("Uninstall.exe"), In("Uninstall.ini"), group + "\\Tools\\App.lnk", desktop}));
    fs::remove_all(ToUnixPath(group));
    fs::remove(ToUnixPath(desktop));
}

}  // namespace
