// Steps of the start-up sequence that can run without a window or a payload.
#include <gtest/gtest.h>

#include "VariableTestRun.h"
#include "app/Startup.h"
#include <windows.h>

#include <algorithm>

#include "config/InstallFolder.h"
#include "config/Variables.h"
#include "core/variables/VariableText.h"
#include "platform/FileIO.h"
#include "tests/fixtures/StandInFields.h"

using qz::testing_support::VariableRunTest;

namespace {

// Adds nothing to the base fixture; it only gives these tests a suite name of their own. Configure
// and the fields come from VariableRunTest.
class StartupSteps : public VariableRunTest {};

// Without switches the configured path is expanded, so <AppName> makes it C:\Apps\App. A "/P" with
// no value after it still overrides that path and leaves the folder empty.
TEST_F(StartupSteps, InstallationFolderFromConfigurationAndSwitches) {
    Configure(L"[Setup]\nAppName=App\nInstallationPath=C:\\Apps\\<AppName>\n");
    const std::wstring programFiles = qz::ExpandVariables(L"<ProgramFiles>");
    struct Case {
        std::vector<std::wstring> args;
        std::wstring folder;
    } cases[] = {
        {{}, L"C:\\Apps\\App"},
        {{L"/p", L"<ProgramFiles>\\X"}, programFiles + L"\\X"},  // "/P" is expanded
        {{L"/D", L"<ProgramFiles>\\X"}, L"<ProgramFiles>\\X"},   // "/D" is taken literally
        {{L"/D", L"D:\\d", L"/P", L"E:\\p"}, L"D:\\d"},          // "/D" wins over "/P"
        {{L"/S", L"/P"}, L""},                                   // a switch standing last
    };
    for (const auto& c : cases) {
        // All rows share one run and one set of fields, so each call has to replace the folder
        // that the row before it left.
        qz::Run().Args = c.args;
        qz::SetInitialInstallDir(qz::Run());
        EXPECT_EQ(fields.installDir, c.folder) << (c.args.empty() ? L"" : c.args[0]);
    }
}

// The configured group comes first, as "App Tools"; a folder found in the menu is offered with
// that name appended, such as "QzGroup1234\App Tools" for process 1234.
TEST_F(StartupSteps, ProgramGroupsOfferTheConfiguredOneAndEveryStartMenuFolder) {
    Configure(L"[Setup]\nAppName=App\nProgramGroup=<AppName> Tools\n");
    for (const bool perUser : {false, true}) {
        qz::Run().PerUserInstall = perUser;
        const std::wstring menu = qz::ExpandVariables(perUser ? L"<ProgramsMenu>" : L"<CommonProgramsMenu>");
        // The process id keeps the folder apart from one made by another test process running at
        // the same time.
        const std::wstring folder = menu + L"\\QzGroup" + std::to_wstring(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        ASSERT_TRUE(qz::WriteWholeFile(menu + L"\\QzFile.lnk", "not a folder"));
        const std::vector<std::wstring> groups = qz::ProgramGroupChoices(qz::Run());
        // Cleanup comes before the checks because a failing ASSERT returns at once and would leave
        // the folder and the file in the real Start menu.
        RemoveDirectoryW(folder.c_str());
        DeleteFileW((menu + L"\\QzFile.lnk").c_str());
        ASSERT_FALSE(groups.empty());
        EXPECT_EQ(groups.front(), L"App Tools");
        // Exactly one match is wanted, so a folder listed twice fails as well as one left out.
        EXPECT_EQ(std::count(groups.begin(), groups.end(), qz::LastComponentOf(folder) + L"\\App Tools"), 1);
        EXPECT_EQ(std::count_if(groups.begin(), groups.end(), [](const auto& g) { return g.starts_with(L"QzFile"); }), 0);
    }
}

TEST_F(StartupSteps, UserInformationDefaultsFromVariables) {
    fields.userName = L"Owner";
    fields.userCompany = L"Organization";
    qz::ApplyUserInfoDefaults(fields);
    EXPECT_EQ(fields.userName, L"Owner");  // no variables: the registered names stay
    EXPECT_EQ(fields.userCompany, L"Organization");
    EXPECT_EQ(fields.customInfo, L"");

    // An entry is the variable, a question mark and the value. No company variable is given, so
    // "Organization" has to survive this second call on the same fields.
    qz::Run().UserVariables = {L"<UserNameVar>?Ann", L"<CustomUserInfoVar>?K-42"};
    qz::ApplyUserInfoDefaults(fields);
    EXPECT_EQ(fields.userName, L"Ann");
    EXPECT_EQ(fields.userCompany, L"Organization");
    EXPECT_EQ(fields.customInfo, L"K-42");
}

TEST_F(StartupSteps, ShortcutsShowTheDesktopAndQuickLaunchBoxes) {
    struct Case {
        const wchar_t* shortcuts;
        bool desktop, quick;
    } cases[] = {
        {L"", false, false},
        {L"0=<ProgramGroup>\\A.lnk*?x\n", false, false},
        {L"0=<desktop>\\A.lnk*?x\n", true, false},
        {L"0=<CommonDesktop>\\A.lnk*?x\n", true, false},
        {L"0=<QuickLaunch>\\A.lnk*?x\n1=<Desktop>\\B.lnk*?x\n", true, true},
    };
    for (const auto& c : cases) {
        // Hides the fixture's fields on purpose: with a fresh set, a box shown or ticked for one
        // row cannot carry over to the next.
        qz::testing_support::StandInFields fields;
        qz::ShowShortcutCheckBoxes(qz::IniDocument::Parse(std::wstring(L"[Shortcuts]\n") + c.shortcuts), fields);
        const qz::CheckBoxState desktop = fields.TaskCheck(qz::TaskCheckBox::Desktop);
        const qz::CheckBoxState quick = fields.TaskCheck(qz::TaskCheckBox::QuickLaunch);
        EXPECT_EQ(desktop.visible, c.desktop) << c.shortcuts;
        // One expected flag serves both checks, since a box that is shown also starts ticked. The
        // "<desktop>" row shows that the case of the name does not matter.
        EXPECT_EQ(desktop.checked, c.desktop) << c.shortcuts;
        EXPECT_EQ(quick.visible, c.quick) << c.shortcuts;
        EXPECT_EQ(quick.checked, c.quick) << c.shortcuts;
    }
}

}  // namespace
