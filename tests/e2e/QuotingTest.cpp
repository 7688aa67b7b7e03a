// Values and paths in the command lines that Wine's real programs read: a registered owner and
// [Variables] values meant to add commands reach cmd.exe, and a program it starts, whole, at
// the installation and at the uninstallation; and Wine's own Add/Remove Programs tool runs the
// product's uninstaller, not a program planted where an unquoted path with blanks would lead.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "InstallSetups.h"
#include "core/text/CommandLine.h"
#include "core/text/TextRules.h"

namespace fs = std::filesystem;
using namespace qz::e2e;

namespace {

using Strings = std::vector<std::string>;

const std::string kVersionKey = "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

// The prefix's registered owner for one test, put back afterwards. A setup of 32 bits reads it
// in the 32-bit view.
class ScopedRegisteredOwner {
public:
    explicit ScopedRegisteredOwner(const std::string& owner) : previous_(RegistryString(kVersionKey, "RegisteredOwner", 32)) {
        SetRegistryString(kVersionKey, "RegisteredOwner", owner, 32);
    }
    ~ScopedRegisteredOwner() {
        if (previous_) SetRegistryString(kVersionKey, "RegisteredOwner", *previous_, 32);
        else DeleteRegistryValue(kVersionKey, "RegisteredOwner", 32);
    }
    ScopedRegisteredOwner(const ScopedRegisteredOwner&) = delete;
    ScopedRegisteredOwner& operator=(const ScopedRegisteredOwner&) = delete;

private:
    std::optional<std::string> previous_;
};

// The arguments that a C runtime reads from a text that echo wrote (its line end aside).
Strings ArgumentsOf(const std::string& text) {
    Strings values;
    for (const std::wstring& value : qz::SplitCommandLine(qz::Trim(qz::DecodeUtf8(text)))) values.push_back(qz::EncodeUtf8(value));
    return values;
}

// True when `path` is gone within half a minute (the uninstaller's copy removes the folder once
// the program that was started has ended).
bool GoneSoon(const fs::path& path) {
    for (int i = 0; i < 300 && fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return !fs::exists(path);
}

class Quoting : public AppRunTest {};

TEST_F(Quoting, HostileValuesReachTheCommandInterpreterWholeAtInstallationAndUninstallation) {
    const std::string injected = WinPath(dir_ / "injected.txt");
    const std::string owner = "x\" & echo INJECTED> " + injected + " & rem \"";
    const std::string hostile = "Jo \"R&D\" | echo INJECTED> " + injected + " ^& (x86) ;,=";
    const std::string percent = "%CD%100%";
    const ScopedRegisteredOwner registered(owner);
    TestProject project{
        BasicConfig("Uninstall=1\r\nSilentUninstall=1\r\n") +
        "[Files]\r\n0=<InstallDir>\\probe.exe?files/probe.exe?1?-1\r\n"
        "1=<InstallDir>\\Uninstall.exe?files/Uninstall.exe?1?-1\r\n"
        "[Variables]\r\n"
        "0=<Hostile>*?HKCU\\Software\\QzNoSuchKey*?v*?STRING*?" + hostile + "*?Default\r\n"
        "1=<Percent>*?HKCU\\Software\\QzNoSuchKey*?v*?STRING*?" + percent + "*?Default\r\n"
        "2=<Broken>*?HKCU\\Software\\QzNoSuchKey*?v*?STRING*?Jo<#>echo INJECTED> " + injected + "*?Default\r\n"
        "[Commands]\r\n"
        "0=<SystemDir>\\cmd.exe*?/c echo <UserName> > \"<InstallDir>\\user.txt\"*?Hide*?After Installation*?Yes*?Any*?No\r\n"
        // The probe's folder has no blank: a command beginning with a quote falls under cmd.exe's /C rule.
        "1=<SystemDir>\\cmd.exe*?/c <InstallDir>\\probe.exe <UserName> <Hostile> <Percent>*?Hide*?After Installation*?Yes*?Any*?No\r\n"
        "2=<SystemDir>\\cmd.exe*?/c echo <Broken> > \"<InstallDir>\\broken.txt\"*?Hide*?After Installation*?Yes*?Any*?No\r\n"
        "3=<SystemDir>\\cmd.exe*?/c echo <UserName> <Hostile> > \"" + WinPath(dir_) +
        "\\uninstalled.txt\"*?Hide*?After Uninstallation*?Yes*?Any*?No\r\n"};
    project.files = {{"files/probe.exe", ReadBytes(EngineDir() / "progprobe.exe")},
                     {"files/Uninstall.exe", ReadBytes(EngineDir() / "Uninstall.exe")}};
    auto r = RunUnderDriver(BuildTestSetup(project, dir_).string(), {"/S", "/L", "/D", WinPath(app_)});
    ASSERT_EQ(r.exitCode, 0u) << r.rawOutput;

    EXPECT_EQ(ArgumentsOf(ReadBytes(app_ / "user.txt")), Strings{owner});
    const std::string report = ReadBytes(app_ / "progprobe.report");
    EXPECT_NE(report.find("arg=" + owner + "\narg=" + hostile + "\narg=" + percent + "\n"), std::string::npos) << report;
    // A line break would end cmd.exe's command: that one does not run.
    EXPECT_FALSE(fs::exists(app_ / "broken.txt"));
    const Strings log = SavedLogLines();
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "Command not run: " + WineVariable("windir") + "\\system32\\cmd.exe (a value holds a line break)"),
              log.end());

    // The uninstaller runs the recorded command as it stands, quoted for cmd.exe already.
    r = RunUnderDriver(WinPath(app_ / "Uninstall.exe"), {"/S"});
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    const fs::path uninstalled = dir_ / "uninstalled.txt";
    for (int i = 0; i < 100 && ReadBytes(uninstalled).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(ArgumentsOf(ReadBytes(uninstalled)), (Strings{owner, hostile}));
    EXPECT_FALSE(fs::exists(dir_ / "injected.txt"));
}

// The product installed into "C:\Apps Folder\Kill Test", with a program planted as
// "C:\Apps Folder\Kill.exe": Wine's tool, which runs the entry's UninstallString as Windows
// does, removes the product through its uninstaller; the planted program never runs.
TEST_F(Quoting, WinesAddRemoveProgramsRunsTheUninstallerNotAPlantedProgram) {
    const std::string guid = "{6D1E2C3B-0A1B-4C5D-8E9F-0E2E00000428}";
    const std::string entry = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + guid;
    const fs::path apps = Wine().prefix / "drive_c" / "Apps Folder";
    const fs::path app = apps / "Kill Test";
    std::error_code ignored;
    fs::remove_all(apps, ignored);
    fs::create_directories(apps);
    fs::copy_file(EngineDir() / "progprobe.exe", apps / "Kill.exe");
    TestProject project{BasicConfig("Uninstall=1\r\nShowAddRemove=1\r\nSilentUninstall=1\r\nGUID=" + guid + "\r\n") +
                        "[Files]\r\n0=<InstallDir>\\a.txt?files/a.txt?1?-1\r\n"
                        "1=<InstallDir>\\Uninstall.exe?files/Uninstall.exe?1?-1\r\n"};
    project.files = {{"files/a.txt", "a"}, {"files/Uninstall.exe", ReadBytes(EngineDir() / "Uninstall.exe")}};
    auto r = RunUnderDriver(BuildTestSetup(project, dir_).string(), {"/S", "/D", "C:\\Apps Folder\\Kill Test"});
    ASSERT_EQ(r.exitCode, 0u) << r.rawOutput;
    EXPECT_EQ(RegistryString(entry, "UninstallString", 32), "\"C:\\Apps Folder\\Kill Test\\Uninstall.exe\"");
    EXPECT_EQ(RegistryString(entry, "QuietUninstallString", 32), "\"C:\\Apps Folder\\Kill Test\\Uninstall.exe\" /S");

    const RunResult removal = RunWine("uninstaller", {"--remove", guid}, 120);
    EXPECT_FALSE(removal.timedOut) << removal.errors;
    EXPECT_TRUE(GoneSoon(app)) << removal.output << removal.errors;
    EXPECT_FALSE(fs::exists(apps / "progprobe.report")) << ReadBytes(apps / "progprobe.report");
    // The whole entry went with the product, QuietUninstallString with it.
    EXPECT_FALSE(RegistryString(entry, "UninstallString", 32));
    EXPECT_FALSE(RegistryString(entry, "QuietUninstallString", 32));
    DeleteRegistryKey(entry, 32);
    fs::remove_all(apps, ignored);
}

}  // namespace
