// The harness and qzdriver, checked against boxdemo.exe (tests/driver/boxdemo.cpp) and, for the
// script, formdemo.exe (tests/driver/formdemo.cpp).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "WineHarness.h"

namespace qz::e2e {
namespace {

namespace fs = std::filesystem;

// The pressed buttons in the order the boxes were reported, so that one comparison checks both the
// answers and their order.
std::vector<std::string> Pressed(const DriverResult& r) {
    std::vector<std::string> out;
    for (const Box& b : r.boxes) out.push_back(b.pressed);
    return out;
}

// The fields of a BOX line are caption, text, icon, default button, the owner's class and caption,
// the pressed button, and then the buttons of the box, as many as there are. Tabs separate fields
// and newlines end records, so inside a field they come escaped: "Cap\\ttion" in this source is a
// backslash and a t in the output, and a tab after parsing.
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
    // Owner class and caption are both empty in the second record, which means no owner rather
    // than an owner with empty names.
    EXPECT_EQ(r.boxes[1].owner, std::nullopt);
    EXPECT_TRUE(r.boxes[1].buttons.empty());
    ASSERT_EQ(r.windows.size(), 2u);
    EXPECT_EQ(r.windows[0].className, "TMainForm");
    EXPECT_FALSE(r.windows[0].closed);
    // The CLOSE line is matched to its WINDOW line by the number 43, not by the caption, and its
    // newer caption replaces the first one.
    EXPECT_TRUE(r.windows[1].closed);
    EXPECT_EQ(r.windows[1].caption, "Other (renamed)");
    EXPECT_TRUE(r.timedOut);
    // This value does not fit a signed 32-bit int, so the exit code has to be kept unsigned.
    EXPECT_EQ(r.exitCode, 4294967295u);
    EXPECT_EQ(r.error, "");

    // The record itself is complete, but output without an EXIT line counts as an error, so a
    // driver that stops halfway cannot pass for a good run.
    EXPECT_NE(ParseDriverOutput("BOX\ta\tb\tnone\tOK\t\t\tOK\tOK\n").error, "");  // the driver died
    EXPECT_EQ(ParseDriverOutput("ERROR\tusage: no program given\n").error,
              "usage: no program given");
}

// A CONTROL line holds the snap's name, id, class, text, x, y, width, height, enabled, checked,
// focused, selected and then the items. Empty checked or selected fields mean that the control has
// no such state, which differs from 0. A STEP line follows the records its step produced, so the
// FORM before "STEP 2" belongs to step 2.
TEST(DriverOutput, ParsesSnapsStepsAndBrowsers) {
    DriverResult r = ParseDriverOutput(
        "STEP\t1\twait\n"
        "FORM\tfirst\tSetup \\t1\tTForm1\t497\t360\n"
        "CONTROL\tfirst\t101\tButton\t&Next >\t414\t327\t75\t23\t1\t\t1\t\n"
        "CONTROL\tfirst\t104\tButton\t&Desktop\t10\t20\t150\t17\t0\t2\t0\t\n"
        "CONTROL\tfirst\t112\tComboBox\tDeutsch\t-5\t0\t200\t21\t1\t\t0\t1\tEnglish\tDeutsch\n"
        "CONTROL\tfirst\t121\tRichEdit50W\tline\\r\\nC:\\\\x\t0\t0\t9\t9\t1\t\t0\t\n"
        "CONTROL\tfirst\t182\tmsctls_progress32\t40\t0\t0\t9\t9\t1\t\t0\t\t0\t100\n"
        "STEP\t2\tsnap first\n"
        "BROWSER\tBrowse for Folder\tChoose\tC:\\\\Apps\tTForm1\tSetup\tOK\n"
        "BROWSER\tBrowse\t\t\t\t\t\n"
        "FORM\tfirst\tSetup\tTForm1\t497\t360\n"
        "CONTROL\tfirst\t100\tButton\t< &Back\t0\t0\t75\t23\t1\t\t0\t\n"
        "STEP\t3\tsnap first\n"
        "STEPFAIL\t4\tcontrol 114 is disabled\n"
        "EXIT\t0\n");
    EXPECT_EQ(r.error, "");
    // Three STEP lines give 3; the failed fourth step is not counted as done.
    EXPECT_EQ(r.stepsDone, 3);
    ASSERT_EQ(r.stepFailures.size(), 1u);
    EXPECT_EQ(r.stepFailures[0].step, 4);
    EXPECT_EQ(r.stepFailures[0].reason, "control 114 is disabled");

    // A name taken twice gives two snaps; FindSnap finds the later one.
    ASSERT_EQ(r.snaps.size(), 2u);
    const Snap& first = r.snaps[0];
    EXPECT_EQ(first.caption, "Setup \t1");
    EXPECT_EQ(first.className, "TForm1");
    EXPECT_EQ(first.clientWidth, 497);
    EXPECT_EQ(first.clientHeight, 360);
    ASSERT_EQ(first.controls.size(), 5u);
    // The addresses are compared, as both snaps bear the same name and only the position tells
    // them apart.
    EXPECT_EQ(FindSnap(r, "first"), &r.snaps[1]);
    // Control 101 is in the earlier snap only. FindControl looks in the latest snap of that name
    // and does not fall back to older ones.
    EXPECT_EQ(FindControl(r, "first", 101), nullptr);
    EXPECT_NE(FindControl(r, "first", 100), nullptr);
    EXPECT_EQ(FindControl(r, "none", 100), nullptr);

    const Control* next = first.Find(101);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->className, "Button");
    EXPECT_EQ(next->text, "&Next >");
    EXPECT_EQ((std::vector<int>{next->x, next->y, next->width, next->height}),
              (std::vector<int>{414, 327, 75, 23}));
    EXPECT_TRUE(next->enabled);
    EXPECT_TRUE(next->focused);
    EXPECT_EQ(next->checked, std::nullopt);
    EXPECT_EQ(next->selected, std::nullopt);
    const Control* desktop = first.Find(104);
    EXPECT_FALSE(desktop->enabled);
    // The state is a number and not a bool because a button can have a third one: 2 is
    // BST_INDETERMINATE, neither checked nor unchecked.
    EXPECT_EQ(desktop->checked, 2);
    const Control* languages = first.Find(112);
    // A control can start left of the client area, so coordinates may be negative.
    EXPECT_EQ(languages->x, -5);
    EXPECT_EQ(languages->selected, 1);
    EXPECT_EQ(languages->items, (std::vector<std::string>{"English", "Deutsch"}));
    EXPECT_EQ(first.Find(121)->text, "line\r\nC:\\x");
    // For a progress bar the text is its position and the items are the two ends of its range,
    // here 40 between 0 and 100.
    EXPECT_EQ(first.Find(182)->text, "40");
    EXPECT_EQ(first.Find(182)->items, (std::vector<std::string>{"0", "100"}));
    std::ostringstream printed;
    // GoogleTest calls PrintTo for the values in its failure messages. The unset checked state is
    // left out of the text, while the selection, which is set, is printed.
    PrintTo(*languages, &printed);
    EXPECT_EQ(printed.str(), "{id 112, ComboBox \"Deutsch\" at -5,0 200x21, selected 1, \"English\", \"Deutsch\"}");

    ASSERT_EQ(r.browsers.size(), 2u);
    EXPECT_EQ(r.browsers[0].title, "Choose");
    EXPECT_EQ(r.browsers[0].status, "C:\\Apps");
    EXPECT_EQ(r.browsers[0].owner, (BoxOwner{"TForm1", "Setup"}));
    EXPECT_EQ(r.browsers[0].pressed, "OK");
    EXPECT_EQ(r.browsers[1].owner, std::nullopt);
    EXPECT_EQ(r.browsers[1].pressed, "");
}

TEST(WinePaths, ConvertBothWays) {
    const fs::path driveC = Wine().prefix / "drive_c";
    EXPECT_EQ(ToWinePath("/tmp/a b/c.txt"), "Z:\\tmp\\a b\\c.txt");
    // The root keeps its backslash: "Z:" alone would mean the current folder of that drive.
    EXPECT_EQ(ToWinePath("/"), "Z:\\");
    // A path below drive_c gets the C: name, although Z: would reach the same file.
    EXPECT_EQ(ToWinePath(driveC / "users" / "x"), "C:\\users\\x");
    EXPECT_EQ(ToUnixPath("Z:\\tmp\\a b\\c.txt"), fs::path("/tmp/a b/c.txt"));
    // A small drive letter, forward slashes and ".." are all accepted. The expected side is made
    // canonical because folders in the prefix may be symbolic links.
    EXPECT_EQ(ToUnixPath("c:/windows/../users"), fs::canonical(driveC / "users"));
    // Windows names are matched without regard to case where the exact name does not exist.
    EXPECT_EQ(ToUnixPath("C:\\WINDOWS\\System32\\NotThere"),
              fs::canonical(driveC / "windows" / "system32") / "NotThere");
}

TEST(WinePrefix, UserTempDirIsTheTempFolderInsideThePrefix) {
    fs::path temp = UserTempDir();
    EXPECT_TRUE(fs::is_directory(temp)) << temp;
    EXPECT_EQ(ToUnixPath(WineVariable("TEMP")), temp);
    // A find at position 0 only, with the result 0, means "starts with". Both sides are made
    // canonical first, so a symbolic link that leads out of the prefix would be noticed.
    EXPECT_EQ(fs::canonical(temp).string().rfind(fs::canonical(Wine().prefix).string(), 0), 0u)
        << temp;
    // An undefined variable gives an empty string, not an error.
    EXPECT_EQ(WineVariable("QZ_NOT_DEFINED_ANYWHERE"), "");
}

TEST(WinePrefix, WindowsVersionIsSetForAScopeAndRestored) {
    auto ver = [] { return RunWine("cmd.exe", {"/c", "ver"}).output; };
    // The setting is optional: if the prefix has none, the scopes must leave it with none again,
    // not with a default written out.
    const std::optional<std::string> before = WindowsVersionSetting();
    {
        // The scopes are nested to show that each one restores what it found: the end of the inner
        // one must bring back winxp64 (version 5.2), not the setting from before the test. Only
        // the end of the outer one returns to that.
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
    // 259 is 256 + 3, so only 3 is left in the low 8 bits. Tests that need the whole code read the
    // driver's EXIT line instead.
    EXPECT_EQ(RunWine("cmd.exe", {"/c", "exit", "259"}).exitStatus, 3);
}

// The exit code cross-checks the driver's report from the program's side. In the first case one
// Retry adds 10000, and the last four answers Ignore (5), Yes (6), Cancel (2) and No (7) give
// 5627: 100000 + 10000 + 5627 = 115627.
struct BoxCase {
    const char* name;
    std::vector<Answer> answers;
    std::string defaultAnswer;
    std::vector<std::string> pressed;
    uint32_t exitCode;  // 100000 + retries * 10000 + the last four answers' ids
};

// The true in the first rule makes it good for one box, so when "Retry?" comes again the next rule
// answers it. Button names match without regard to case or "&", as "&abort" shows. A rule with an
// empty text fits any box, but only where its button exists: "No" cannot answer the box with OK
// and Cancel, which gets Cancel instead.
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
        // Options are made anew for each case, so no rules are carried over from the case before.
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
    // This has to be an ASSERT, since the lines below index the boxes without a further check.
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
    // No retry this time, so the code is 100000 + 5627 for Ignore, Yes, Cancel and No.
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
    // The order must be the one in which boxdemo shows its boxes, as the loop pairs them by index.
    // Only the question box has an owner, and an icon that is none of the standard ones is
    // reported as "unknown", which differs from "none".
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
    // 256 would be 0 if only the low 8 bits came through, and the last two values would be
    // negative as signed numbers.
    for (uint32_t code : {0u, 256u, 2147483648u, 4294967295u}) {
        DriverResult r = RunUnderDriver(BoxDemoExe(), {"exit", std::to_string(code)});
        EXPECT_EQ(r.error, "") << r.rawOutput;
        EXPECT_EQ(r.exitCode, code);
    }
}

TEST(Driver, KillsAProgramThatOutlivesTheTimeout) {
    DriverOptions options;
    // The program never ends by itself, so a short limit only saves time. "spawn" puts the hanging
    // one a process further down.
    options.timeoutSeconds = 0.3;
    DriverResult r = RunUnderDriver(BoxDemoExe(), {"spawn", "hang"}, options);
    EXPECT_TRUE(r.timedOut) << r.rawOutput;
    // A timeout is a result of its own and not an error of the driver, so tests have to look at
    // timedOut as well as at error.
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.exitCode, 258u);  // WAIT_TIMEOUT, the driver's mark
}

TEST(Driver, ClosesTheMainWindowAndAnswersItsQuestion) {
    DriverOptions options;
    // The driver closes the window, the program answers with a question, and the rule presses Yes
    // there. The run ends without a timeout only if all three work together.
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
    // Each argument tests one way in which a Windows command line can go wrong: a space splits an
    // argument, an inner quote ends it early, a backslash at the end would escape a closing quote,
    // an empty argument vanishes without quotes, and the last one needs more than ASCII.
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
    // The box shows the working folder first and then one argument to a line, so the empty
    // argument has to appear as an empty line.
    std::string expected = ToWinePath(options.workdir);
    for (const std::string& a : args) expected += "\n" + a;
    ASSERT_EQ(r.boxes.size(), 1u) << r.rawOutput;
    EXPECT_EQ(r.boxes[0].text, expected);

    // The value has a space and a letter outside ASCII, to show that it reaches the program whole.
    options.env = {{"QZ_HARNESS_VALUE", "\u00e4 b"}};
    r = RunUnderDriver(BoxDemoExe(), {"env", "QZ_HARNESS_VALUE"}, options);
    ASSERT_EQ(r.boxes.size(), 1u) << r.rawOutput;
    EXPECT_EQ(r.boxes[0].text, "QZ_HARNESS_VALUE=\u00e4 b");
}

// ---- the script, on formdemo -----------------------------------------------------------------

std::vector<std::string> LogLines(const Control* log) {
    std::vector<std::string> lines;
    // A control that was not found and an empty log both give no lines; without the second check
    // an empty log would give one empty line.
    if (!log || log->text.empty()) return lines;
    for (size_t begin = 0;;) {
        const size_t end = log->text.find("\r\n", begin);
        // For the last line end is npos, and substr then takes all that is left. With "a\r\nb" the
        // first round takes "a" and sets begin to 3, and the second takes "b" and returns.
        lines.push_back(log->text.substr(begin, end - begin));
        if (end == std::string::npos) return lines;
        begin = end + 2;
    }
}

// The first visible control of the snap with the focus, 0 for none.
int FocusedId(const Snap& snap) {
    for (const Control& c : snap.controls)
        if (c.focused) return c.id;
    return 0;
}

// Id of the edit box in which formdemo writes its event log. The log is read from the snaps like
// the text of any other control.
constexpr int kEventLog = 130;
// The folder formdemo preselects in its browser, and therefore also the text of control 111 after
// OK.
const char* const kSystem32 = "C:\\windows\\system32";

// One script through every kind of step. The snaps show what the steps did to the controls,
// formdemo's event log which notifications the program got from them, and in which order.
TEST(DriverScript, PlaysEveryStepOnAForm) {
    DriverOptions options;
    // The first rule answers the box that "click 107" opens, the second the one that the final
    // "close" brings up.
    options.answers = {{"Proceed?", "YES"}, {"Quit the form demo?", "YES"}};
    // With a script, --close-window waits for its end: during the sleep it would close the form.
    options.closeWindow = true;
    // The order matters: each step starts from the state the ones before it left, and the log
    // below follows it line by line. A step added before "snap mid" that causes a notification
    // also changes logAtMid.
    options.steps = {
        "wait",
        "snap start",
        "type 101=Jo",
        "click 106",
        "type 102=Be",
        "select 103=1",
        "key 103=DOWN",
        "check 104",
        "check 104",  // checked already: no click
        "uncheck 105",
        "key 104=SPACE",
        "click 110",
        "click-caption Step",
        "click 107",  // a box, answered by the rule before the next step starts
        "key 101=ENTER",
        "key 101=ESCAPE",
        "key 101=TAB",
        "snap mid",
        "sleep 400",
        "type 101=",
        "click 112",
        "browse-ok",
        std::string("wait-text 111=") + kSystem32,
        "click 112",
        "browse-cancel",
        "wait-visible 113",
        "snap end",
        "close",
    };
    // Typing sends one change for each character, so "Jo" gives two lines. The second "check 104"
    // and the TAB key leave no line. SPACE then clears 104 again, and "click-caption Step" finds
    // button 109 although its caption is written "Ste&p".
    const std::vector<std::string> log = {
        "EN_CHANGE 101 J",
        "EN_CHANGE 101 Jo",
        "BN_CLICKED 106",
        "CBN_EDITCHANGE 102 B",
        "CBN_EDITCHANGE 102 Be",
        "CBN_SELCHANGE 103 1",
        "CBN_SELCHANGE 103 2",
        "BN_CLICKED 104 1",
        "BN_CLICKED 105 0",
        "BN_CLICKED 104 0",
        "STN_CLICKED 110",
        "BN_CLICKED 109",
        "BN_CLICKED 107",
        "ASK Yes",
        "IDOK 101",
        "IDCANCEL 101",
        // "snap mid" was here
        "EN_CHANGE 101 ",
        "BN_CLICKED 112",
        std::string("EN_CHANGE 111 ") + kSystem32,
        std::string("BROWSE ") + kSystem32,
        "BN_CLICKED 112",
        "BROWSE cancelled",
    };
    // The first sixteen lines, up to "IDCANCEL 101", are there when "snap mid" is taken.
    const size_t logAtMid = 16;

    DriverResult r = RunUnderDriver(FormDemoExe(), {}, options);
    ASSERT_EQ(r.error, "") << r.rawOutput << r.wineErrors;
    EXPECT_TRUE(r.stepFailures.empty()) << r.rawOutput;
    // The closing step counts as done too, although it ends the program.
    EXPECT_EQ(r.stepsDone, static_cast<int>(options.steps.size())) << r.rawOutput;
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_FALSE(r.timedOut);

    // The form as it starts: every visible control (not the hidden 115, nor a combo box's own
    // edit), in client coordinates as formdemo placed them; combo boxes size their own height.
    struct Expected {
        int id;
        std::string className, text;
        std::vector<int> rect;  // x, y, width, height; empty: not compared
        bool enabled;
        std::optional<int> checked, selected;
        std::vector<std::string> items;
    };
    // A selected value of -1 is a combo box with no item chosen, while {} stands for a control
    // that cannot have a selection. Combo boxes have an empty rect, so their place is not
    // compared.
    const Expected start[] = {
        {100, "Static", "Hello", {10, 10, 200, 20}, true, {}, {}, {}},
        {101, "Edit", "", {10, 35, 200, 22}, true, {}, {}, {}},
        {102, "ComboBox", "", {}, true, {}, -1, {"Alpha", "Beta", "Gamma"}},
        {103, "ComboBox", "English", {}, true, {}, 0, {"English", "Deutsch", "Fran\u00e7ais"}},
        {104, "Button", "&Desktop icon", {10, 125, 150, 20}, true, 0, {}, {}},
        {105, "Button", "&Start menu", {10, 150, 150, 20}, true, 1, {}, {}},
        {106, "Button", "&Greet", {220, 35, 90, 24}, true, {}, {}, {}},
        {107, "Button", "&Ask", {220, 65, 90, 24}, true, {}, {}, {}},
        {108, "msctls_progress32", "3", {10, 180, 200, 16}, true, {}, {}, {"0", "10"}},
        {109, "Button", "Ste&p", {220, 176, 90, 24}, true, {}, {}, {}},
        {110, "Static", "example.com", {10, 205, 150, 20}, true, {}, {}, {}},
        {111, "Edit", "", {10, 230, 200, 22}, true, {}, {}, {}},
        {112, "Button", "&Browse...", {220, 229, 90, 24}, true, {}, {}, {}},
        {113, "RichEdit50W", "Licence\r\nSecond line", {320, 10, 90, 50}, true, {}, {}, {}},
        {114, "Button", "Disabled", {320, 65, 90, 24}, false, {}, {}, {}},
        {kEventLog, "Edit", "", {10, 260, 400, 60}, true, {}, {}, {}},
    };
    const Snap* first = FindSnap(r, "start");
    ASSERT_NE(first, nullptr) << r.rawOutput;
    EXPECT_EQ(first->caption, "Form demo");
    EXPECT_EQ(first->className, "TForm1");
    EXPECT_EQ(first->clientWidth, 420);
    EXPECT_EQ(first->clientHeight, 330);
    // The equal count, together with finding each id below, shows that the snap holds no
    // unexpected control, such as the hidden 115.
    EXPECT_EQ(first->controls.size(), std::size(start));
    for (const Expected& e : start) {
        SCOPED_TRACE(e.id);
        const Control* c = first->Find(e.id);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->className, e.className);
        EXPECT_EQ(c->text, e.text);
        if (!e.rect.empty()) {
            EXPECT_EQ((std::vector<int>{c->x, c->y, c->width, c->height}), e.rect);
        }
        EXPECT_EQ(c->enabled, e.enabled);
        EXPECT_EQ(c->checked, e.checked);
        EXPECT_EQ(c->selected, e.selected);
        EXPECT_EQ(c->items, e.items);
    }
    // Nothing has the focus until the script gives it to a control.
    EXPECT_EQ(FocusedId(*first), 0);

    // After typing, selecting, checking, clicking and keys: TAB moved the focus on from the
    // edit box to the combo box's edit.
    struct State {
        int id;
        std::string text;
        std::optional<int> checked, selected;
    };
    // The effects of the steps: Greet put the typed name into 100, "select" and DOWN moved 103
    // from item 0 to 1 and then 2, SPACE undid the check of 104, and one click on the Step button
    // took the progress from 3 to 4. The typed "Be" is no item of the list, so 102 still has -1.
    const State mid[] = {
        {100, "Hello, Jo", {}, {}},       {101, "Jo", {}, {}},   {102, "Be", {}, -1},
        {103, "Fran\u00e7ais", {}, 2}, {104, "&Desktop icon", 0, {}}, {105, "&Start menu", 0, {}},
        {108, "4", {}, {}},
    };
    const Snap* second = FindSnap(r, "mid");
    ASSERT_NE(second, nullptr) << r.rawOutput;
    for (const State& s : mid) {
        SCOPED_TRACE(s.id);
        const Control* c = second->Find(s.id);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->text, s.text);
        EXPECT_EQ(c->checked, s.checked);
        EXPECT_EQ(c->selected, s.selected);
    }
    // A combo box's own edit is not listed in the snap, so its focus is reported for the combo box
    // itself.
    EXPECT_EQ(FocusedId(*second), 102);
    EXPECT_EQ(LogLines(second->Find(kEventLog)), std::vector<std::string>(log.begin(), log.begin() + logAtMid));

    EXPECT_EQ(FindControl(r, "end", 101)->text, "");
    // OK put the path here, and the cancelled second browser left it unchanged.
    EXPECT_EQ(FindControl(r, "end", 111)->text, kSystem32);
    // The log is only ever added to, so the last snap holds the lines of the middle one as well.
    EXPECT_EQ(LogLines(FindControl(r, "end", kEventLog)), log);

    const BoxOwner form{"TForm1", "Form demo"};
    ASSERT_EQ(r.boxes.size(), 2u) << r.rawOutput;
    EXPECT_EQ(r.boxes[0].text, "Proceed?");
    EXPECT_EQ(r.boxes[0].owner, form);
    EXPECT_EQ(r.boxes[0].pressed, "Yes");
    EXPECT_EQ(r.boxes[1].text, "Quit the form demo?");
    EXPECT_EQ(r.boxes[1].pressed, "Yes");
    // The browser is reported with the program's preselection; it is no box.
    ASSERT_EQ(r.browsers.size(), 2u) << r.rawOutput;
    // Both browsers have the same status, as neither the OK nor the Cancel step picks another
    // folder.
    for (const Browser& b : r.browsers) {
        EXPECT_EQ(b.title, "Choose the folder of the demo");
        EXPECT_EQ(b.status, kSystem32);
        EXPECT_EQ(b.owner, form);
    }
    EXPECT_EQ(r.browsers[0].pressed, "OK");
    EXPECT_EQ(r.browsers[1].pressed, "Cancel");
    ASSERT_EQ(r.windows.size(), 1u);
    EXPECT_FALSE(r.windows[0].closed);  // the script's close ended it, not --close-window
}

// A step that cannot be done stops the script there; the program runs on until the timeout.
TEST(DriverScript, StopsAtAStepThatCannotBeDone) {
    struct Case {
        std::vector<std::string> steps;
        StepFailure failure;
    };
    // In both cases step 2 fails, counted from 1. The "snap after" behind it is there to show that
    // it is not played.
    const Case cases[] = {
        {{"wait", "click 114", "snap after"}, {2, "control 114 is disabled"}},
        {{"wait", "wait-text 100=Never", "snap after"}, {2, "timeout (control 100 shows \"Hello\")"}},
    };
    for (const Case& c : cases) {
        // The failing step names the case in the messages.
        SCOPED_TRACE(c.steps[1]);
        DriverOptions options;
        options.steps = c.steps;
        // Nothing closes the form once the script has stopped, so each case lasts until this
        // limit.
        options.timeoutSeconds = 3;
        DriverResult r = RunUnderDriver(FormDemoExe(), {}, options);
        ASSERT_EQ(r.error, "") << r.rawOutput << r.wineErrors;
        ASSERT_EQ(r.stepFailures.size(), 1u) << r.rawOutput;
        EXPECT_EQ(r.stepFailures[0].step, c.failure.step);
        // The reason of a failed wait tells what the control showed in the end, so a wrong text
        // can be seen from the report alone.
        EXPECT_EQ(r.stepFailures[0].reason, c.failure.reason);
        // Only the "wait" before the failing step is done: 2 - 1 = 1.
        EXPECT_EQ(r.stepsDone, c.failure.step - 1);
        EXPECT_TRUE(r.snaps.empty());
        EXPECT_TRUE(r.timedOut);
    }

    // The program's end fails the step it was at, at once.
    DriverOptions options;
    // "wait" looks for a window of class TForm1, which this program never opens.
    options.steps = {"wait"};
    DriverResult ended = RunUnderDriver(BoxDemoExe(), {"exit", "7"}, options);
    ASSERT_EQ(ended.stepFailures.size(), 1u) << ended.rawOutput;
    EXPECT_EQ(ended.stepFailures[0].reason, "the program ended (no window of class TForm1)");
    // The failed step does not hide the program's own exit code.
    EXPECT_EQ(ended.exitCode, 7u);
    EXPECT_FALSE(ended.timedOut);

    // A step the driver does not know: nothing runs.
    options.steps = {"wait", "press 101"};
    EXPECT_EQ(RunUnderDriver(FormDemoExe(), {}, options).error, "usage: unknown step: press 101");
}

}  // namespace
}  // namespace qz::e2e
