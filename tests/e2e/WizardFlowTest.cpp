// The wizard as a person uses it, under Wine: the test driver clicks, types and ticks through
// the pages of a real setup, answers its boxes, and reads what the pages show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "InstallSetups.h"
#include "ui/ControlIds.h"

namespace fs = std::filesystem;
using namespace qz::e2e;
using Strings = std::vector<std::string>;
namespace id = qz::control;

namespace {

std::string Step(const char* action, int control, const std::string& value = {}) {
    return std::string(action) + " " + std::to_string(control) + (value.empty() ? "" : "=" + value);
}

class WizardFlow : public SetupRunTest {
protected:
    void TearDown() override {
        ForgetDemoInstallation();
        SetupRunTest::TearDown();
    }

    // The demo product, built into dir_/name.
    fs::path BuildDemo(const std::string& name = "demo") { return BuildDemoSetup(dir_ / name); }

    // Through every page of the demo into `folder`, as a user who types a name, keeps the
    // rest (but for the `taskSteps` on the tasks page) and unticks the readme at the end.
    static Strings ThroughTheDemo(const fs::path& folder, const Strings& taskSteps = {}) {
        Strings steps{"wait",
            Step("click", id::kNext),                // language
            Step("click", id::kNext),                // welcome
            Step("check", id::kLicenseAccepted),     // licence
            Step("click", id::kNext),
            Step("click", id::kNext),                // readme
            Step("type", id::kUserName, "Ann Example"),
            Step("click", id::kNext),                // user information
            Step("type", id::kFolder, WinPath(folder)),
            Step("click", id::kNext)};               // folder
        steps.insert(steps.end(), taskSteps.begin(), taskSteps.end());
        steps.insert(steps.end(), {
            Step("click", id::kNext),                // tasks
            "snap ready",
            Step("click", id::kNext),                // ready: install
            Step("wait-text", id::kNext, "&Finish"),
            "snap finish",
            Step("uncheck", id::kViewReadme),
            Step("click", id::kNext)});
        return steps;
    }
};

TEST_F(WizardFlow, InstallingThroughTheWizardLeavesWhatTheSilentRunLeaves) {
    const fs::path setup = BuildDemo();
    const fs::path wizardApp = dir_ / "wizard", silentApp = dir_ / "silent";
    DriverOptions options;
    options.steps = ThroughTheDemo(wizardApp);
    options.timeoutSeconds = 60;
    ForgetDemoPlaces();
    auto r = RunUnderDriver(setup.string(), {}, options);
    ASSERT_TRUE(r.stepFailures.empty()) << r.rawOutput;
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    EXPECT_TRUE(r.boxes.empty()) << r.rawOutput;
    EXPECT_TRUE(SetupTempDirs().empty());

    const Control* summary = FindControl(r, "ready", id::kSummary);
    ASSERT_NE(summary, nullptr) << r.rawOutput;
    EXPECT_EQ(summary->text, "Destination folder:\r\n\t" + WinPath(wizardApp) +
                                 "\r\n\r\nProgram group name:\r\n\tDemo Notes\r\n\r\nAdditional tasks:\r\n"
                                 "\tCreate shortcuts on Desktop\r\n\tAssociate Demo Notes with file type(s):  .dnote\r\n");
    const Control* finished = FindControl(r, "finish", id::kMainText);
    ASSERT_NE(finished, nullptr);
    EXPECT_NE(finished->text.find("Click Finish to exit Setup."), std::string::npos) << finished->text;

    ForgetDemoPlaces();
    auto silent = RunUnderDriver(setup.string(), {"/S", "/D", WinPath(silentApp)});
    ASSERT_EQ(silent.exitCode, 0u) << silent.rawOutput;
    for (const char* name : {"readme.txt", "notes.txt", "Docs/manual.txt", "Docs/license.txt"})
        EXPECT_EQ(ReadBytes(wizardApp / name), ReadBytes(silentApp / name)) << name;
    const auto wizardRecord = InstalledRecord(wizardApp), silentRecord = InstalledRecord(silentApp);
    auto relative = [](Strings values, const fs::path& folder) {
        for (auto& value : values)
            if (value.starts_with(WinPath(folder))) value = "<app>" + value.substr(WinPath(folder).size());
        return values;
    };
    for (const char* section : {"Files", "Folders"})
        EXPECT_EQ(relative(RecordValues(wizardRecord, section), wizardApp),
                  relative(RecordValues(silentRecord, section), silentApp))
            << section;
    for (const wchar_t* key : {L"AppName", L"ProgramGroupDir", L"MainExecutable"})
        EXPECT_EQ(relative({qz::EncodeUtf8(wizardRecord.ReadString(L"General", key))}, wizardApp),
                  relative({qz::EncodeUtf8(silentRecord.ReadString(L"General", key))}, silentApp));
    EXPECT_EQ(RecordValues(wizardRecord, "RegistryKeys"), RecordValues(silentRecord, "RegistryKeys"));
}

// Version 1.1 over 1.0 through the wizard: the setup asks to remove 1.0, whose uninstaller asks
// and reports in turn; then the wizard installs 1.1.
TEST_F(WizardFlow, UpgradingAsksToRemoveTheInstalledCopyFirst) {
    const fs::path app = dir_ / "app";
    ForgetDemoPlaces();
    auto first = RunUnderDriver(BuildDemo("v10").string(), {"/S", "/D", WinPath(app)});
    ASSERT_EQ(first.exitCode, 0u) << first.rawOutput;
    const fs::path update = BuildDemoSetup(dir_ / "v11", [](std::string& config) {
        config.replace(config.find("AppVersion=1.0"), 14, "AppVersion=1.1");
    });
    DriverOptions options;
    options.steps = ThroughTheDemo(app);
    options.answers = {{"must be uninstalled", "YES"}, {"completely remove", "YES"}, {"successfully removed", "OK"}};
    options.timeoutSeconds = 90;
    auto r = RunUnderDriver(update.string(), {}, options);
    ASSERT_TRUE(r.stepFailures.empty()) << r.rawOutput;
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    ASSERT_EQ(r.boxes.size(), 3u) << r.rawOutput;
    EXPECT_EQ(r.boxes[0].text, "This installation requires Demo Notes 1.0 must be uninstalled from your computer.\r\n\r\n"
                               "Would you like to uninstall it now?");
    EXPECT_EQ(r.boxes[1].caption, "Demo Notes 1.0 Uninstall");
    EXPECT_EQ(InstalledRecord(app).ReadString(L"General", L"AppVersion"), L"1.1");
    ForgetDemoPlaces();
}

// The tasks the user unticks are not done: no desktop link and no association; the Start-menu
// links still are.
TEST_F(WizardFlow, UntickedTasksAreLeftOut) {
    const fs::path setup = BuildDemo();
    const fs::path app = dir_ / "app";
    DriverOptions options;
    options.steps = ThroughTheDemo(app, {Step("uncheck", id::kDesktop), Step("uncheck", id::kAssociate)});
    options.timeoutSeconds = 60;
    ForgetDemoPlaces();
    auto r = RunUnderDriver(setup.string(), {}, options);
    ASSERT_TRUE(r.stepFailures.empty()) << r.rawOutput;
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    EXPECT_FALSE(fs::exists(ToUnixPath(DemoDesktopLink())));
    EXPECT_TRUE(fs::exists(ToUnixPath(DemoProgramGroup() + "\\Demo Notes.lnk")));
    const auto record = InstalledRecord(app);
    for (const std::string& file : RecordValues(record, "Files")) EXPECT_EQ(file.find("Desktop"), std::string::npos);
    for (const std::string& key : RecordValues(record, "RegistryKeys")) EXPECT_EQ(key.find("dnote"), std::string::npos);
}

TEST_F(WizardFlow, CancelOnAPageBeforeTheInstallationEndsCleanly) {
    const fs::path setup = BuildDemo();
    DriverOptions options;
    options.steps = {"wait", Step("click", id::kNext), Step("click", id::kNext), Step("check", id::kLicenseAccepted),
                     Step("click", id::kNext), Step("click", id::kCancel)};
    options.answers = {{"abort the installation?", "NO", true}, {"abort the installation?", "YES"}};
    options.steps.insert(options.steps.end(), {"snap stayed", Step("click", id::kCancel)});
    auto r = RunUnderDriver(setup.string(), {"/L"}, options);
    ASSERT_TRUE(r.stepFailures.empty()) << r.rawOutput;
    EXPECT_EQ(r.exitCode, 0u);
    ASSERT_EQ(r.boxes.size(), 2u) << r.rawOutput;
    for (const Box& box : r.boxes) {
        EXPECT_EQ(box.caption, "Exit Setup");
        EXPECT_EQ(box.icon, "question");
        EXPECT_EQ(box.defaultButton, "No");
        ASSERT_TRUE(box.owner);
        EXPECT_EQ(box.owner->className, "TForm1");
    }
    // "No" kept the readme page; "Yes" ended the run without installing or opening anything.
    const Control* readme = FindControl(r, "stayed", id::kReadmeIntro);
    ASSERT_NE(readme, nullptr) << r.rawOutput;
    EXPECT_FALSE(fs::exists(ToUnixPath(WineVariable("ProgramFiles(x86)") + "\\Demo Notes")));
    EXPECT_TRUE(SetupTempDirs().empty());
    EXPECT_TRUE(fs::exists(UserTempDir() / "QZSETUPLOG.TXT"));
}

TEST_F(WizardFlow, FinishOptionsStartTheirTargets) {
    // The product is the probe program: launched with a switch and its own folder as working
    // folder, as the ticked finish option asks, once the wizard has closed by itself.
    TestProject project{BasicConfig("LaunchFile=1\r\nLaunchFileChecked=1\r\nLaunchFileName=<InstallDir>\\probe dir\\"
                                    "progprobe.exe /fromwizard\r\n")};
    project.config += "[Files]\r\n0=<InstallDir>\\probe dir\\progprobe.exe?probe.exe?1?-1\r\n";
    const std::string probe = ReadBytes(EngineDir() / "progprobe.exe");
    ASSERT_FALSE(probe.empty());
    project.files["probe.exe"] = probe;
    const fs::path setup = BuildTestSetup(project, dir_);
    const fs::path app = dir_ / "app";
    auto r = RunUnderDriver(setup.string(), {"/D", WinPath(app)});
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    const fs::path report = app / "probe dir/progprobe.report";
    for (int i = 0; i < 100 && !fs::exists(report); ++i) usleep(50000);
    const std::string text = ReadBytes(report);
    EXPECT_NE(text.find("cwd=" + WinPath(app / "probe dir")), std::string::npos) << text;
    EXPECT_NE(text.find("args=/fromwizard"), std::string::npos) << text;
}

TEST_F(WizardFlow, SpaceQuestionOnAFullDrive) {
    // More than any drive of the prefix holds (and more than 32 bits): the question comes on
    // every drive letter. Composed by hand, as the builder writes the real total.
    const fs::path setup = ComposeSetup(dir_ / "setup.exe",
                                        "DialogDestinationFolder=1\r\nDialogReady=1\r\nTotalSize=1099511627776000\r\n", {});
    DriverOptions options;
    options.steps = {"wait", Step("type", id::kFolder, "C:\\Full"), Step("click", id::kNext), "snap refused",
                     Step("click", id::kNext), "snap accepted"};
    options.answers = {{"enough free space", "NO", true}, {"enough free space", "YES"}};
    AnswerExitQuestion(options);
    options.closeWindow = true;
    auto r = RunUnderDriver(setup.string(), {}, options);
    ASSERT_TRUE(r.stepFailures.empty()) << r.rawOutput;
    const Strings questions = {"Drive C: doesn't contain enough free space.\r\n\r\nDo you want to continue anyway?"};
    Strings asked;
    for (const Box& box : OtherBoxes(r)) {
        asked.push_back(box.text);
        EXPECT_EQ(box.icon, "warning");
        EXPECT_EQ(box.defaultButton, "No");
    }
    EXPECT_EQ(asked, (Strings{questions[0], questions[0]}));
    EXPECT_NE(FindControl(r, "refused", id::kFolder), nullptr) << "No keeps the folder page";
    EXPECT_NE(FindControl(r, "accepted", id::kSummary), nullptr) << "Yes goes on";
}

TEST_F(WizardFlow, CancelWhileFilesAreCopiedAbortsTheInstallation) {
    // Enough files that the copying lasts while the user presses Cancel.
    std::vector<ComposedEntry> entries;
    for (int i = 0; i < 3000; ++i)
        entries.push_back({"<InstallDir>\\f" + std::to_string(i) + ".txt?{size}?1?-1", FileArchive("file " + std::to_string(i))});
    const fs::path app = dir_ / "app";
    const fs::path setup = ComposeSetup(dir_ / "setup.exe", "DialogReady=1\r\nUninstall=1\r\n", entries);
    DriverOptions options;
    options.timeoutSeconds = 60;
    options.steps = {"wait", Step("click", id::kNext), Step("wait-visible", id::kProgress), Step("click", id::kCancel)};
    AnswerExitQuestion(options);
    auto r = RunUnderDriver(setup.string(), {"/D", WinPath(app)}, options);
    ASSERT_TRUE(r.stepFailures.empty()) << r.rawOutput;
    EXPECT_EQ(r.exitCode, 1u) << r.rawOutput;
    ASSERT_EQ(r.boxes.size(), 1u) << r.rawOutput;
    EXPECT_TRUE(OtherBoxes(r).empty()) << r.rawOutput;
    // Stopped part of the way (how far depends on the machine's speed), without a record.
    EXPECT_FALSE(fs::exists(app / "f2999.txt"));
    EXPECT_FALSE(fs::exists(app / "Uninstall.ini"));
    EXPECT_TRUE(SetupTempDirs().empty());
}

}  // namespace
