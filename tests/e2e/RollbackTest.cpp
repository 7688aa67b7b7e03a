// An installation that does not end well is undone: over a machine that holds a file, a
// registry value, an INI value and an environment variable that the setup changes, a Cancel
// early and late in the copying and during the commands after the installation, Abort at a file
// error or a damaged archive, and a record that cannot be saved each end with exit code 1 and
// leave the machine as it was before the run, files and registry alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InstallSetups.h"
#include "MachineSnapshot.h"
#include "ui/ControlIds.h"

namespace fs = std::filesystem;
using namespace qz::e2e;
using Strings = std::vector<std::string>;
namespace id = qz::control;

namespace {

const std::string kGuid = "{6D1E2C3B-0A1B-4C5D-8E9F-0E2E00000044}";
const std::string kProduct = "QzRollback";
const std::string kKey = "HKLM\\Software\\QzRollback";
const std::string kAddRemoveKey = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + kGuid;

std::string Step(const char* action, int control, const std::string& value = {}) {
    return std::string(action) + " " + std::to_string(control) + (value.empty() ? "" : "=" + value);
}

class Rollback : public SetupRunTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        SetupRunTest::SetUp();
        app_ = ToUnixPath(WineVariable(ProductEngine() ? "ProgramFiles" : "ProgramW6432")) / kProduct;
        ini_ = ToUnixPath(WineVariable("APPDATA")) / "qzrollback.ini";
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
        for (int view : {32, 64}) {
            DeleteRegistryKey(kKey, view);
            DeleteRegistryKey(kAddRemoveKey, view);
            DeleteRegistryValue(kMachineEnvironmentKey, "QZROLLBACK_LIST", view);
        }
    }

    // What the setup finds: its folder with a file it overwrites, a value it writes over (in both
    // views), an INI file whose value it changes, a variable it appends to.
    void PrepareMachine() {
        fs::create_directories(app_);
        WriteBytes(app_ / "old.txt", "the file that was there");
        for (int view : {32, 64}) SetRegistryString(kKey, "Colour", "blue", view);
        fs::create_directories(ini_.parent_path());
        WriteBytes(ini_, "; the user's\r\n[Main]\r\nColour = blue ; favourite\r\n");
        SetRegistryString(kMachineEnvironmentKey, "QZROLLBACK_LIST", "a;b", 64);
    }

    // `files` small files after the one it overwrites, then `tail` entries; every later action
    // of the kinds above, with new keys and a new variable too, and a command after the
    // installation that runs for `commandMs`.
    fs::path BuildSetup(int files, const std::vector<ComposedEntry>& tail, int commandMs = 0) {
        std::vector<ComposedEntry> entries{{"<InstallDir>\\old.txt?{size}?1?-1", FileArchive("the new file")}};
        for (int i = 0; i < files; ++i)
            entries.push_back({"<InstallDir>\\sub\\f" + std::to_string(i) + ".txt?{size}?1?-1", FileArchive("f" + std::to_string(i))});
        entries.insert(entries.end(), tail.begin(), tail.end());
        WriteBytes(dir_ / "probe.exe", ReadBytes(EngineDir() / "progprobe.exe"));
        const std::string ini = WinPath(ini_);
        std::string keys = "Uninstall=1\r\nShowAddRemove=1\r\nGUID=" + kGuid + "\r\nDialogReady=1\r\n"
                           "[Registry]\r\n0=" + kKey + "*?Colour*?REG_SZ*?red*?Yes*?Yes*?Default\r\n"
                           "1=" + kKey + "\\New\\Deep*?Made*?REG_DWORD*?7*?Yes*?No*?Default\r\n"
                           "[INI]\r\n0=" + ini + "*?Main*?Colour*?red*?Yes*?Yes\r\n"
                           "1=" + ini + "*?Main*?Size*?12*?Yes*?No\r\n"
                           "[Environments]\r\n0=QZROLLBACK_LIST*?<InstallDir>\\bin*?Append*?Yes\r\n";
        if (commandMs > 0)
            keys += "[Commands]\r\n0=" + WinPath(dir_ / "probe.exe") + "*?--sleep=" + std::to_string(commandMs) +
                    "*?Hide*?After Installation*?Yes*?Any*?No\r\n";
        return ComposeSetup(dir_ / "setup.exe", keys, entries);
    }

    fs::path app_, ini_;
};

struct Case {
    const char* name;
    int files = 0;
    std::vector<ComposedEntry> tail;
    bool wizard = false;  // else silent
    Strings steps;        // the wizard's, after "wait" and Install on the ready page
    std::vector<Answer> answers;
    int commandMs = 0;
    bool recordBlocked = false;  // a folder stands where the record goes
};

std::vector<Case> Cases() {
    qztest::ZipItem damaged{"0.dat", std::string(5000, 'x')};
    damaged.badCrc = true;
    return {
        {"Cancel early in the copying", 3000, {}, true, {Step("wait-visible", id::kProgress), Step("click", id::kCancel)}, {}},
        {"Cancel late in the copying", 3000, {}, true, {Step("wait-least", id::kProgress, "85"), Step("click", id::kCancel)}, {}},
        {"Cancel during the commands", 20, {}, true,
         {Step("wait-text", id::kTask, "Finishing setup..."), Step("click", id::kCancel)}, {}, 4000},
        {"Abort at a file error", 20, {{"<InstallDir>\\blocked.txt?{size}?1?-1", FileArchive("x")}}, false, {},
         {{"blocked.txt", "ABORT"}}, 0, false},
        {"Abort at a damaged archive", 20,
         {{"<InstallDir>\\bad.bin?{size}?1?-1", qztest::MakeZip({damaged})},
          {"<InstallDir>\\after.txt?{size}?1?-1", FileArchive("after")}},
         false, {}, {{"bad.bin", "ABORT"}}, 0, false},
        {"A record that cannot be saved", 20, {}, false, {}, {}, 0, true},
    };
}

// One test for each case, so that each stays short under emulation.
TEST_P(Rollback, LeavesTheMachineAsItWas) {
    {
        const Case c = Cases()[static_cast<size_t>(GetParam())];
        SCOPED_TRACE(c.name);
        PrepareMachine();
        // A folder in the way: of the file that fails, or of the record.
        if (c.name == std::string("Abort at a file error")) fs::create_directories(app_ / "blocked.txt");
        if (c.recordBlocked) fs::create_directories(app_ / "Uninstall.ini");
        const fs::path setup = BuildSetup(c.files, c.tail, c.commandMs);
        const MachineSnapshot before = SnapshotMachine(dir_);

        DriverOptions options;
        options.timeoutSeconds = 120;
        options.answers = c.answers;
        DriverResult r;
        if (c.wizard) {
            options.steps = {"wait", Step("click", id::kNext)};
            options.steps.insert(options.steps.end(), c.steps.begin(), c.steps.end());
            AnswerExitQuestion(options);
            r = RunUnderDriver(setup.string(), {"/D", WinPath(app_)}, options);
        } else {
            r = RunUnderDriver(setup.string(), {"/S", "/D", WinPath(app_)}, options);
        }
        ASSERT_TRUE(r.stepFailures.empty()) << r.rawOutput;
        EXPECT_FALSE(r.timedOut) << r.rawOutput;
        EXPECT_EQ(r.exitCode, 1u) << r.rawOutput;
        // A silent run shows only the file phase's own box.
        if (!c.wizard) {
            EXPECT_EQ(r.boxes.size(), c.answers.size()) << r.rawOutput;
        }
        EXPECT_EQ(MachineDifferences(before, SnapshotMachine(dir_)), "");
        EXPECT_TRUE(SetupTempDirs().empty());
    }
}

const char* const kCaseNames[] = {"CancelEarlyInTheCopying", "CancelLateInTheCopying", "CancelDuringTheCommands",
                                  "AbortAtAFileError", "AbortAtADamagedArchive", "ARecordThatCannotBeSaved"};
INSTANTIATE_TEST_SUITE_P(EndingEarly, Rollback, ::testing::Range(0, 6),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kCaseNames[info.param]); });

}  // namespace
