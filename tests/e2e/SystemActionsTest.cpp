// The environment variables and system registrations of a silent installation built with
// qzbuild: what lands in the registry and what the record tells the uninstaller.
#include <gtest/gtest.h>

#include <algorithm>

#include "../win/LanguageTestFont.h"
#include "InstallSetups.h"

namespace fs = std::filesystem;
using namespace qz::e2e;
using Strings = std::vector<std::string>;

namespace {

const std::string kEnvironmentKey = kMachineEnvironmentKey;
const std::string kDesktopKey = "HKCU\\Control Panel\\Desktop";
// tests/fixtures/typelib.idl, built beside the engine for its architecture.
const std::string kTypeLibKey = "HKCR\\TypeLib\\{5C1F0A3E-9D1B-4E8A-A7C2-3B6F2D9E4A51}";

// The registry view that goes with the engine under test. The helpers below pass it on each call,
// so that what a test seeds, reads and deletes lies in one view; ViewSwitch makes the same choice
// for reg.exe.
int EngineView() { return ProductEngine() ? 32 : 64; }
std::string ViewSwitch() { return ProductEngine() ? "/reg:32" : "/reg:64"; }

// This three-argument form hides the function of the same name in qz::e2e, so the call inside has
// to be qualified: an unqualified one would find only this form, which takes no view.
void SetRegistryString(const std::string& key, const std::string& name, const std::string& value) {
    qz::e2e::SetRegistryString(key, name, value, EngineView());
}
void DeleteRegistryValue(const std::string& key, const std::string& name) {
    qz::e2e::DeleteRegistryValue(key, name, EngineView());
}

class SystemActions : public AppRunTest {
protected:
    void SetUp() override {
        AppRunTest::SetUp();
        // Values left by a run that broke off would change the outcome: the test below counts on
        // "QzE2ENew" not existing before the installation.
        for (const char* name : {"QzE2EPath", "QzE2ENew", "QzE2EOld"}) DeleteRegistryValue(kEnvironmentKey, name);
        // Read before a test writes over it, because TearDown puts this value back.
        wallpaper_ = RegistryString(kDesktopKey, "Wallpaper", EngineView());
    }
    void TearDown() override {
        for (const char* name : {"QzE2EPath", "QzE2ENew", "QzE2EOld"}) DeleteRegistryValue(kEnvironmentKey, name);
        DeleteRegistryKey(kTypeLibKey, EngineView());
        if (wallpaper_) SetRegistryString(kDesktopKey, "Wallpaper", *wallpaper_);
        AppRunTest::TearDown();
    }
    // Runs the setup silently into app_. A silent run must end by itself with code 0 and show no
    // box. The checks are EXPECTs, so a test goes on after a failure and its later checks report
    // too.
    DriverResult Install(const fs::path& setup) {
        auto r = RunUnderDriver(setup.string(), {"/S", "/D", WinPath(app_)});
        EXPECT_FALSE(r.timedOut) << r.rawOutput;
        EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
        EXPECT_TRUE(r.boxes.empty()) << r.rawOutput;
        return r;
    }

    std::optional<std::string> wallpaper_;
};

TEST_F(SystemActions, EnvironmentAndRegistrationsChangeTheMachineAndAreRecorded) {
    SetRegistryString(kEnvironmentKey, "QzE2EPath", "C:\\Tools");
    // Each of the three modes meets its own start: append finds a value, overwrite finds "old",
    // and prepend finds no variable, which is why "QzE2ENew" is not set here.
    SetRegistryString(kEnvironmentKey, "QzE2EOld", "old");
    SetRegistryString(kDesktopKey, "Wallpaper", "C:\\before.bmp");
    // The mode words differ in case on purpose, "APPEND" beside "prepend". No [Files] entry ships
    // wall.bmp: for the wallpaper the test looks at registry values alone.
    TestProject project{BasicConfig("Uninstall=1\r\n") +
                        "[Files]\r\n"
                        "0=<InstallDir>\\QzE2EFont.ttf?files/QzE2EFont.ttf?1?-1\r\n"
                        "1=<InstallDir>\\qztest.tlb?files/qztest.tlb?1?-1\r\n"
                        "[Environments]\r\n"
                        "0=QzE2EPath*?<InstallDir>\\bin*?APPEND*?Yes\r\n"
                        "1=QzE2ENew*?<InstallDir>*?prepend*?Yes\r\n"
                        "2=QzE2EOld*?new*?OVERWRITE*?Yes\r\n"
                        "[Others]\r\n"
                        "0=FONT*?<InstallDir>\\QzE2EFont.ttf*?Yes\r\n"
                        "1=Type Library*?<InstallDir>\\qztest.tlb*?Yes\r\n"
                        "2=WALLPAPER*?<InstallDir>\\wall.bmp*?No\r\n"};
    project.files = {{"files/QzE2EFont.ttf", qz::testing_support::TinyFont(L"QzE2EFont")},
                     {"files/qztest.tlb", ReadBytes(SetupExe().parent_path() / "qztest.tlb")}};
    Install(BuildTestSetup(project, dir_));

    // The old text stays in front and one semicolon joins the new part: "C:\Tools" becomes
    // "C:\Tools;" and the bin folder. The new variable on the next line gets no semicolon, having
    // nothing to be joined to.
    EXPECT_EQ(RegistryString(kEnvironmentKey, "QzE2EPath", EngineView()), "C:\\Tools;" + In("bin"));
    EXPECT_EQ(RegistryString(kEnvironmentKey, "QzE2ENew", EngineView()), WinPath(app_));
    EXPECT_EQ(RegistryString(kEnvironmentKey, "QzE2EOld", EngineView()), "new");
    const std::string platform = ProductEngine() ? "win32" : "win64";
    // A type library is registered under its version, language and platform, here 1.0, 0 and win32
    // or win64, with its path as the default value (/ve). The output of reg.exe holds more than
    // the path, hence the search.
    const RunResult typeLib = RunWine("reg", {"query", kTypeLibKey + "\\1.0\\0\\" + platform, "/ve", ViewSwitch()});
    EXPECT_NE(typeLib.output.find(In("qztest.tlb")), std::string::npos) << typeLib.output;
    EXPECT_EQ(RegistryString(kDesktopKey, "Wallpaper", EngineView()), In("wall.bmp"));
    EXPECT_EQ(RegistryString(kDesktopKey, "TileWallpaper", EngineView()), "0");

    const auto record = InstalledRecord(app_);
    // The first letter tells the cases apart: U with the text added to an existing variable, A
    // with a variable that was not there, W with the value that was overwritten, "old" and not
    // "new".
    EXPECT_EQ(RecordValues(record, "Environment"),
              (Strings{"UQzE2EPath*?" + In("bin"), "AQzE2ENew*?" + WinPath(app_), "WQzE2EOld*?old"}));
    EXPECT_EQ(RecordValues(record, "Fonts"), Strings{In("QzE2EFont.ttf")});
    EXPECT_EQ(RecordValues(record, "TypeLibrary"), Strings{In("qztest.tlb")});
    // The record holds the wallpaper from before the installation, not the one it set.
    EXPECT_EQ(RecordValues(record, "Wallpaper"), Strings{"C:\\before.bmp"});
}

// The file phase blanks the registrations of a file it did not install.
TEST_F(SystemActions, TheRegistrationOfAFileNotInstalledDoesNothing) {
    // The font lies in place before the run, so a registration that was tried would find its file;
    // the entry has to be skipped for another reason than a missing file.
    WriteBytes(app_ / "QzE2EKept.ttf", qz::testing_support::TinyFont(L"QzE2EKept"));
    // missing.tlb has no [Files] entry, so the file phase has no reason to blank its registration.
    TestProject project{BasicConfig("Uninstall=1\r\n") +
                        "[Files]\r\n0=<InstallDir>\\QzE2EKept.ttf?files/QzE2EKept.ttf?3?-1\r\n"
                        "[Others]\r\n0=FONT*?<InstallDir>\\QzE2EKept.ttf*?Yes\r\n"
                        "1=TYPE LIBRARY*?<InstallDir>\\missing.tlb*?Yes\r\n"};
    project.files = {{"files/QzE2EKept.ttf", qz::testing_support::TinyFont(L"QzE2EKept")}};
    // Not through Install, which passes no /L: this test needs the log.
    auto r = RunUnderDriver(BuildTestSetup(project, dir_).string(), {"/S", "/L", "/D", WinPath(app_)});
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    const auto record = InstalledRecord(app_);
    EXPECT_TRUE(RecordValues(record, "Fonts").empty());
    // The entry of another file still runs: its report is the only one.
    const Strings log = SavedLogLines();
    // This line proves that the registrations were reached at all; without it, the missing font
    // messages below would prove nothing.
    EXPECT_NE(std::find(log.begin(), log.end(), "TypeLibrary file not found: " + In("missing.tlb")), log.end());
    // The font entry must be passed over in silence, neither reported as lacking its file nor
    // tried and failed.
    for (const std::string& line : log) {
        EXPECT_EQ(line.find("Font file not found"), std::string::npos) << line;
        EXPECT_EQ(line.find("Error registering font"), std::string::npos) << line;
    }
}

}  // namespace
