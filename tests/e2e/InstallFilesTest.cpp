// Silent installations of the payload's files under Wine: folders and record, offsets,
// overwrite modes, malformed and damaged entries, file times, the demo product.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <random>

#include "InstallSetups.h"
#include "builder/Project.h"
#include "builder/Uninstaller.h"

namespace fs = std::filesystem;
using namespace qz::e2e;
using Strings = std::vector<std::string>;

namespace {

// Runs real setups and compares what they leave on disk, in the uninstall record, in the log and
// on screen with what each entry asks for. Well-formed projects go through BuildTestSetup;
// ComposeSetup takes the entry lines and archives as given, which lets a test pass malformed lines
// and damaged data. Install then runs the setup into app_, and the tests read the results from
// there. LoggedErrors takes no argument and reads the saved log, so it has to follow the Install
// call it is meant for, before another run.
class InstallFiles : public AppRunTest {
protected:

    // Installs silently into app_, with the log; the run must end (and clean up after itself).
    DriverResult Install(const fs::path& setup, const DriverOptions& options = {}) {
        // /L makes the run write the log that LoggedErrors reads; /D sets the folder, so
        // <InstallDir> in the entries is app_.
        auto r = RunUnderDriver(setup.string(), {"/S", "/L", "/D", WinPath(app_)}, options);
        EXPECT_FALSE(r.timedOut) << r.rawOutput;
        EXPECT_TRUE(SetupTempDirs().empty());
        return r;
    }
    // What the run logged after the five opening lines.
    static Strings LoggedErrors() {
        Strings lines = SavedLogLines();
        EXPECT_GE(lines.size(), 5u);
        // EXPECT_GE does not stop the function, so a short log is returned whole; begin() + 5
        // would otherwise point past its end.
        return lines.size() < 5 ? lines : Strings(lines.begin() + 5, lines.end());
    }

};

// The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes on each
// run and a failure can be repeated. Random content hardly compresses, which keeps the archive
// about as large as the file.
std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// Covers a small text, a file of 300000 bytes that does not shrink, and an empty file, which must
// still be created and recorded. The uninstaller and the record itself are listed after the
// payload.
TEST_F(InstallFiles, ThreeFilesIntoANewFolderAreRecorded) {
    TestProject project{
        BasicConfig("Uninstall=1\r\n") +
        "[Files]\r\n0=<InstallDir>\\a.txt?files/a.txt?1?-1\r\n"
        "1=<InstallDir>\\b.bin?files/b.bin?1?-1\r\n2=<InstallDir>\\empty.txt?files/empty.txt?1?-1\r\n"};
    project.files = {
        {"files/a.txt", "alpha\r\n"}, {"files/b.bin", RandomBytes(300000, 1)}, {"files/empty.txt", ""}};
    auto r = Install(BuildTestSetup(project, dir_));
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    EXPECT_TRUE(r.boxes.empty()) << r.rawOutput;
    for (const auto& [source, bytes] : project.files)
        EXPECT_EQ(ReadBytes(app_ / fs::path(source).filename()), bytes) << source;
    const auto record = InstalledRecord(app_);
    EXPECT_EQ(RecordValues(record, "Files"),
              (Strings{In("a.txt"), In("b.bin"), In("empty.txt"), In("Uninstall.exe"), In("Uninstall.ini")}));
    EXPECT_EQ(RecordValues(record, "Folders"), Strings{WinPath(app_)});
    // Nothing but the files: no partial or working copies beside them.
    size_t count = 0;
    // Adds 1 for a regular file and 0 for anything else: three payload files, Uninstall.exe and
    // Uninstall.ini make 5.
    for (const auto& entry : fs::directory_iterator(app_)) count += entry.is_regular_file();
    EXPECT_EQ(count, 5u);
}

// The fourth field decides whether an entry is recorded. The first entry has 0, so a.txt is left
// out together with the folders made for it: app_, keep and keep\deep. b.txt is recorded, but its
// folder keep already exists by then and is not claimed afterwards. Only "new", made for c.txt, is
// listed. The flag of c.txt is " -1": a leading blank does not turn recording off.
TEST_F(InstallFiles, UninstallFlagZeroRecordsNeitherFileNorFolders) {
    TestProject project{
        BasicConfig("Uninstall=1\r\n") +
        "[Files]\r\n0=<InstallDir>\\keep\\deep\\a.txt?files/a.txt?1?0\r\n"
        "1=<InstallDir>\\keep\\b.txt?files/b.txt?1?-1\r\n2=<InstallDir>\\new\\c.txt?files/c.txt?1? -1\r\n"};
    project.files = {{"files/a.txt", "a"}, {"files/b.txt", "b"}, {"files/c.txt", "c"}};
    auto r = Install(BuildTestSetup(project, dir_));
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    EXPECT_EQ(ReadBytes(app_ / "keep/deep/a.txt"), "a");
    const auto record = InstalledRecord(app_);
    EXPECT_EQ(RecordValues(record, "Files"),
              (Strings{In("keep\\b.txt"), In("new\\c.txt"), In("Uninstall.exe"), In("Uninstall.ini")}));
    EXPECT_EQ(RecordValues(record, "Folders"), Strings{In("new")});
}

// The third field is the overwrite mode. Each case puts an old file in place, installs over it and
// expects either the new bytes and a line in the record, or the old bytes and no line. A file that
// was kept belongs to whoever put it there, so the uninstaller must not learn of it.
TEST_F(InstallFiles, SilentOverwriteModes) {
    const fs::path verlow = EngineDir() / "verlow.dll", verhigh = EngineDir() / "verhigh.dll";
    struct Case {
        std::string name, mode;
        bool replaced;
    };
    const Case cases[] = {
        {"ask.txt", "0", true},        // silent: treated as "always"
        {"always.txt", "1", true},
        {"never.txt", "3", false},
        {"x.txt", "x", true},          // not a number: "always"
        {"other.txt", "7", true},      // no deletion first; the move meets the file and replaces it
        {"older.txt", "2", true},      // no versions: the installed file is older than the archive's
        {"sametime.txt", "2", false},  // same time (two-second steps): kept
        {"newer.dll", "2", true},      // version 1.10 over 1.2.3.4
        {"older.dll", "2", false},     // version 1.2.3.4 over 1.10: kept
    };
    TestProject project{BasicConfig("Uninstall=1\r\n") + "[Files]\r\n"};
    int key = 0;
    for (const Case& c : cases) {
        // Numbers the entries from 0 in the order of the cases; the expected record below relies
        // on the same order.
        project.config += std::to_string(key++) + "=<InstallDir>\\" + c.name + "?files/" + c.name + "?" +
                       c.mode + "?-1\r\n";
        project.files["files/" + c.name] = c.name == "newer.dll"   ? ReadBytes(verhigh)
                                        : c.name == "older.dll" ? ReadBytes(verlow)
                                                                : "new " + c.name;
    }
    const fs::path setup = BuildTestSetup(project, dir_);
    // Read after BuildTestSetup, which writes the project's files; their times are what the
    // archive carries. Taking the time from the source makes "same time" independent of when the
    // test runs.
    const auto sourceTime = fs::last_write_time(dir_ / "project/files/sametime.txt");
    std::map<std::string, std::string> old;
    fs::create_directories(app_);
    for (const Case& c : cases) {
        old[c.name] = c.name == "newer.dll"   ? ReadBytes(verlow)
                      : c.name == "older.dll" ? ReadBytes(verhigh)
                                              : "old " + c.name;
        WriteBytes(app_ / c.name, old[c.name]);
    }
    // These must follow the loop above, since writing a file sets its time to now. A whole day is
    // far beyond the two-second steps of archive times.
    fs::last_write_time(app_ / "older.txt", sourceTime - std::chrono::hours(24));
    fs::last_write_time(app_ / "sametime.txt", sourceTime);

    auto r = Install(setup);
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    EXPECT_TRUE(r.boxes.empty()) << r.rawOutput;
    Strings recorded;
    for (const Case& c : cases) {
        const std::string& expected = c.replaced ? project.files["files/" + c.name] : old[c.name];
        // Compared with == inside EXPECT_TRUE so that a failure prints the case's name and not the
        // bytes of a DLL.
        EXPECT_TRUE(ReadBytes(app_ / c.name) == expected)
            << c.name << (c.replaced ? " not replaced" : " replaced");
        if (c.replaced) recorded.push_back(In(c.name));
    }
    recorded.push_back(In("Uninstall.exe"));
    recorded.push_back(In("Uninstall.ini"));
    EXPECT_EQ(RecordValues(InstalledRecord(app_), "Files"), recorded);
}

// Entry 1 is empty and has no archive, so the archive of b.txt follows that of a.txt directly.
// Were the empty entry to move the read position, or to end the list, b.txt would come out wrong
// or be absent.
TEST_F(InstallFiles, EmptyEntryKeepsTheArchiveOffset) {
    TestProject project{BasicConfig() +
                     "[Files]\r\n0=<InstallDir>\\a.txt?files/a.txt?1?-1\r\n1=\r\n"
                     "2=<InstallDir>\\b.txt?files/b.txt?1?-1\r\n"};
    project.files = {{"files/a.txt", "first file"}, {"files/b.txt", "second file"}};
    auto r = Install(BuildTestSetup(project, dir_));
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    EXPECT_EQ(ReadBytes(app_ / "a.txt"), "first file");
    EXPECT_EQ(ReadBytes(app_ / "b.txt"), "second file");
}

// The two bad entries have three and five fields. The run stops there without a box and with exit
// code 0, but it does not roll back: a.txt from before the bad entry stays, c.txt after it is not
// reached, and no record is written.
TEST_F(InstallFiles, EntryWithoutFourFieldsEndsTheInstallationQuietly) {
    for (const std::string bad : {"<InstallDir>\\b.txt?{size}?1", "<InstallDir>\\b.txt?{size}?1?-1?x"}) {
        SCOPED_TRACE(bad);
        // Without a fresh folder, a.txt left by the first round would satisfy the check in the
        // second.
        fs::remove_all(app_);
        const fs::path setup = ComposeSetup(dir_ / "setup.exe", "Uninstall=1\r\n",
                                            {{"<InstallDir>\\a.txt?{size}?1?-1", FileArchive("a")},
                                             {bad, FileArchive("b")},
                                             {"<InstallDir>\\c.txt?{size}?1?-1", FileArchive("c")}});
        auto r = Install(setup);
        EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
        EXPECT_TRUE(r.boxes.empty()) << r.rawOutput;
        EXPECT_EQ(ReadBytes(app_ / "a.txt"), "a");
        EXPECT_FALSE(fs::exists(app_ / "b.txt"));
        EXPECT_FALSE(fs::exists(app_ / "c.txt"));
        EXPECT_FALSE(fs::exists(app_ / "Uninstall.ini"));
    }
}

// "12a" is not a number, so the place of the next archive is unknown. Unlike a wrong number of
// fields, which keeps the earlier files and exits with 0, this exits with 1 and removes them.
TEST_F(InstallFiles, UnreadableSizeIsACorruptSetup) {
    const fs::path setup = ComposeSetup(dir_ / "setup.exe", "Uninstall=1\r\n",
                                        {{"<InstallDir>\\a.txt? {size} ?1?-1", FileArchive("a")},
                                         {"<InstallDir>\\b.txt?12a?1?-1", FileArchive("b")},
                                         {"<InstallDir>\\c.txt?{size}?1?-1", FileArchive("c")}});
    auto r = Install(setup);
    EXPECT_EQ(r.exitCode, 1u) << r.rawOutput;
    EXPECT_TRUE(r.boxes.empty()) << r.rawOutput;  // silent: no box
    EXPECT_FALSE(fs::exists(app_ / "a.txt"));     // what was installed is taken back
    EXPECT_FALSE(fs::exists(app_ / "c.txt"));
    EXPECT_FALSE(fs::exists(app_ / "Uninstall.ini"));
}

// Tests an archive that ends exactly on a block boundary, where a copy loop could read one block
// too many or too few. The second entry shows that reading goes on at the right place after it.
TEST_F(InstallFiles, ArchiveOfExactlyFourBlocks) {
    // A stored entry "0.dat" costs 108 bytes of headers: 3988 bytes make a 4096-byte archive.
    const std::string content = RandomBytes(3988, 2);
    const std::string archive = qztest::MakeZip({{"0.dat", content, false}});
    // Guards the premise: if the headers changed size, the test would still pass but no longer
    // reach the boundary. The 108 bytes are 30 + 5 for the local header and name, 46 + 5 for the
    // central one, and 22 for the end record.
    ASSERT_EQ(archive.size(), 4096u);
    const fs::path setup = ComposeSetup(dir_ / "setup.exe", "",
                                        {{"<InstallDir>\\four.bin?{size}?1?-1", archive},
                                         {"<InstallDir>\\next.txt?{size}?1?-1", FileArchive("next")}});
    auto r = Install(setup);
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    EXPECT_EQ(ReadBytes(app_ / "four.bin"), content);
    EXPECT_EQ(ReadBytes(app_ / "next.txt"), "next");
}

// The archive is well formed but its checksum is wrong, so the fault shows only once the content
// has been unpacked. It is reported with the same box as a file that cannot be written, and the
// three answers lead to three outcomes.
TEST_F(InstallFiles, DamagedArchiveIsAFailedCopy) {
    qztest::ZipItem damaged{"0.dat", RandomBytes(5000, 3)};
    damaged.badCrc = true;
    const std::vector<ComposedEntry> entries{
        {"<InstallDir>\\bad.bin?{size}?1?-1", qztest::MakeZip({damaged})},
        {"<InstallDir>\\good.txt?{size}?1?-1", FileArchive("good")}};
    const std::string text = "Error creating file:\r\n" + In("bad.bin") + "\r\n\r\nAccess is denied.";
    struct Case {
        std::vector<Answer> answers;
        size_t boxes;
        uint32_t exitCode;
    };
    // Retry meets the same damage and brings up a second box, which is then ignored: two boxes,
    // exit code 0. Ignore alone needs one box. Abort ends the run with exit code 1.
    const Case cases[] = {
        {{{"bad.bin", "IGNORE"}}, 1, 0},
        {{{"bad.bin", "RETRY", true}, {"bad.bin", "IGNORE"}}, 2, 0},
        {{{"bad.bin", "ABORT"}}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers[0].button);
        fs::remove_all(app_);
        DriverOptions options;
        options.answers = c.answers;
        auto r = Install(ComposeSetup(dir_ / "setup.exe", "Uninstall=1\r\n", entries), options);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.rawOutput;
        ASSERT_EQ(r.boxes.size(), c.boxes) << r.rawOutput;  // shown even in silent mode
        for (const Box& box : r.boxes) {
            EXPECT_EQ(box.caption, "Setup");
            EXPECT_EQ(box.text, text);
            EXPECT_EQ(box.buttons, (Strings{"Abort", "Retry", "Ignore"}));
            EXPECT_EQ(box.icon, "error");
            EXPECT_EQ(box.defaultButton, "Retry");
        }
        const bool aborted = c.exitCode == 1;
        // Parentheses, not braces: this makes c.boxes copies of the line, one for each failed
        // attempt. Retry followed by Ignore therefore logs it twice.
        Strings log(c.boxes, "Error file: " + In("bad.bin"));
        if (aborted) log = WithRollbackLines(log);
        EXPECT_EQ(LoggedErrors(), log);
        EXPECT_FALSE(fs::exists(app_ / "bad.bin"));  // nothing of it is put in place
        EXPECT_EQ(fs::exists(app_ / "good.txt"), !aborted);
        // After Abort no files may be listed. After Ignore the damaged file is missing from the
        // list while good.txt is in it, so the uninstaller will not look for something that was
        // never installed.
        EXPECT_EQ(RecordValues(InstalledRecord(app_), "Files"),
                  aborted ? Strings{} : (Strings{In("good.txt"), In("Uninstall.ini")}));
    }
}

// A folder that cannot be made ends the installation with code 1; silent, it is only logged.
TEST_F(InstallFiles, FolderThatCannotBeCreatedEndsTheInstallation) {
    fs::create_directories(app_);
    // Stays in place through both cases. It was there before the installation, so the rollback
    // must leave it alone, as the last check of the loop confirms.
    WriteBytes(app_ / "blocker", "a file where a folder should be");
    const std::string drive = MissingDrive();
    struct Case {
        std::string destination, folder;  // the entry's destination, the folder that fails
    };
    // The log names the first folder on the path that cannot be made, not the whole destination:
    // for blocker\sub\b.txt that is blocker, and for the missing drive it is the drive itself.
    const Case cases[] = {
        {"<InstallDir>\\blocker\\sub\\b.txt", In("blocker")},  // its parent is a file
        {drive + "\\qz\\b.txt", drive},                          // a drive that is not there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        // Removes just this file, because clearing app_ would take the blocker with it.
        fs::remove(app_ / "a.txt");
        const fs::path setup = ComposeSetup(dir_ / "setup.exe", "Uninstall=1\r\n",
                                            {{"<InstallDir>\\a.txt?{size}?1?-1", FileArchive("a")},
                                             {c.destination + "?{size}?1?-1", FileArchive("b")},
                                             {"<InstallDir>\\c.txt?{size}?1?-1", FileArchive("c")}});
        auto r = Install(setup);
        EXPECT_EQ(r.exitCode, 1u) << r.rawOutput;
        EXPECT_TRUE(r.boxes.empty()) << r.rawOutput;
        EXPECT_EQ(LoggedErrors(), WithRollbackLines({"Error creating folder: " + c.folder}));
        EXPECT_FALSE(fs::exists(app_ / "a.txt"));  // what was installed is taken back
        EXPECT_FALSE(fs::exists(app_ / "c.txt"));
        EXPECT_FALSE(fs::exists(app_ / "Uninstall.ini"));
        EXPECT_TRUE(fs::is_regular_file(app_ / "blocker"));
    }
}

// A setup marked 64-bit takes the native program folder, writes its Add/Remove entry into the
// 64-bit registry view and says so in its record; a 32-bit one takes the 32-bit program folder
// and view (Wow6432Node). A 64-bit setup puts <SystemDir> files into the native system folder:
// the twin has no other, and the 32-bit product switches the file-system redirection off for
// it; the product's 32-bit setup is redirected into SysWOW64, as Windows would have it.
TEST_F(InstallFiles, ProgramFolderAndRecordFollowTheSetupsBitness) {
    // The process number keeps the names in these machine-wide places apart from those of another
    // run of the test.
    const std::string name = "QzBitness" + std::to_string(getpid());
    const std::string guid = "{QZ-BITNESS-" + std::to_string(getpid()) + "}";
    const std::string uninstallKey = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + guid;
    const std::string systemDir = WineVariable("windir") + "\\system32";
    const std::string systemFile = systemDir + "\\" + name + ".txt";
    struct Case {
        std::string flag, programFiles, x64;
        int view;
    };
    const Case cases[] = {
        {"1", "C:\\Program Files", "1", 64},
        {"0", "C:\\Program Files (x86)", "0", 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("64-bit=" + c.flag);
        // Only the product's 32-bit setup has its system folder redirected; in the other
        // combinations the file lands where <SystemDir> says.
        const bool redirected = ProductEngine() && c.view == 32;
        const std::string landed = (redirected ? WineVariable("windir") + "\\syswow64" : systemDir) + "\\" + name + ".txt";
        const std::string programFile = c.programFiles + "\\" + name + "\\a.txt";
        // The files and the key lie outside the scratch folder, so they are removed by a
        // destructor, whichever way the loop body is left. Both registry views are cleared, since
        // an entry written to the wrong one is just what the test looks for.
        struct Remove {
            std::vector<fs::path> paths;
            std::string key;
            ~Remove() {
                std::error_code ignored;
                for (const auto& path : paths) fs::remove_all(path, ignored);
                for (int view : {32, 64}) DeleteRegistryKey(key, view);
            }
        } remove{{ToUnixPath(c.programFiles + "\\" + name), ToUnixPath(landed)}, uninstallKey};
        TestProject project{BasicConfig("64-bit=" + c.flag + "\r\nUninstall=1\r\nShowAddRemove=1\r\nGUID=" + guid) +
                            "[Files]\r\n" +
                            "0=<ProgramFiles>\\" + name + "\\a.txt?files/a.txt?1?-1\r\n" +
                            "1=<SystemDir>\\" + name + ".txt?files/b.txt?1?-1\r\n" +
                            "2=<InstallDir>\\c.txt?files/c.txt?1?-1\r\n"};  // the record goes there
        project.files = {{"files/a.txt", "program"}, {"files/b.txt", "system"}, {"files/c.txt", "c"}};
        auto r = Install(BuildTestSetup(project, dir_));
        EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
        EXPECT_TRUE(r.boxes.empty()) << r.rawOutput;
        EXPECT_EQ(ReadBytes(ToUnixPath(programFile)), "program");
        EXPECT_EQ(ReadBytes(ToUnixPath(landed)), "system");
        if (redirected) {
            EXPECT_FALSE(fs::exists(ToUnixPath(systemFile)));
        }
        EXPECT_EQ(RegistryString(uninstallKey, "DisplayName", c.view), "Test App");
        // 96 - view gives the other view: 96 - 64 = 32 and 96 - 32 = 64. The entry must be absent
        // there.
        EXPECT_EQ(RegistryString(uninstallKey, "DisplayName", 96 - c.view), std::nullopt);
        const auto record = InstalledRecord(app_);
        EXPECT_EQ(qz::EncodeUtf8(record.ReadString(L"General", L"x64")), c.x64);
        // The record holds the path as the setup sees it, system32, even when the file landed in
        // syswow64. A 32-bit uninstaller is redirected in the same way and so finds it.
        EXPECT_EQ(RecordValues(record, "Files"), (Strings{programFile, systemFile, In("c.txt"), In("Uninstall.exe"), In("Uninstall.ini")}));
    }
}

TEST_F(InstallFiles, InstalledFilesCarryTheTimeOfUnpacking) {
    // The archive's date format has the years since 1980 in the top bits, then four bits of month
    // and five of day: 21 << 9 | 1 << 5 | 1 = 10785.
    constexpr uint16_t k2001 = (2001 - 1980) << 9 | 1 << 5 | 1;  // 2001-01-01, the archive's date
    const fs::path setup = ComposeSetup(
        dir_ / "setup.exe", "", {{"<InstallDir>\\dated.txt?{size}?1?-1", FileArchive("dated", k2001, 0)}});
    // Measured by the file system's own clock: a file written just before the run.
    const fs::path before = dir_ / "before.txt";
    ASSERT_TRUE(qz::WriteWholeFile(before.wstring(), "x"));
    auto r = Install(setup);
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    // Equal times are allowed, as both files may be written within one tick of the clock. Had the
    // archive's date been applied, the file would be from 2001 and fail.
    EXPECT_GE(ModificationTime(app_ / "dated.txt"), ModificationTime(before));
}

// Builds the example project with the builder's own functions and checks the phases together:
// files, shortcuts, INI values, registry, environment and the command run at the end. The lists
// below follow the example's configuration, so a change there has to be matched here.
TEST_F(InstallFiles, DemoProductInstallsSilently) {
    const fs::path demo = fs::path(QZ_SOURCE_DIR) / "examples/demo";
    qz::build::Diagnostics diagnostics;
    auto project = qz::build::LoadProject(demo.wstring(), diagnostics);
    ASSERT_TRUE(project);
    qz::build::BuildOptions options;
    options.output = (dir_ / "demo.exe").wstring();
    options.engine = SetupExe().wstring();
    // Has to come before BuildSetup, which packs the project as it stands; the uninstaller is one
    // of the files to be packed.
    ASSERT_TRUE(qz::build::AddUninstaller(*project, qz::build::UninstallerBeside(options.engine), diagnostics));
    ASSERT_TRUE(qz::build::BuildSetup(*project, options, diagnostics));

    // Folders and keys are recorded when the run makes them, so remains of an earlier demo
    // installation would shorten the lists expected below.
    ForgetDemoPlaces();
    auto r = Install(dir_ / "demo.exe");
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    EXPECT_TRUE(r.boxes.empty()) << r.rawOutput;
    for (const char* name : {"readme.txt", "notes.txt", "docs/manual.txt", "docs/license.txt"}) {
        const fs::path installed =
            app_ / (std::string(name).starts_with("docs/") ? "Docs/" + std::string(name + 5) : name);
        EXPECT_EQ(ReadBytes(installed), ReadBytes(demo / "files" / name)) << name;
    }
    const auto record = InstalledRecord(app_);
    // The order is that of creation: payload, uninstaller and record, then the shortcuts, which
    // are made after the file phase. settings.ini is not here but under INIFiles.
    EXPECT_EQ(RecordValues(record, "Files"),
              (Strings{In("readme.txt"), In("notes.txt"), In("Docs\\manual.txt"), In("Docs\\license.txt"),
                       In("Uninstall.exe"), In("Uninstall.ini"), DemoProgramGroup() + "\\Demo Notes.lnk",
                       DemoProgramGroup() + "\\Demo Notes Manual.lnk", DemoDesktopLink()}));
    EXPECT_EQ(RecordValues(record, "INIFiles"), Strings{In("settings.ini")});
    EXPECT_EQ(RecordValues(record, "Folders"), (Strings{WinPath(app_), In("Docs"), DemoProgramGroup()}));
    EXPECT_EQ(qz::EncodeUtf8(record.ReadString(L"General", L"AppName")), "Demo Notes");
    EXPECT_EQ(qz::EncodeUtf8(record.ReadString(L"General", L"InstallDir")), WinPath(app_));
    EXPECT_EQ(qz::EncodeUtf8(record.ReadString(L"General", L"MainExecutable")), In("notes.txt"));
    // The program group of a silent run is the configured one, in the common Programs menu.
    EXPECT_EQ(qz::EncodeUtf8(record.ReadString(L"General", L"ProgramGroupDir")), DemoProgramGroup());
    // Its association, its own key, then its Add/Remove Programs entry; the company's key above
    // its own was made on the way, and goes only when empty; the second value went into a key
    // the first had made, so it is recorded by itself.
    EXPECT_EQ(RecordValues(record, "RegistryParentKeys"), Strings{"DHKEY_CURRENT_USER\\Software\\Lantern Lane"});
    EXPECT_EQ(RecordValues(record, "RegistryKeys"),
              (Strings{"3HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\.dnote", "3HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\dnotefile",
                       "DHKEY_CURRENT_USER\\Software\\Lantern Lane\\Demo Notes",
                       "DHKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                       "{043E7A2B-5A0B-4F66-A348-82D04217251B}"}));
    EXPECT_EQ(RecordValues(record, "RegistryValues"),
              Strings{"DHKEY_CURRENT_USER\\Software\\Lantern Lane\\Demo Notes*?FirstRun"});
    EXPECT_EQ(RegistryString("HKCU\\Software\\Lantern Lane\\Demo Notes", "InstallDir", 32), WinPath(app_));
    EXPECT_EQ(ReadBytes(app_ / "settings.ini"),
              "[Notes]\r\nFolder=" + WineVariable("USERPROFILE") + "\\Documents\\Demo Notes\r\n");
    EXPECT_EQ(RecordValues(record, "Environment"), Strings{"DDEMO_NOTES_HOME"});
    EXPECT_EQ(RegistryString(kMachineEnvironmentKey, "DEMO_NOTES_HOME", 64), WinPath(app_));
    // Its command after the installation wrote a note; the uninstaller is told to remove it.
    EXPECT_TRUE(ReadBytes(app_ / "installed.txt").starts_with("Demo Notes 1.0 installed on ")) << ReadBytes(app_ / "installed.txt");
    // Five fields joined by "*?". The path stands in quotes because the installation folder may
    // contain blanks, at which cmd would split it.
    EXPECT_EQ(qz::EncodeUtf8(record.ReadString(L"ExecBeforeUninstall", L"0")),
              WineVariable("windir") + "\\system32\\cmd.exe*?/c del \"" + In("installed.txt") + "\"*?HIDE*?YES*?NO");
    // The menu entries, registry keys and environment variable lie outside app_, so they need
    // removing separately.
    ForgetDemoInstallation();
}

}  // namespace
