// The engine's start-up under Wine: payload, switches, log, temporary folder, early stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "../fixtures/PlantedDlls.h"
#include "TestSetups.h"
#include "WineHarness.h"

namespace fs = std::filesystem;
using namespace qz::e2e;

namespace {

class Startup : public SetupRunTest {
protected:
    static fs::path LogFile() { return UserTempDir() / "QZSETUPLOG.TXT"; }

    fs::path Build(const std::string& setupKeys = "") {
        return BuildTestSetup({BasicConfig(setupKeys)}, dir_);
    }
    // A setup whose wizard waits on the ready page, so that closing it ends the run before
    // anything is installed: a Cancel while installing is rolled back and ends with 1.
    fs::path BuildStoppingAtReady(const std::string& setupKeys = "") { return Build("DialogReady=1\r\n" + setupKeys); }
};

std::string Corrupted(int code) {
    std::string text = "The setup file is corrupted.\r\n\r\nError code: " + std::to_string(code);
    if (code == 1) text += "\r\n\r\nPlease obtain a new copy of the file.";
    return text;
}

// Runs `setup` and expects that exit code and exactly the corrupted-setup box with `code`, or no
// box at all with "/S" (known from the start, before the setup file is read). The box comes
// before any window: an error box of its own.
void ExpectCorrupted(const fs::path& setup, uint32_t code, const std::vector<std::string>& args = {}) {
    SCOPED_TRACE(setup.filename().string() + (args.empty() ? "" : " " + args[0]));
    auto r = RunUnderDriver(setup.string(), args);
    ASSERT_FALSE(r.timedOut) << r.rawOutput;
    EXPECT_EQ(r.exitCode, code);
    if (std::find(args.begin(), args.end(), "/S") != args.end()) {
        EXPECT_TRUE(r.boxes.empty()) << r.rawOutput;
    } else {
        ASSERT_EQ(r.boxes.size(), 1u) << r.rawOutput;
        EXPECT_EQ(r.boxes[0].caption, "Error");
        EXPECT_EQ(r.boxes[0].text, Corrupted(static_cast<int>(code)));
        EXPECT_EQ(r.boxes[0].buttons, std::vector<std::string>{"OK"});
        EXPECT_EQ(r.boxes[0].icon, "error");
        EXPECT_EQ(r.boxes[0].owner, std::nullopt);
    }
    EXPECT_TRUE(r.windows.empty()) << r.rawOutput;
    EXPECT_TRUE(SetupTempDirs().empty());
}

std::string TrailerFor(long long headerSize) {
    char buf[32];  // room for any value; a size of more than ten digits makes a longer trailer
    std::snprintf(buf, sizeof buf, "ZYX%010lld", headerSize);
    return buf;
}

}  // namespace

TEST_F(Startup, SilentOrInteractiveBySwitchAndConfiguration) {
    struct Case {
        std::vector<std::string> args;
        std::string setupKeys;
        bool silent;
    };
    const Case cases[] = {
        {{"/S"}, "", true},
        {{"/s"}, "", true},
        {{"/x", "/S", "/P"}, "", true},
        {{}, "SilentInstall=1\r\n", true},
        {{}, "SilentInstall=2\r\n", true},
        {{"-S"}, "", false},
        {{"/Silent"}, "", false},
        {{}, "SilentInstall=True\r\n", false},
        {{}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setupKeys + (c.args.empty() ? "" : c.args[0]));
        fs::path setup = BuildStoppingAtReady(c.setupKeys);
        DriverOptions options;
        options.closeWindow = true;
        AnswerExitQuestion(options);
        auto r = RunUnderDriver(setup.string(), c.args, options);
        ASSERT_FALSE(r.timedOut) << r.rawOutput;
        EXPECT_EQ(r.exitCode, 0u);
        EXPECT_TRUE(OtherBoxes(r).empty()) << r.rawOutput;
        if (c.silent) {
            EXPECT_TRUE(r.windows.empty()) << r.rawOutput;
        } else {
            ASSERT_EQ(r.windows.size(), 1u) << r.rawOutput;
            EXPECT_EQ(r.windows[0].className, "TForm1");
        }
        // Both ends clean up the temporary folder, and without "/L" there is no log.
        EXPECT_TRUE(SetupTempDirs().empty());
        EXPECT_FALSE(fs::exists(LogFile()));
    }
}

TEST_F(Startup, WizardThatCannotOpenItsWindowEndsCleanly) {
    // Without a display driver in the setup's process, no window can be created: the run ends
    // with code 1 after its cleanup, leaving neither the temporary folder nor a hung process.
    fs::path setup = Build();
    DriverOptions options;
    options.timeoutSeconds = 20;
    options.env = {{"WINEDLLOVERRIDES", "mscoree,mshtml=;winex11.drv=d"}};
    auto r = RunUnderDriver(setup.string(), {"/L"}, options);
    ASSERT_FALSE(r.timedOut) << r.rawOutput;
    EXPECT_EQ(r.exitCode, 1u) << r.rawOutput;
    EXPECT_TRUE(r.windows.empty()) << r.rawOutput;
    EXPECT_TRUE(SetupTempDirs().empty());
    EXPECT_TRUE(fs::exists(LogFile()));
}

TEST_F(Startup, LogHasTheFiveOpeningLines) {
    fs::path setup = BuildStoppingAtReady();
    for (bool silent : {true, false}) {
        std::vector<std::string> args{"/L"};
        if (silent) args.push_back("/S");
        DriverOptions options;
        options.closeWindow = true;
        AnswerExitQuestion(options);
        auto r = RunUnderDriver(setup.string(), args, options);
        ASSERT_EQ(r.exitCode, 0u) << r.rawOutput;
        std::string log = ReadBytes(LogFile());
        std::vector<std::string> lines;
        for (size_t p = 0; p < log.size();) {
            size_t e = log.find("\r\n", p);
            ASSERT_NE(e, std::string::npos) << "every line ends with CR LF";
            lines.push_back(log.substr(p, e - p));
            p = e + 2;
        }
        ASSERT_EQ(lines.size(), 5u) << log;
        EXPECT_EQ(ToUnixPath(lines[0]), setup);
        EXPECT_EQ(lines[1], "Test App 1.0");
        EXPECT_NE(lines[2].find_first_of("0123456789"), std::string::npos) << lines[2];
        EXPECT_NE(lines[2].find(':'), std::string::npos) << lines[2];
        EXPECT_EQ(lines[3], "Windows 7");  // what a fresh prefix reports
        EXPECT_EQ(lines[4], "Admin");
        EXPECT_TRUE(SetupTempDirs().empty());
    }
    // The next run without "/L" deletes the old log.
    RunUnderDriver(setup.string(), {"/S"});
    EXPECT_FALSE(fs::exists(LogFile()));
}

TEST_F(Startup, SignatureAfterTheTrailerIsSkipped) {
    fs::path setup = Build();
    std::string bytes = ReadBytes(setup);
    bytes += std::string(4 << 20, '\x5A') + "ZYX00000abc00" + "ZYX0000000001";
    WriteBytes(setup, bytes);
    auto r = RunUnderDriver(setup.string(), {"/S"});
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    EXPECT_TRUE(r.boxes.empty()) << r.rawOutput;
}

TEST_F(Startup, DamagedSetupsStopWithTheirCode) {
    const std::string engine = ReadBytes(SetupExe());
    const std::string padding(engine.size() < 400000 ? 400000 - engine.size() : 0, '\0');

    // No payload at all: code 1, reported unless the command line says "/S".
    WriteBytes(dir_ / "bare.exe", engine);
    ExpectCorrupted(dir_ / "bare.exe", 1);
    ExpectCorrupted(dir_ / "bare.exe", 1, {"/S"});

    // A trailer with H = 0: the empty header copy cannot be read.
    WriteBytes(dir_ / "h0.exe", engine + padding + TrailerFor(0));
    ExpectCorrupted(dir_ / "h0.exe", 0);

    // H larger than the trailer's own offset; the full 32-bit code is the exit code.
    const long long beyond = static_cast<long long>(engine.size() + padding.size()) + 1000;
    WriteBytes(dir_ / "beyond.exe", engine + padding + TrailerFor(beyond));
    ExpectCorrupted(dir_ / "beyond.exe", static_cast<uint32_t>(beyond));

    // A damaged header archive: code H.
    fs::path setup = Build();
    std::string bytes = ReadBytes(setup);
    const long long h = std::stoll(bytes.substr(bytes.size() - 10));
    bytes[bytes.size() - 13 - h + 60] ^= 0x5A;
    WriteBytes(setup, bytes);
    ExpectCorrupted(setup, static_cast<uint32_t>(h), {"/S"});
}

TEST_F(Startup, UnreadableWizardPictureIsCodeTwo) {
    TestProject project{BasicConfig()};
    project.header["qzwizard.bmp"] = "this is no bitmap";
    ExpectCorrupted(BuildTestSetup(project, dir_), 2);
}

// Runs that were killed leave their working folders behind, and anyone may plant one: with
// every three-digit name taken (by folders, a file, a link to a folder elsewhere) the setup
// still installs, in a folder of a longer name that it removes at its end, and leaves what was
// there as it was.
TEST_F(Startup, EveryThreeDigitNameTakenStillInstalls) {
    TestProject project{BasicConfig() + "[Files]\r\n0=<InstallDir>\\a.txt?files/a.txt?1?-1\r\n"};
    project.files = {{"files/a.txt", "a"}};
    const fs::path setup = BuildTestSetup(project, dir_), elsewhere = dir_ / "elsewhere";
    fs::create_directories(elsewhere);
    for (int i = 0; i < 1000; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "QZTMP%03d", i);
        if (i == 1)
            WriteBytes(UserTempDir() / name, "a file");
        else if (i == 2)
            fs::create_directory_symlink(elsewhere, UserTempDir() / name);
        else
            fs::create_directory(UserTempDir() / name);
    }
    auto r = RunUnderDriver(setup.string(), {"/S", "/D", ToWinePath(dir_ / "app")});
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    EXPECT_TRUE(r.boxes.empty()) << r.rawOutput;
    EXPECT_EQ(ReadBytes(dir_ / "app" / "a.txt"), "a");
    EXPECT_EQ(SetupTempDirs().size(), 1000u);
    EXPECT_EQ(ReadBytes(UserTempDir() / "QZTMP001"), "a file");
    EXPECT_TRUE(fs::is_symlink(UserTempDir() / "QZTMP002"));
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_TRUE(fs::is_empty(UserTempDir() / "QZTMP000"));
}

TEST_F(Startup, PlantedDllsBesideTheSetupAreNeverLoaded) {
    const fs::path folder = dir_ / "downloads";
    fs::path setup = BuildStoppingAtReady();
    fs::create_directories(folder);
    fs::copy_file(setup, folder / "setup.exe");
    ASSERT_TRUE(qz::fixtures::PlantDlls(EngineDir() / "planted.dll", folder));
    // Make Wine prefer a DLL found on the search path over its own copy, as Windows does.
    // Not for version.dll: Wine's user32 imports it, which Windows' does not.
    const std::string overrides = "mscoree,mshtml=;wininet,uxtheme,winmm,secur32,riched20=n,b";
    for (const auto& args : {std::vector<std::string>{"/S", "/L"}, std::vector<std::string>{}}) {
        DriverOptions options;
        options.closeWindow = true;
        AnswerExitQuestion(options);
        options.workdir = folder;
        options.env = {{"WINEDLLOVERRIDES", overrides}};
        auto r = RunUnderDriver((folder / "setup.exe").string(), args, options);
        EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
        EXPECT_EQ(qz::fixtures::LoadedPlantedDlls(folder), std::vector<std::string>{});
    }
}

namespace {

// A requirement that is not met ends the run with code 5 and its message (none in a silent
// run), before any start-up command; "/N" skips the checks, and the commands then run.
TEST_F(Startup, UnmetRequirementEndsTheRunWithCodeFiveUnlessSkipped) {
    const fs::path marker = dir_ / "started.txt";
    const fs::path setup = Build("Windows 7=0\r\nWindows 8.1=0\r\nWindows XP=1\r\nWindows Vista=1\r\n[Commands]\r\n"
                                 "1=<SystemDir>\\cmd.exe*?/c echo started > " + ToWinePath(marker) +
                                 "*?Hide*?Before Installation*?Yes*?Any*?No\r\n");
    struct Case {
        std::vector<std::string> args;
        uint32_t exitCode;
        size_t boxes;
        bool started;
    } cases[] = {
        {{}, 5, 1, false},
        {{"/S"}, 5, 0, false},
        {{"/S", "/N"}, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "wizard" : c.args.back());
        fs::remove(marker);
        DriverOptions options;
        options.closeWindow = true;
        AnswerExitQuestion(options);
        auto r = RunUnderDriver(setup.string(), c.args, options);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.rawOutput;
        const auto boxes = OtherBoxes(r);
        ASSERT_EQ(boxes.size(), c.boxes) << r.rawOutput;
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0].text, "This installation requires Windows XP, Vista.\r\n\r\nInstallation cannot continue.");
            EXPECT_EQ(boxes[0].icon, "warning");
            EXPECT_EQ(boxes[0].owner, std::nullopt);
        }
        EXPECT_EQ(fs::exists(marker), c.started);
        EXPECT_TRUE(SetupTempDirs().empty());
    }
}

}  // namespace

namespace {

// A setup whose data lives in "data.zip" beside it: when the archive is missing, the user is
// told and asked for it, and the command that unpacks it gets the file the user chose.
TEST_F(Startup, MissingDataArchiveIsAskedForAndTheChosenOneUnpacked) {
    // The shell's dialogs hang or crash the emulator now and then (as its folder browser does).
    if (ProductEngine()) GTEST_SKIP() << "the open dialog under user-mode emulation";
    const fs::path chosen = dir_ / "chosen data.zip", unpacked = dir_ / "unpacked.txt";
    WriteBytes(chosen, "PK");
    const fs::path setup = Build("[Commands]\r\n1=<SystemDir>\\cmd.exe*?/c echo x \"<CurrentDir>\\data.zip\" > " +
                                 ToWinePath(unpacked) + "*?Hide*?Before Installation*?Yes*?Any*?No\r\n");
    DriverOptions options;
    options.openFile = ToWinePath(chosen);
    options.answers = {{"Source file not found", "OK"}};
    auto r = RunUnderDriver(setup.string(), {"/S"}, options);
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    EXPECT_TRUE(r.boxes.empty()) << "silent: no warning, but the question: " << r.rawOutput;
    EXPECT_EQ(r.fileDialogs.size(), 1u) << r.rawOutput;
    EXPECT_NE(ReadBytes(unpacked).find("x \"" + ToWinePath(chosen) + "\""), std::string::npos) << ReadBytes(unpacked);

    // Not answered (the driver cancels the dialog): the run ends quietly, nothing unpacked.
    fs::remove(unpacked);
    auto cancelled = RunUnderDriver(setup.string(), {}, DriverOptions{});
    EXPECT_EQ(cancelled.exitCode, 0u) << cancelled.rawOutput;
    ASSERT_GE(cancelled.boxes.size(), 1u) << cancelled.rawOutput;
    EXPECT_EQ(cancelled.boxes[0].text, "Source file not found:\r\n" + ToWinePath(dir_) + "\\data.zip\r\n\r\n"
                                       "Please specify the location of this file.");
    EXPECT_FALSE(fs::exists(unpacked));
    EXPECT_TRUE(SetupTempDirs().empty());
}

}  // namespace
