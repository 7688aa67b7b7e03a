// Steps of the start-up sequence that can run without a window or a payload.
#include <gtest/gtest.h>

#include "VariableTestRun.h"
#include "app/Startup.h"
#include "config/Variables.h"
#include "tests/fixtures/StandInFields.h"

using qz::testing_support::VariableRunTest;

namespace {

class StartupSteps : public VariableRunTest {};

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
        qz::Run().Args = c.args;
        qz::SetInitialInstallDir(qz::Run());
        EXPECT_EQ(fields.installDir, c.folder) << (c.args.empty() ? L"" : c.args[0]);
    }
}

TEST_F(StartupSteps, UserInformationDefaultsFromVariables) {
    fields.userName = L"Owner";
    fields.userCompany = L"Organization";
    qz::ApplyUserInfoDefaults(fields);
    EXPECT_EQ(fields.userName, L"Owner");  // no variables: the registered names stay
    EXPECT_EQ(fields.userCompany, L"Organization");
    EXPECT_EQ(fields.customInfo, L"");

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
        qz::testing_support::StandInFields fields;
        qz::ShowShortcutCheckBoxes(qz::IniDocument::Parse(std::wstring(L"[Shortcuts]\n") + c.shortcuts), fields);
        const qz::CheckBoxState desktop = fields.TaskCheck(qz::TaskCheckBox::Desktop);
        const qz::CheckBoxState quick = fields.TaskCheck(qz::TaskCheckBox::QuickLaunch);
        EXPECT_EQ(desktop.visible, c.desktop) << c.shortcuts;
        EXPECT_EQ(desktop.checked, c.desktop) << c.shortcuts;
        EXPECT_EQ(quick.visible, c.quick) << c.shortcuts;
        EXPECT_EQ(quick.checked, c.quick) << c.shortcuts;
    }
}

}  // namespace
