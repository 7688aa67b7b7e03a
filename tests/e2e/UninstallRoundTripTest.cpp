// The uninstaller's main promise, end to end: a silent installation that uses every action,
// undone by a silent uninstallation, leaves the machine as it was, files and registry alike.
// Also: a file that a running program keeps open, a folder with a file of the user's, the
// product's running main program, the questions of an interactive uninstallation.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <iostream>
#include <sstream>
#include <thread>

#include <signal.h>

#include "../win/LanguageTestFont.h"
#include "InstallSetups.h"
#include "MachineSnapshot.h"

namespace fs = std::filesystem;
using namespace qz::e2e;
using Strings = std::vector<std::string>;

namespace {

const std::string kGuid = "{6D1E2C3B-0A1B-4C5D-8E9F-0E2E00000002}";
const std::string kProduct = "QzRoundTrip";
const std::string kEnvironmentKey = kMachineEnvironmentKey;
const std::string kSessionKey = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const std::string kEarlierKey = "HKLM\\Software\\QzRoundTripEarlier";

int EngineView() { return ProductEngine() ? 32 : 64; }

// The machine's "Path", an expandable string, which RegistryString does not read.
std::optional<std::string> MachinePath() {
    const RunResult r = RunWine("reg", {"query", kMachineEnvironmentKey, "/v", "Path", "/reg:64"});
    const size_t type = r.output.find("REG_EXPAND_SZ");
    if (r.exitStatus != 0 || type == std::string::npos) return std::nullopt;
    const size_t begin = r.output.find_first_not_of(" \t", type + 13);
    return r.output.substr(begin, r.output.find_first_of("\r\n", begin) - begin);
}


std::string Lines(const Strings& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// ---- the installation ----------------------------------------------------------------------

class UninstallRoundTrip : public SetupRunTest {
protected:
    void SetUp() override {
        SetupRunTest::SetUp();
        app_ = ToUnixPath(WineVariable(ProductEngine() ? "ProgramFiles" : "ProgramW6432")) / kProduct;
        ini_ = ToUnixPath(WineVariable("APPDATA")) / "qzroundtrip.ini";
        Forget();
    }
    void TearDown() override {
        Forget();
        SetupRunTest::TearDown();
    }
    void Forget() {
        std::error_code ignored;
        fs::remove_all(app_, ignored);
        fs::remove(ini_, ignored);
        fs::remove(ToUnixPath(WineVariable("USERPROFILE") + "\\Desktop\\" + kProduct + ".lnk"), ignored);
        fs::remove_all(ToUnixPath(WineVariable("ProgramData") + "\\Microsoft\\Windows\\Start Menu\\Programs\\" + kProduct),
                       ignored);
        fs::remove(ToUnixPath(WineVariable("windir") + "\\Fonts\\QzRoundTrip.ttf"), ignored);
        fs::remove(UserTempDir() / "QZUNINSTALLLOG.TXT", ignored);
        RemoveRunLeftovers();
        for (int view : {32, 64}) {
            DeleteRegistryKey("HKLM\\Software\\" + kProduct, view);
            DeleteRegistryKey(kEarlierKey, view);
            DeleteRegistryKey("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + kGuid, view);
            DeleteRegistryKey("HKLM\\SOFTWARE\\Classes\\.qzround", view);
            DeleteRegistryKey("HKLM\\SOFTWARE\\Classes\\qzroundfile", view);
            DeleteRegistryValue(kEnvironmentKey, "QZROUND_HOME", view);
            DeleteRegistryKey("HKCU\\Software\\" + kProduct, view);
        }
        if (path_) SetRegistryPath(*path_);
        path_.reset();
    }
    // The machine's "Path" as it was, put back with its type by reg.exe.
    static void SetRegistryPath(const std::string& value) {
        RunWine("reg", {"add", kEnvironmentKey, "/v", "Path", "/t", "REG_EXPAND_SZ", "/d", value, "/f", "/reg:64"});
    }

    // What was there before: a key with values of its own in both views, which the setup
    // writes over, and an INI file with comments.
    void PrepareEarlierData() {
        // Windows has the list of installed programs in both views; a fresh Wine prefix lacks
        // the 32-bit one, which the Add/Remove Programs entry would create around itself.
        for (const char* view : {"/reg:32", "/reg:64"})
            RunWine("reg", {"add", "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall", "/f", view});
        SetRegistryString(kEarlierKey, "Colour", "blue", 32);
        SetRegistryString(kEarlierKey, "Colour", "green", 64);
        SetRegistryString(kEarlierKey, "Mine", "kept", 64);
        fs::create_directories(ini_.parent_path());
        WriteBytes(ini_, "; the user's settings\r\n[Main]\r\nColour = blue ; favourite\r\n\r\n[Other]\r\nB=2\r\n");
        path_ = MachinePath();
        ASSERT_TRUE(path_);
    }

    // Every action: files in nested folders (the uninstaller among them), links on the desktop
    // and in a program group, registry values in both views (two over earlier data), an INI
    // edit of an existing file, an association, a variable appended to "Path" and a new one, a
    // font in the Fonts folder, a type library, and commands before and after the
    // uninstallation.
    fs::path BuildProject(const std::string& extraSetupKeys = "") {
        const std::string ini = WinPath(ini_);
        const std::string before = WinPath(dir_ / "before.txt"), after = WinPath(dir_ / "after.txt");
        TestProject project{
            BasicConfig("Uninstall=1\r\nShowAddRemove=1\r\nGUID=" + kGuid + "\r\nProgramGroup=" + kProduct + "\r\n" +
                        extraSetupKeys) +
            "[Files]\r\n0=<InstallDir>\\a.exe?files/a.exe?1?-1\r\n"
            "1=<InstallDir>\\docs\\deep\\b.txt?files/b.txt?1?-1\r\n"
            "2=<InstallDir>\\Uninstall.exe?files/Uninstall.exe?1?-1\r\n"
            "3=<FontsDir>\\QzRoundTrip.ttf?files/QzRoundTrip.ttf?1?-1\r\n"
            "4=<InstallDir>\\lib\\qztest.tlb?files/qztest.tlb?1?-1\r\n"
            "[Shortcuts]\r\n0=<Desktop>\\" + kProduct + ".lnk*?<InstallDir>\\a.exe*?*?*?*?*?0*?Normal\r\n"
            "1=<ProgramGroup>\\" + kProduct + ".lnk*?<InstallDir>\\a.exe*?*?*?*?*?0*?Normal\r\n"
            "[Extensions]\r\n0=qzround*?<InstallDir>\\a.exe*?Round trip document*?*?0\r\n"
            "[Registry]\r\n0=HKLM\\Software\\" + kProduct + "\\Reg*?Folder*?REG_SZ*?<InstallDir>*?Yes*?Yes*?Default\r\n"
            "1=HKLM\\Software\\" + kProduct + "\\Reg*?Narrow*?REG_DWORD*?7*?Yes*?Yes*?32-bit\r\n"
            "2=HKLM\\Software\\" + kProduct + "\\Reg*?Wide*?REG_BINARY*?01 02 *?Yes*?Yes*?64-bit\r\n"
            "3=HKCU\\Software\\" + kProduct + "\\Deep\\Er*?Name*?REG_EXPAND_SZ*?%TEMP%*?Yes*?Yes*?Default\r\n"
            "4=" + kEarlierKey + "*?Colour*?REG_SZ*?red*?Yes*?Yes*?32-bit\r\n"
            "5=" + kEarlierKey + "*?Colour*?REG_DWORD*?3*?Yes*?Yes*?64-bit\r\n"
            "6=" + kEarlierKey + "*?Added*?REG_SZ*?x*?Yes*?Yes*?64-bit\r\n"
            "[INI]\r\n0=" + ini + "*?Main*?Colour*?red*?Yes*?Yes\r\n"
            "1=" + ini + "*?Main*?Size*?12*?Yes*?Yes\r\n"
            "[Environments]\r\n0=Path*?<InstallDir>\\bin*?Append*?Yes\r\n"
            "1=QZROUND_HOME*?<InstallDir>*?Overwrite*?Yes\r\n"
            "[Others]\r\n0=FONT*?<FontsDir>\\QzRoundTrip.ttf*?Yes\r\n"
            "1=Type Library*?<InstallDir>\\lib\\qztest.tlb*?Yes\r\n"
            "[Commands]\r\n0=<SystemDir>\\cmd.exe*?/c echo before> " + before +
            "*?Hide*?Before Uninstallation*?Yes*?Any*?No\r\n"
            "1=<SystemDir>\\cmd.exe*?/c echo after> " + after + "*?Hide*?After Uninstallation*?Yes*?Any*?No\r\n"};
        project.files = {{"files/a.exe", "a"},
                         {"files/b.txt", "b"},
                         {"files/Uninstall.exe", ReadBytes(EngineDir() / "Uninstall.exe")},
                         {"files/QzRoundTrip.ttf", qz::testing_support::TinyFont(L"QzRoundTrip")},
                         {"files/qztest.tlb", ReadBytes(SetupExe().parent_path() / "qztest.tlb")}};
        return BuildTestSetup(project, dir_);
    }
    void Install(const fs::path& setup) {
        auto r = RunUnderDriver(setup.string(), {"/S", "/D", WinPath(app_)});
        ASSERT_EQ(r.exitCode, 0u) << r.rawOutput;
        ASSERT_TRUE(r.boxes.empty()) << r.rawOutput;
    }
    std::string Uninstaller() const { return WinPath(app_ / "Uninstall.exe"); }
    // The copy in the temporary folder goes on once the program that was started has ended,
    // and writes the log last.
    static std::string LogOfTheCopy() {
        const fs::path log = UserTempDir() / "QZUNINSTALLLOG.TXT";
        for (int i = 0; i < 100 && !fs::exists(log); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return ReadBytes(log);
    }
    static bool GoneSoon(const fs::path& path) {
        for (int i = 0; i < 100 && fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return !fs::exists(path);
    }

    fs::path app_, ini_;
    std::optional<std::string> path_;
};

// The copy of the uninstaller that did the work leaves its folder in the temporary folder until
// Windows restarts: the test restarts Wine's Windows, and nothing at all is left.
TEST_F(UninstallRoundTrip, ASilentUninstallationLeavesTheMachineAsItWas) {
    DeleteRegistryValue(kSessionKey, "PendingFileRenameOperations", 64);
    PrepareEarlierData();
    const fs::path setup = BuildProject();
    const FileSnapshot filesBefore = SnapshotFiles();
    const RegistrySnapshot registryBefore = SnapshotRegistry(dir_);

    Install(setup);
    // The installation did its work, the earlier data went into the record.
    ASSERT_EQ(RegistryString(kEarlierKey, "Colour", 32), "red");
    ASSERT_NE(ReadBytes(ini_).find("Colour=red"), std::string::npos);
    ASSERT_NE(MachinePath().value_or("").find(WinPath(app_ / "bin")), std::string::npos);
    ASSERT_TRUE(fs::exists(ToUnixPath(WineVariable("windir") + "\\Fonts\\QzRoundTrip.ttf")));
    const qz::IniDocument record = InstalledRecord(app_);
    EXPECT_EQ(RecordValues(record, "INIValuesEarlier"), Strings{"Colour = blue ; favourite"});
    EXPECT_EQ(RecordValues(record, "RegistryValuesEarlier").size(), 2u);

    auto r = RunUnderDriver(Uninstaller(), {"/S", "/L"});
    EXPECT_FALSE(r.timedOut) << r.rawOutput;
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    EXPECT_TRUE(r.boxes.empty()) << r.rawOutput;
    EXPECT_TRUE(GoneSoon(app_));
    const std::string log = LogOfTheCopy();
    EXPECT_NE(log.find("Uninstallation complete"), std::string::npos) << log;
    EXPECT_EQ(ReadBytes(dir_ / "before.txt"), "before\r\n");
    EXPECT_EQ(ReadBytes(dir_ / "after.txt"), "after\r\n");
    EXPECT_TRUE(UninstallerCopyGoesAtRestart());

    EXPECT_EQ(Lines(FileDifferences(filesBefore, SnapshotFiles())), "") << log;
    EXPECT_EQ(Lines(RegistryDifferences(registryBefore, SnapshotRegistry(dir_))), "") << log;
}

// The uninstaller started in the background, its exit status (the low 8 bits) written into
// `statusFile` when it ends.
void StartInBackground(const std::string& program, const fs::path& statusFile) {
    RunNative("/bin/sh", {"-c", "(\"${WINELOADER:-/usr/lib/wine/wine64}\" \"$0\" /S; echo $? > \"$1\") >/dev/null 2>&1 &",
                          program, statusFile.string()});
}

// Kills, as a crash or the task manager would, the processes whose command line holds `name`,
// until none is left.
int KillProcessesNamed(const std::string& name) {
    int killed = 0;
    for (int round = 0; round < 50; ++round) {
        std::istringstream pids(RunNative("/usr/bin/pgrep", {"-f", name}).output);
        int found = 0;
        for (int pid = 0; pids >> pid; ++found) killed += kill(pid, SIGKILL) == 0;
        if (found == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return killed;
}

// The uninstaller killed at many points of its work, spread by what it has done: the command
// before the uninstallation run (its copy works), the INI value put back, then each recorded
// file gone. The program that was started reports the failure (exit code 2) when its copy was
// killed before its result; a second run completes the removal, and the machine is as it was
// before the installation each time.
TEST_F(UninstallRoundTrip, KilledAtAnyPointASecondRunCompletesTheRemoval) {
    DeleteRegistryValue(kSessionKey, "PendingFileRenameOperations", 64);
    PrepareEarlierData();
    const fs::path setup = BuildProject();
    const MachineSnapshot before = SnapshotMachine(dir_);
    const std::string iniBefore = ReadBytes(ini_);
    // Beyond step 7 only the uninstaller and the record are left, which go one right after the
    // other. Each point takes ten seconds or more: a few of them.
    const std::vector<int> points = ProductEngine() ? std::vector<int>{0, 4, 7} : std::vector<int>{0, 2, 4, 7};
    int completed = 0;
    for (const int point : points) {
        SCOPED_TRACE("killed after step " + std::to_string(point));
        Install(setup);
        std::vector<fs::path> files;
        for (const std::string& file : RecordValues(InstalledRecord(app_), "Files")) files.push_back(ToUnixPath(file));
        const auto stepsDone = [&] {
            if (!fs::exists(dir_ / "before.txt")) return -1;
            int done = ReadBytes(ini_) == iniBefore;
            for (const fs::path& file : files) done += !fs::exists(file);
            return done;
        };
        const fs::path status = dir_ / "status.txt";
        fs::remove(status);
        fs::remove(dir_ / "before.txt");
        StartInBackground(Uninstaller(), status);
        std::vector<std::string> copies;
        int killed = 0, reached = -1;
        // Until the copy has ended: it goes on after the program that was started has ended.
        for (int i = 0, after = 0; i < 30000 && !killed && after < 2000; ++i) {
            if (copies.empty()) copies = UninstallerCopyFolders();
            if (!copies.empty() && (reached = stepsDone()) >= point) killed = KillProcessesNamed(copies.front());
            after += fs::exists(status);
            if (!killed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        for (int i = 0; i < 300 && !fs::exists(status); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::string exitStatus = ReadBytes(status);
        ASSERT_TRUE(killed) << "the uninstallation ended before the kill, at step " << stepsDone();
        // Killed before its result: the program that was started says so, and removes the copy.
        const bool unfinished = std::any_of(files.begin(), files.end(), [](const fs::path& file) {
            return fs::exists(file) && file.filename() != "Uninstall.exe" && file.filename() != "Uninstall.ini";
        });
        if (unfinished) {
            EXPECT_EQ(exitStatus, "2\n") << "reached step " << reached;
            EXPECT_TRUE(UninstallerCopyFolders().empty());
        }
        RemoveRunLeftovers();  // a copy killed after its result cannot remove itself

        ASSERT_TRUE(fs::exists(app_ / "Uninstall.exe")) << "reached step " << reached;
        auto again = RunUnderDriver(Uninstaller(), {"/S", "/L"});
        EXPECT_EQ(again.exitCode, 0u) << again.rawOutput << "reached step " << reached;
        EXPECT_TRUE(GoneSoon(app_));
        const std::string log = LogOfTheCopy();
        EXPECT_TRUE(UninstallerCopyGoesAtRestart());
        const std::string differences = MachineDifferences(before, SnapshotMachine(dir_));
        EXPECT_EQ(differences, "") << "reached step " << reached << "\n" << log;
        completed += differences.empty() && again.exitCode == 0;
        std::cout << "killed after step " << reached << " of " << files.size() + 1 << ", starter exit "
                  << exitStatus.substr(0, 1) << (differences.empty() ? ", completed" : ", NOT completed") << "\n";
    }
    std::cout << "killed at " << points.size() << " points, " << completed << " completed\n";
}

// The copy killed as soon as it runs, in an interactive run: the program that was started
// reports the failure in a box and its log, ends with exit code 2 instead of "removed", and
// removes the copy; the uninstaller run again removes the product.
TEST_F(UninstallRoundTrip, ACopyKilledBeforeItsResultIsAFailure) {
    PrepareEarlierData();
    Install(BuildProject());
    DriverOptions options;
    options.answers = {{"Are you sure you want to completely remove", "YES"}, {"ended before it was complete", "OK"}};
    DriverResult r;
    std::thread uninstall([&] { r = RunUnderDriver(Uninstaller(), {"/L"}, options); });
    int killed = 0;
    // Once the copy works: its command before the uninstallation has run.
    for (int i = 0; i < 30000 && !killed; ++i) {
        if (const Strings copies = UninstallerCopyFolders(); !copies.empty() && fs::exists(dir_ / "before.txt"))
            killed = KillProcessesNamed(copies.front());
        if (!killed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    uninstall.join();
    ASSERT_TRUE(killed) << r.rawOutput;
    EXPECT_EQ(r.exitCode, 2u) << r.rawOutput;
    ASSERT_EQ(r.boxes.size(), 2u) << r.rawOutput;
    EXPECT_EQ(r.boxes[1].text,
              "The uninstallation ended before it was complete.\r\nRun the uninstaller again to complete it.");
    EXPECT_EQ(r.boxes[1].icon, "error");
    EXPECT_EQ(r.boxes[1].caption, "Test App 1.0 Uninstall");
    EXPECT_NE(ReadBytes(UserTempDir() / "QZUNINSTALLLOG.TXT")
                  .find("Uninstallation failed: the copy in the temporary folder ended without its result"),
              std::string::npos);
    EXPECT_TRUE(UninstallerCopyFolders().empty());

    auto again = RunUnderDriver(Uninstaller(), {"/S"});
    EXPECT_EQ(again.exitCode, 0u) << again.rawOutput;
    EXPECT_TRUE(GoneSoon(app_));
}

// The question answered No: nothing at all changes.
TEST_F(UninstallRoundTrip, NoToTheQuestionChangesNothing) {
    PrepareEarlierData();
    Install(BuildProject());
    const FileSnapshot filesBefore = SnapshotFiles();
    const RegistrySnapshot registryBefore = SnapshotRegistry(dir_);

    DriverOptions options;
    options.answers = {{"Are you sure you want to completely remove", "NO"}};
    auto r = RunUnderDriver(Uninstaller(), {}, options);
    EXPECT_FALSE(r.timedOut) << r.rawOutput;
    EXPECT_EQ(r.exitCode, 1u) << r.rawOutput;
    ASSERT_EQ(r.boxes.size(), 1u) << r.rawOutput;
    EXPECT_FALSE(fs::exists(dir_ / "before.txt"));
    EXPECT_EQ(Lines(FileDifferences(filesBefore, SnapshotFiles())), "");
    EXPECT_EQ(Lines(RegistryDifferences(registryBefore, SnapshotRegistry(dir_))), "");
}

// A file of the user's in a folder of the installation: a silent run keeps it and its folders;
// an interactive run asks (message 7) and its Yes removes them, then reports (2), offers the
// page (3) and the restart (5), each answered No here.
TEST_F(UninstallRoundTrip, AFolderWithTheUsersFileStaysUnlessTheUserSaysYes) {
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "silent" : "interactive");
        Forget();
        PrepareEarlierData();
        Install(BuildProject("VisitUninstallPage=1\r\nUninstallURL=https://example.invalid/bye\r\nUninstallRestart=1\r\n"));
        WriteBytes(app_ / "docs" / "mine.txt", "the user's own");
        DriverOptions options;
        options.answers = {{"Are you sure you want to completely remove", "YES"},
                           {"setting files", "YES"},
                           {"successfully removed", "OK"},
                           {"visit the product uninstall web page", "NO"},
                           {"restart", "NO"}};
        auto r = RunUnderDriver(Uninstaller(), silent ? Strings{"/S", "/L"} : Strings{"/L"}, options);
        EXPECT_FALSE(r.timedOut) << r.rawOutput;
        EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
        const std::string log = LogOfTheCopy();
        Strings texts;
        for (const Box& box : r.boxes) texts.push_back(box.text);
        if (silent) {
            EXPECT_TRUE(r.boxes.empty()) << r.rawOutput;
            EXPECT_EQ(ReadBytes(app_ / "docs" / "mine.txt"), "the user's own");
            EXPECT_FALSE(fs::exists(app_ / "docs" / "deep"));
            EXPECT_FALSE(fs::exists(app_ / "a.exe"));
            EXPECT_TRUE(GoneSoon(app_ / "Uninstall.exe"));
            EXPECT_NE(log.find("Folder kept, it holds files the installation did not put there: " + WinPath(app_ / "docs")),
                      std::string::npos) << log;
        } else {
            ASSERT_EQ(r.boxes.size(), 5u) << r.rawOutput;
            EXPECT_NE(texts[0].find("Are you sure"), std::string::npos);
            EXPECT_EQ(texts[1], "Would you like to remove the Test App setting files?");
            EXPECT_NE(texts[2].find("successfully removed"), std::string::npos);
            EXPECT_NE(texts[3].find("web page"), std::string::npos);
            EXPECT_NE(texts[4].find("restart"), std::string::npos);
            for (const Box& box : r.boxes) EXPECT_EQ(box.caption, "Test App 1.0 Uninstall");
            EXPECT_TRUE(GoneSoon(app_)) << log;
        }
        // Everything else went in both runs.
        EXPECT_EQ(RegistryString(kEarlierKey, "Colour", 32), "blue");
        EXPECT_FALSE(RegistryString("HKLM\\Software\\" + kProduct + "\\Reg", "Folder", EngineView()));
    }
}

// A file that a running program keeps open: the before-uninstall command starts the
// installed program, which runs on for a few seconds. Its file is marked for deletion when
// Windows restarts, the rest goes, and the uninstallation counts as done.
TEST_F(UninstallRoundTrip, AFileInUseIsRemovedWhenWindowsRestarts) {
    DeleteRegistryValue(kSessionKey, "PendingFileRenameOperations", 64);
    TestProject project{
        BasicConfig("Uninstall=1\r\nGUID=" + kGuid + "\r\n") +
        "[Files]\r\n0=<InstallDir>\\bin\\holder.exe?files/holder.exe?1?-1\r\n"
        "1=<InstallDir>\\bin\\other.txt?files/other.txt?1?-1\r\n"
        "2=<InstallDir>\\Uninstall.exe?files/Uninstall.exe?1?-1\r\n"
        "[Commands]\r\n0=<InstallDir>\\bin\\holder.exe*?--sleep=4000*?Hide*?Before Uninstallation*?No*?Any*?No\r\n"
        "1=<SystemDir>\\cmd.exe*?/c echo before> " + WinPath(dir_ / "before.txt") +
        "*?Hide*?Before Uninstallation*?Yes*?Any*?No\r\n"};
    project.files = {{"files/holder.exe", ReadBytes(SetupExe().parent_path() / "progprobe.exe")},
                     {"files/other.txt", "other"},
                     {"files/Uninstall.exe", ReadBytes(EngineDir() / "Uninstall.exe")}};
    Install(BuildTestSetup(project, dir_));

    auto r = RunUnderDriver(Uninstaller(), {"/S", "/L"});
    EXPECT_FALSE(r.timedOut) << r.rawOutput;
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    const std::string log = LogOfTheCopy();
    const std::string holder = WinPath(app_ / "bin" / "holder.exe");
    EXPECT_NE(log.find("File in use, removed when Windows restarts: " + holder), std::string::npos) << log;
    EXPECT_NE(log.find("Uninstallation complete"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(app_ / "bin" / "other.txt"));
    EXPECT_TRUE(GoneSoon(app_ / "Uninstall.exe"));
    const RunResult marks = RunWine("reg", {"query", kSessionKey, "/v", "PendingFileRenameOperations", "/reg:64"});
    EXPECT_NE(marks.output.find(holder), std::string::npos) << marks.output;
    // The program ends and writes its report beside itself; then the test clears up.
    for (int i = 0; i < 100 && !fs::exists(app_ / "bin" / "progprobe.report"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    DeleteRegistryValue(kSessionKey, "PendingFileRenameOperations", 64);
}

// The product's main program runs: a silent run without "UninstallForce" fails and an
// interactive one asks to close it (message 4), where Cancel ends it; nothing is removed.
TEST_F(UninstallRoundTrip, TheRunningMainProgramStopsTheUninstallation) {
    TestProject project{BasicConfig("Uninstall=1\r\nGUID=" + kGuid + "\r\nMainExecutable=<InstallDir>\\main.exe\r\n") +
                        "[Files]\r\n0=<InstallDir>\\main.exe?files/main.exe?1?-1\r\n"
                        "1=<InstallDir>\\Uninstall.exe?files/Uninstall.exe?1?-1\r\n"};
    project.files = {{"files/main.exe", ReadBytes(SetupExe().parent_path() / "progprobe.exe")},
                     {"files/Uninstall.exe", ReadBytes(EngineDir() / "Uninstall.exe")}};
    Install(BuildTestSetup(project, dir_));
    // Started in the background, away from the test's output, under the run's Wine loader; it
    // shows among the machine's processes once Wine runs it.
    RunNative("/bin/sh", {"-c", "\"${WINELOADER:-/usr/lib/wine/wine64}\" \"$0\" --sleep=15000 >/dev/null 2>&1 &",
                          WinPath(app_ / "main.exe")});
    for (int i = 0; i < 50 && RunNative("/usr/bin/pgrep", {"-f", "QzRoundTrip.main\\.exe"}).exitStatus != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto silent = RunUnderDriver(Uninstaller(), {"/S"});
    EXPECT_EQ(silent.exitCode, 2u) << silent.rawOutput;
    EXPECT_TRUE(silent.boxes.empty()) << silent.rawOutput;
    DriverOptions options;
    options.answers = {{"Are you sure you want to completely remove", "YES"}, {"must be closed", "CANCEL"}};
    auto asked = RunUnderDriver(Uninstaller(), {}, options);
    EXPECT_EQ(asked.exitCode, 1u) << asked.rawOutput;
    ASSERT_EQ(asked.boxes.size(), 2u) << asked.rawOutput;
    EXPECT_EQ(asked.boxes[1].text,
              "Test App must be closed to proceed with the uninstallation.\r\n\r\nTo continue, close Test App and "
              "then click OK.\r\nTo exit the uninstallation, click Cancel.");
    EXPECT_EQ(asked.boxes[1].buttons, (Strings{"OK", "Cancel"}));
    EXPECT_TRUE(fs::exists(app_ / "Uninstall.exe"));
    EXPECT_TRUE(fs::exists(app_ / "main.exe"));
    EXPECT_TRUE(UninstallerCopyFolders().empty());
    // The program ends by itself and writes its report beside itself.
    for (int i = 0; i < 100 && !fs::exists(app_ / "progprobe.report"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

}  // namespace

// ---- two products that share places ----------------------------------------------------------

// Two products of one company: their keys under one company key, their folders appended to one
// variable, their settings in one INI file, each created by whichever came first.
class SharedPlaces : public SetupRunTest {
protected:
    static constexpr const char* kCompany = "HKCU\\Software\\QzSharedCompany";
    static constexpr const char* kVariable = "QZSHARED_PATH";

    void SetUp() override {
        SetupRunTest::SetUp();
        ini_ = ToUnixPath(WineVariable("APPDATA")) / "qzshared.ini";
        Forget();
    }
    void TearDown() override {
        Forget();
        SetupRunTest::TearDown();
    }
    void Forget() {
        std::error_code ignored;
        for (const char* product : {"A", "B"}) fs::remove_all(App(product), ignored);
        fs::remove(ini_, ignored);
        RemoveRunLeftovers();
        for (int view : {32, 64}) {
            DeleteRegistryKey(kCompany, view);
            DeleteRegistryValue(kMachineEnvironmentKey, kVariable, view);
        }
    }
    fs::path App(const std::string& product) const {
        return ToUnixPath(WineVariable(ProductEngine() ? "ProgramFiles" : "ProgramW6432")) / ("QzShared" + product);
    }
    static std::string Guid(const std::string& product) {
        return "{6D1E2C3B-0A1B-4C5D-8E9F-0E2E0000005" + std::string(product == "A" ? "A" : "B") + "}";
    }
    void Install(const std::string& product) {
        const std::string ini = WinPath(ini_);
        TestProject project{
            BasicConfig("Uninstall=1\r\nGUID=" + Guid(product)) +
            "[Files]\r\n0=<InstallDir>\\Uninstall.exe?files/Uninstall.exe?1?-1\r\n"
            "[Registry]\r\n0=" + std::string(kCompany) + "\\" + product + "*?Folder*?REG_SZ*?<InstallDir>*?Yes*?Yes*?Default\r\n"
            "[INI]\r\n0=" + ini + "*?" + product + "*?Folder*?<InstallDir>*?Yes*?Yes\r\n"
            "[Environments]\r\n0=" + kVariable + "*?<InstallDir>*?Append*?Yes\r\n"};
        project.files = {{"files/Uninstall.exe", ReadBytes(EngineDir() / "Uninstall.exe")}};
        const fs::path setup = BuildTestSetup(project, dir_ / product);
        auto r = RunUnderDriver(setup.string(), {"/S", "/D", WinPath(App(product))});
        ASSERT_EQ(r.exitCode, 0u) << r.rawOutput;
        ASSERT_TRUE(r.boxes.empty()) << r.rawOutput;
    }
    void Uninstall(const std::string& product) {
        auto r = RunUnderDriver(WinPath(App(product) / "Uninstall.exe"), {"/S"});
        EXPECT_FALSE(r.timedOut) << r.rawOutput;
        EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
        for (int i = 0; i < 100 && fs::exists(App(product)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(fs::exists(App(product)));
        EXPECT_TRUE(UninstallerCopyGoesAtRestart());
    }
    std::optional<std::string> Variable() const { return RegistryString(kMachineEnvironmentKey, kVariable, 64); }

    fs::path ini_;
};

// The first product made the company key, the variable and the INI file; uninstalled first, it
// takes out only its own key, text and values. The second did not make them: once it is
// uninstalled too, what is left of them is empty (an empty key, an empty variable, an INI file
// of empty sections), kept as things that were there before that installation are kept; without
// them the machine is as it was before both.
TEST_F(SharedPlaces, UninstallingOneProductLeavesTheOthersSettings) {
    DeleteRegistryValue(kSessionKey, "PendingFileRenameOperations", 64);
    const MachineSnapshot before = SnapshotMachine(dir_);
    Install("A");
    Install("B");
    ASSERT_EQ(Variable(), WinPath(App("A")) + ";" + WinPath(App("B")));

    Uninstall("A");
    EXPECT_FALSE(RegistryString(std::string(kCompany) + "\\A", "Folder", EngineView()));
    EXPECT_EQ(RegistryString(std::string(kCompany) + "\\B", "Folder", EngineView()), WinPath(App("B")));
    EXPECT_EQ(Variable(), WinPath(App("B")));
    const std::string ini = ReadBytes(ini_);
    EXPECT_EQ(ini.find("[A]\r\nFolder="), std::string::npos) << ini;
    EXPECT_NE(ini.find("[B]\r\nFolder=" + WinPath(App("B")) + "\r\n"), std::string::npos) << ini;

    Uninstall("B");
    EXPECT_FALSE(RegistryString(std::string(kCompany) + "\\B", "Folder", EngineView()));
    EXPECT_EQ(Variable(), "");
    EXPECT_EQ(ReadBytes(ini_), "[A]\r\n\r\n[B]\r\n");
    std::error_code ignored;
    fs::remove(ini_, ignored);
    for (int view : {32, 64}) {
        DeleteRegistryKey(kCompany, view);
        DeleteRegistryValue(kMachineEnvironmentKey, kVariable, view);
    }
    EXPECT_EQ(MachineDifferences(before, SnapshotMachine(dir_)), "");
}
