// The harness and qzdriver, checked against boxdemo.exe (tests/driver/boxdemo.cpp).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "WineHarness.h"

namespace qz::e2e {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Pressed(const DriverResult& r) {
    std::vector<std::string> out;
    for (const Box& b : r.boxes) out.push_back(b.pressed);
    return out;
}

TEST(DriverOutput, ParsesEscapesBoxesWindowsAndExitCode) {
    DriverResult r = ParseDriverOutput(
        "BOX\tCap\\ttion\tline\\none \\\\ C:\\\\x\terror\tRetry\tTForm1\tSetup \\t1\tRetry\tAbort\tRetry\tIgnore\n"
        "BOX\tEmpty\t\tnone\t\t\t\t\n"
        "WINDOW\t42\tMain\tTMainForm\n"
        "WINDOW\t43\tOther\tTOther\n"
        "CLOSE\t43\tOther (renamed)\tTOther\n"
        "TIMEOUT\t1.5\n"
        "EXIT\t4294967295\n");
    ASSERT_EQ(r.boxes.size(), 2u);
    EXPECT_EQ(r.boxes[0].caption, "Cap\ttion");
    EXPECT_EQ(r.boxes[0].text, "line\none \\ C:\\x");
    EXPECT_EQ(r.boxes[0].pressed, "Retry");
    EXPECT_EQ(r.boxes[0].buttons, (std::vector<std::string>{"Abort", "Retry", "Ignore"}));
    EXPECT_EQ(r.boxes[0].icon, "error");
    EXPECT_EQ(r.boxes[0].defaultButton, "Retry");
    EXPECT_EQ(r.boxes[0].owner, (BoxOwner{"TForm1", "Setup \t1"}));
    EXPECT_EQ(r.boxes[1].text, "");
    EXPECT_EQ(r.boxes[1].icon, "none");
    EXPECT_EQ(r.boxes[1].defaultButton, "");
    EXPECT_EQ(r.boxes[1].owner, std::nullopt);
    EXPECT_TRUE(r.boxes[1].buttons.empty());
    ASSERT_EQ(r.windows.size(), 2u);
    EXPECT_EQ(r.windows[0].className, "TMainForm");
    EXPECT_FALSE(r.windows[0].closed);
    EXPECT_TRUE(r.windows[1].closed);
    EXPECT_EQ(r.windows[1].caption, "Other (renamed)");
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.exitCode, 4294967295u);
    EXPECT_EQ(r.error, "");

    EXPECT_NE(ParseDriverOutput("BOX\ta\tb\tnone\tOK\t\t\tOK\tOK\n").error, "");  // the driver died
    EXPECT_EQ(ParseDriverOutput("ERROR\tusage: no program given\n").error,
              "usage: no program given");
}

TEST(WinePaths, ConvertBothWays) {
    const fs::path driveC = Wine().prefix / "drive_c";
    EXPECT_EQ(ToWinePath("/tmp/a b/c.txt"), "Z:\\tmp\\a b\\c.txt");
    EXPECT_EQ(ToWinePath("/"), "Z:\\");
    EXPECT_EQ(ToWinePath(driveC / "users" / "x"), "C:\\users\\x");
    EXPECT_EQ(ToUnixPath("Z:\\tmp\\a b\\c.txt"), fs::path("/tmp/a b/c.txt"));
    EXPECT_EQ(ToUnixPath("c:/windows/../users"), fs::canonical(driveC / "users"));
    // Windows names are matched without regard to case where the exact name does not exist.
    EXPECT_EQ(ToUnixPath("C:\\WINDOWS\\System32\\NotThere"),
              fs::canonical(driveC / "windows" / "system32") / "NotThere");
}

TEST(WinePrefix, UserTempDirIsTheTempFolderInsideThePrefix) {
    fs::path temp = UserTempDir();
    EXPECT_TRUE(fs::is_directory(temp)) << temp;
    EXPECT_EQ(ToUnixPath(WineVariable("TEMP")), temp);
    EXPECT_EQ(fs::canonical(temp).string().rfind(fs::canonical(Wine().prefix).string(), 0), 0u)
        << temp;
    EXPECT_EQ(WineVariable("QZ_NOT_DEFINED_ANYWHERE"), "");
}

TEST(WinePrefix, WindowsVersionIsSetForAScopeAndRestored) {
    auto ver = [] { return RunWine("cmd.exe", {"/c", "ver"}).output; };
    const std::optional<std::string> before = WindowsVersionSetting();
    {
        ScopedWindowsVersion outer("winxp64");
        {
            ScopedWindowsVersion inner("win10");
            EXPECT_NE(ver().find(" 10.0."), std::string::npos);
        }
        EXPECT_NE(ver().find(" 5.2."), std::string::npos);
    }
    EXPECT_EQ(WindowsVersionSetting(), before);
}

TEST(RunWine, ReportsOutputAndLow8BitsOfTheExitCode) {
    RunResult echo = RunWine("cmd.exe", {"/c", "echo", "hello"});
    EXPECT_EQ(echo.exitStatus, 0);
    EXPECT_EQ(echo.output, "hello\r\n");
    EXPECT_EQ(RunWine("cmd.exe", {"/c", "exit", "259"}).exitStatus, 3);
}

struct BoxCase {
    const char* name;
    std::vector<Answer> answers;
    std::string defaultAnswer;
    std::vector<std::string> pressed;
    uint32_t exitCode;  // 100000 + retries * 10000 + the last four answers' ids
};

TEST(Driver, AnswersBoxesByRules) {
    const BoxCase cases[] = {
        {"retry once, then ignore",
         {{"Retry?", "RETRY", true}, {"Retry?", "IGNORE"}, {"Continue", "YES"}},
         "",
         {"OK", "Retry", "Ignore", "Yes", "Cancel", "No"},
         115627},
        {"captions; a rule whose button is missing does not apply",
         {{"Retry?", "&abort"}, {"", "No"}},
         "",
         {"OK", "Abort", "No", "Cancel", "No"},
         103727},
        {"default answer, where the box has it",
         {},
         "YES",
         {"OK", "Abort", "Yes", "Cancel", "Yes"},
         103626},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        DriverOptions options;
        options.answers = c.answers;
        options.defaultAnswer = c.defaultAnswer;
        DriverResult r = RunUnderDriver(BoxDemoExe(), {"boxes"}, options);
        ASSERT_EQ(r.error, "") << r.rawOutput << r.wineErrors;
        EXPECT_EQ(Pressed(r), c.pressed) << r.rawOutput;
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_FALSE(r.timedOut);
    }
}

// The boxes come from a program that boxdemo starts: the driver watches those too.
TEST(Driver, ReportsCaptionsTextsAndButtonsOfTheProgramAndItsChildren) {
    DriverOptions options;
    options.answers = {{"Retry?", "IGNORE"}};
    DriverResult r = RunUnderDriver(BoxDemoExe(), {"spawn", "boxes"}, options);
    ASSERT_EQ(r.boxes.size(), 5u) << r.rawOutput;
    EXPECT_EQ(r.boxes[0].caption, "Box demo \u2013 welcome");
    EXPECT_EQ(r.boxes[0].text, "Gr\u00fc\u00dfe from the demo\nSecond line\twith a tab");
    EXPECT_EQ(r.boxes[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(r.boxes[1].caption, "Setup");
    EXPECT_EQ(r.boxes[1].text, "Could not copy C:\\Demo\\file.txt.\nRetry?");
    EXPECT_EQ(r.boxes[1].buttons, (std::vector<std::string>{"Abort", "Retry", "Ignore"}));
    EXPECT_EQ(r.boxes[2].buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(r.boxes[3].buttons, (std::vector<std::string>{"OK", "Cancel"}));
    // Without a rule: Cancel where there is one, else the default button.
    EXPECT_EQ(Pressed(r), (std::vector<std::string>{"OK", "Ignore", "Yes", "Cancel", "No"}));
    EXPECT_EQ(r.exitCode, 105627u);
    EXPECT_TRUE(r.windows.empty());
}

// The icon is read from the screen, the default button from the buttons' style, the owner from
// the box: one box for each kind of icon, default buttons in other places than the first.
TEST(Driver, ReportsIconDefaultButtonAndOwnerOfEachBox) {
    struct Case {
        std::string text, icon, defaultButton;
        std::optional<BoxOwner> owner;
    };
    const Case cases[] = {
        {"warning", "warning", "OK", std::nullopt},
        {"question", "question", "Cancel", BoxOwner{"QzBoxDemoWindow", "Box demo owner"}},
        {"error", "error", "Retry", std::nullopt},
        {"information", "information", "Cancel", std::nullopt},
        {"none", "none", "Yes", std::nullopt},
        {"own icon", "unknown", "OK", std::nullopt},
    };
    DriverResult r = RunUnderDriver(BoxDemoExe(), {"looks"});
    ASSERT_EQ(r.error, "") << r.rawOutput << r.wineErrors;
    ASSERT_EQ(r.boxes.size(), std::size(cases)) << r.rawOutput;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Box& box = r.boxes[i];
        SCOPED_TRACE(c.text);
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.icon, c.icon);
        EXPECT_EQ(box.defaultButton, c.defaultButton);
        EXPECT_EQ(box.owner, c.owner);
    }
    EXPECT_EQ(r.exitCode, 0u);
}

TEST(Driver, ReportsTheFull32BitExitCode) {
    for (uint32_t code : {0u, 256u, 2147483648u, 4294967295u}) {
        DriverResult r = RunUnderDriver(BoxDemoExe(), {"exit", std::to_string(code)});
        EXPECT_EQ(r.error, "") << r.rawOutput;
        EXPECT_EQ(r.exitCode, code);
    }
}

TEST(Driver, KillsAProgramThatOutlivesTheTimeout) {
    DriverOptions options;
    options.timeoutSeconds = 0.3;
    DriverResult r = RunUnderDriver(BoxDemoExe(), {"spawn", "hang"}, options);
    EXPECT_TRUE(r.timedOut) << r.rawOutput;
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.exitCode, 258u);  // WAIT_TIMEOUT, the driver's mark
}

TEST(Driver, ClosesTheMainWindowAndAnswersItsQuestion) {
    DriverOptions options;
    options.closeWindow = true;
    options.answers = {{"Quit the demo?", "YES"}};
    DriverResult r = RunUnderDriver(BoxDemoExe(), {"window"}, options);
    ASSERT_EQ(r.windows.size(), 1u) << r.rawOutput;
    EXPECT_EQ(r.windows[0].caption, "Box demo window");
    EXPECT_EQ(r.windows[0].className, "QzBoxDemoWindow");
    EXPECT_TRUE(r.windows[0].closed);
    ASSERT_EQ(r.boxes.size(), 1u);
    EXPECT_EQ(r.boxes[0].pressed, "Yes");
    EXPECT_EQ(r.exitCode, 70000u);
}

TEST(Driver, PassesArgumentsWorkingFolderAndEnvironment) {
    const std::vector<std::string> args = {"plain",      "with space", "quote\"inside",
                                           "trailing\\", "",           "Gr\u00fc\u00dfe"};
    DriverOptions options;
    options.workdir = ScratchDir();
    DriverResult r = RunUnderDriver(
        BoxDemoExe(),
        [&] {
            std::vector<std::string> all = {"echo"};
            all.insert(all.end(), args.begin(), args.end());
            return all;
        }(),
        options);
    std::string expected = ToWinePath(options.workdir);
    for (const std::string& a : args) expected += "\n" + a;
    ASSERT_EQ(r.boxes.size(), 1u) << r.rawOutput;
    EXPECT_EQ(r.boxes[0].text, expected);

    options.env = {{"QZ_HARNESS_VALUE", "\u00e4 b"}};
    r = RunUnderDriver(BoxDemoExe(), {"env", "QZ_HARNESS_VALUE"}, options);
    ASSERT_EQ(r.boxes.size(), 1u) << r.rawOutput;
    EXPECT_EQ(r.boxes[0].text, "QZ_HARNESS_VALUE=\u00e4 b");
}

}  // namespace
}  // namespace qz::e2e
