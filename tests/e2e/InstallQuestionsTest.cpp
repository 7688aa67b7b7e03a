// The installation's questions and error boxes in an interactive run (SilentMode off), through
// the fixture "installfiles", which runs a setup's installation without the wizard: the
// overwrite question with its to-All answers, a destination in use with Retry and Ignore, a
// library in use replaced when Windows restarts, the failures that end the installation, and what
// each of them logs.
#include <gtest/gtest.h>

#include "InstallSetups.h"

namespace fs = std::filesystem;
using namespace qz::e2e;
using Strings = std::vector<std::string>;

namespace {

class InstallQuestions : public AppRunTest {
protected:
    void SetUp() override {
        AppRunTest::SetUp();
        fs::create_directories(app_);
    }

    // Files "name" -> (overwrite mode, new content) of a setup with a record.
    fs::path Setup(const std::vector<std::tuple<std::string, std::string, std::string>>& files) {
        std::vector<ComposedEntry> entries;
        for (const auto& [name, mode, bytes] : files)
            entries.push_back({"<InstallDir>\\" + name + "?{size}?" + mode + "?-1", FileArchive(bytes)});
        return ComposeSetup(dir_ / "setup.exe", "Uninstall=1\r\n", entries);
    }

    // Runs the installation interactively into app_, with the log and the fixture's options
    // `fixtureArgs` (helpers holding files open, a blocked copy).
    DriverResult Install(const fs::path& setup, const std::vector<Answer>& answers,
                         const Strings& fixtureArgs = {}) {
        Strings args = fixtureArgs;
        args.push_back("--log");
        args.push_back(WinPath(setup));
        args.push_back(WinPath(app_));
        DriverOptions options;
        options.answers = answers;
        options.defaultAnswer = "ABORT";  // an unexpected box ends the run instead of looping
        auto r = RunUnderDriver((EngineDir() / "installfiles.exe").string(), args, options);
        EXPECT_FALSE(r.timedOut) << r.rawOutput;
        EXPECT_TRUE(SetupTempDirs().empty());
        return r;
    }
    std::string Question(const std::string& name) const {
        return "File \"" + In(name) + "\" already exists.\r\n\r\nWould you like to overwrite it?";
    }
    void Existing(const Strings& names) const {
        for (const auto& name : names) WriteBytes(app_ / name, "old " + name);
    }

};

TEST_F(InstallQuestions, OverwriteIsAskedUntilYesToAll) {
    Existing({"q1.txt", "q2.txt", "q3.txt", "q4.txt", "q5.txt", "q6.txt"});
    // The installed q5 is newer than the archive: only Yes to All replaces it.
    fs::last_write_time(app_ / "q5.txt", fs::file_time_type::clock::now() + std::chrono::hours(24 * 365));
    const fs::path setup = Setup({{"q1.txt", "0", "new"},
                                  {"q2.txt", "0", "new"},
                                  {"q3.txt", "0", "new"},
                                  {"q4.txt", "0", "new"},
                                  {"q5.txt", "2", "new"},
                                  {"q6.txt", "3", "new"}});
    auto r = Install(setup, {{"q1.txt", "NO"}, {"q2.txt", "YES"}, {"q3.txt", "Yes to All"}});
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    ASSERT_EQ(r.boxes.size(), 3u) << r.rawOutput;
    const char* asked[] = {"q1.txt", "q2.txt", "q3.txt"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r.boxes[i].caption, "Setup");
        EXPECT_EQ(r.boxes[i].text, Question(asked[i]));
        EXPECT_EQ(r.boxes[i].buttons, (Strings{"Yes", "No", "No to All", "Yes to All"}));
        EXPECT_EQ(r.boxes[i].icon, "warning");
        EXPECT_EQ(r.boxes[i].defaultButton, "No");
        EXPECT_EQ(r.boxes[i].owner, std::nullopt);  // no form on screen
    }
    EXPECT_EQ(ReadBytes(app_ / "q1.txt"), "old q1.txt");
    for (const char* name : {"q2.txt", "q3.txt", "q4.txt", "q5.txt"})
        EXPECT_EQ(ReadBytes(app_ / name), "new") << name;
    EXPECT_EQ(ReadBytes(app_ / "q6.txt"), "old q6.txt");  // "never" is never overridden
    EXPECT_EQ(RecordValues(InstalledRecord(app_), "Files"),
              (Strings{In("q2.txt"), In("q3.txt"), In("q4.txt"), In("q5.txt"), In("Uninstall.ini")}));
}

TEST_F(InstallQuestions, NoToAllKeepsEveryLaterFile) {
    Existing({"r1.txt", "r2.txt", "r3.txt"});
    const fs::path setup = Setup(
        {{"r1.txt", "0", "new"}, {"r2.txt", "0", "new"}, {"r3.txt", "1", "new"}, {"r4.txt", "1", "new"}});
    auto r = Install(setup, {{"r1.txt", "No to All"}});
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    ASSERT_EQ(r.boxes.size(), 1u) << r.rawOutput;
    EXPECT_EQ(r.boxes[0].text, Question("r1.txt"));
    for (const char* name : {"r1.txt", "r2.txt", "r3.txt"})
        EXPECT_EQ(ReadBytes(app_ / name), "old " + std::string(name));
    EXPECT_EQ(ReadBytes(app_ / "r4.txt"), "new");
    EXPECT_EQ(RecordValues(InstalledRecord(app_), "Files"), (Strings{In("r4.txt"), In("Uninstall.ini")}));
}

TEST_F(InstallQuestions, DestinationInUseRetryThenIgnore) {
    Existing({"locked.txt"});
    const fs::path setup = Setup({{"locked.txt", "1", "new"}, {"after.txt", "1", "after"}});
    auto r = Install(setup, {{"locked.txt", "RETRY", true}, {"locked.txt", "IGNORE"}},
                     {"--hold", In("locked.txt")});
    EXPECT_EQ(r.exitCode, 10u) << r.rawOutput;  // ErrorsOccurred
    ASSERT_EQ(r.boxes.size(), 2u) << r.rawOutput;
    for (const Box& box : r.boxes) {
        EXPECT_EQ(box.caption, "Setup");
        EXPECT_EQ(box.text, "Error creating file:\r\n" + In("locked.txt") + "\r\n\r\nAccess is denied.");
        EXPECT_EQ(box.buttons, (Strings{"Abort", "Retry", "Ignore"}));
        EXPECT_EQ(box.icon, "error");
        EXPECT_EQ(box.defaultButton, "Retry");
        EXPECT_EQ(box.owner, std::nullopt);  // no form on screen
        EXPECT_EQ(box.pressed, &box == &r.boxes[0] ? "Retry" : "Ignore");
    }
    EXPECT_EQ(SavedLogLines(), Strings(2, "Error file: " + In("locked.txt")));
    EXPECT_EQ(ReadBytes(app_ / "locked.txt"), "old locked.txt");
    EXPECT_EQ(ReadBytes(app_ / "after.txt"), "after");
    EXPECT_EQ(RecordValues(InstalledRecord(app_), "Files"), (Strings{In("after.txt"), In("Uninstall.ini")}));
    Strings names;
    for (const auto& entry : fs::directory_iterator(app_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Strings{"Uninstall.ini", "after.txt", "locked.txt"}));  // no new copy left beside it
}

// A library that a program keeps open is never loaded (the planted one marks its loading): it is
// replaced when Windows restarts, without a box, and recorded with the new file waiting beside
// it; the restart puts the new library in place.
TEST_F(InstallQuestions, LibraryInUseIsReplacedWhenWindowsRestarts) {
    const std::string sessionKey = "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager";
    DeleteRegistryValue(sessionKey, "PendingFileRenameOperations", 64);
    fs::copy_file(EngineDir() / "planted.dll", app_ / "lib.dll");
    const std::string old = ReadBytes(app_ / "lib.dll");
    const fs::path setup = Setup({{"lib.dll", "1", "new library"}});
    auto r = Install(setup, {}, {"--hold-readable", In("lib.dll")});
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    EXPECT_TRUE(r.boxes.empty()) << r.rawOutput;
    EXPECT_FALSE(fs::exists(app_ / "lib.dll.loaded"));
    EXPECT_EQ(ReadBytes(app_ / "lib.dll"), old);
    EXPECT_EQ(SavedLogLines(), Strings{"File in use, replaced when Windows restarts: " + In("lib.dll")});
    // The new library waits beside the old one, under a fresh name, recorded with it.
    std::string staged;
    for (const auto& entry : fs::directory_iterator(app_)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("lib.dll.") && name.ends_with(".qztmp")) staged = name;
    }
    ASSERT_FALSE(staged.empty());
    EXPECT_EQ(ReadBytes(app_ / staged), "new library");
    EXPECT_EQ(RecordValues(InstalledRecord(app_), "Files"), (Strings{In(staged), In("lib.dll"), In("Uninstall.ini")}));

    const RunResult restart = RunWine("wineboot", {"-r"});
    EXPECT_EQ(restart.exitStatus, 0) << restart.errors;
    EXPECT_EQ(ReadBytes(app_ / "lib.dll"), "new library");
    EXPECT_FALSE(fs::exists(app_ / staged));
    EXPECT_FALSE(fs::exists(app_ / "lib.dll.loaded"));
    DeleteRegistryValue(sessionKey, "PendingFileRenameOperations", 64);
}

TEST_F(InstallQuestions, AbortEndsTheRunWithCodeOne) {
    Existing({"locked.txt"});
    const fs::path setup = Setup({{"locked.txt", "1", "new"}, {"after.txt", "1", "after"}});
    auto r = Install(setup, {{"locked.txt", "ABORT"}}, {"--hold", In("locked.txt")});
    EXPECT_EQ(r.exitCode, 1u) << r.rawOutput;
    ASSERT_EQ(r.boxes.size(), 1u) << r.rawOutput;
    EXPECT_FALSE(fs::exists(app_ / "after.txt"));
    EXPECT_FALSE(fs::exists(app_ / "Uninstall.ini"));
    EXPECT_EQ(ReadBytes(app_ / "locked.txt"), "old locked.txt");
}

// The copy of an archive in the temporary folder (kept for the newer-file test) cannot be
// written: the box names the copy, and Retry tries it again.
TEST_F(InstallQuestions, CopyThatCannotBeWrittenAsksAbortRetryIgnore) {
    Existing({"older.txt"});
    fs::last_write_time(app_ / "older.txt", fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 10));
    const fs::path setup = Setup({{"older.txt", "2", "new"}, {"after.txt", "1", "after"}});
    auto r = Install(setup, {{"qzfile.dat", "RETRY", true}, {"qzfile.dat", "IGNORE"}}, {"--block-copy"});
    EXPECT_EQ(r.exitCode, 10u) << r.rawOutput;  // ErrorsOccurred
    const Strings log = SavedLogLines();
    ASSERT_EQ(log.size(), 2u);
    const std::string prefix = "Error file: " + Wine().userTemp + "\\QZTMP";
    ASSERT_TRUE(log[0].starts_with(prefix) && log[0].ends_with("\\qzfile.dat")) << log[0];
    EXPECT_EQ(log[1], log[0]);
    const std::string copy = log[0].substr(std::string("Error file: ").size());
    ASSERT_EQ(r.boxes.size(), 2u) << r.rawOutput;
    for (const Box& box : r.boxes) {
        EXPECT_EQ(box.caption, "Setup");
        EXPECT_EQ(box.text, "Error creating file:\r\n" + copy + "\r\n\r\nAccess is denied.");
        EXPECT_EQ(box.buttons, (Strings{"Abort", "Retry", "Ignore"}));
        EXPECT_EQ(box.icon, "error");
        EXPECT_EQ(box.defaultButton, "Retry");
    }
    EXPECT_EQ(ReadBytes(app_ / "older.txt"), "old older.txt");
    EXPECT_EQ(ReadBytes(app_ / "after.txt"), "after");
    EXPECT_EQ(RecordValues(InstalledRecord(app_), "Files"), (Strings{In("after.txt"), In("Uninstall.ini")}));
}

// Failures that end the installation with code 1, rolled back, with no record: a folder that
// cannot be made (the message of the language file, then the end), and an entry whose size is no
// number (a fixed message in the system's error box, with its caption).
TEST_F(InstallQuestions, FailuresThatEndTheInstallation) {
    WriteBytes(app_ / "blocker", "a file where a folder should be");
    const std::string folderText = "Error creating directory:\r\n" + In("blocker") +
                                   "\r\n\r\nAccess is denied.\r\n\r\nInstallation cannot continue. Log on as "
                                   "administrator or contact your system administrator.";
    struct Case {
        const char* name;
        std::string entry;
        std::string caption, text;
        Strings log;
    };
    const Case cases[] = {
        {"folder", "<InstallDir>\\blocker\\sub\\b.txt?{size}?1?-1", "Setup", folderText,
         {"Error creating folder: " + In("blocker")}},
        {"size", "<InstallDir>\\b.txt?12a?1?-1", "Error", "The setup file is corrupted.", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(app_ / "a.txt");
        const fs::path setup = ComposeSetup(dir_ / "setup.exe", "Uninstall=1\r\n",
                                            {{"<InstallDir>\\a.txt?{size}?1?-1", FileArchive("a")},
                                             {c.entry, FileArchive("b")},
                                             {"<InstallDir>\\c.txt?{size}?1?-1", FileArchive("c")}});
        auto r = Install(setup, {});
        EXPECT_EQ(r.exitCode, 1u) << r.rawOutput;
        ASSERT_EQ(r.boxes.size(), 1u) << r.rawOutput;
        EXPECT_EQ(r.boxes[0].caption, c.caption);
        EXPECT_EQ(r.boxes[0].text, c.text);
        EXPECT_EQ(r.boxes[0].buttons, Strings{"OK"});
        EXPECT_EQ(r.boxes[0].icon, "error");
        EXPECT_EQ(r.boxes[0].owner, std::nullopt);
        EXPECT_EQ(SavedLogLines(), WithRollbackLines(c.log));
        EXPECT_FALSE(fs::exists(app_ / "a.txt"));
        EXPECT_FALSE(fs::exists(app_ / "c.txt"));
        EXPECT_FALSE(fs::exists(app_ / "Uninstall.ini"));
    }
}

}  // namespace
