#include <gtest/gtest.h>

#include "run/RunState.h"

TEST(RunState, PerUserFromInstallLevel) {
    struct Case { int level; bool admin; bool perUser; };
    const Case cases[] = {{0, true, true},  {0, false, true}, {1, true, false}, {1, false, false},
                          {2, true, false}, {2, false, true}, {3, false, false}, {-1, false, false}};
    for (const auto& c : cases)
        EXPECT_EQ(qz::PerUserFromInstallLevel(c.level, c.admin), c.perUser) << c.level << c.admin;
}

TEST(RunState, PageEnabledByDialogKeysAndLanguageCount) {
    qz::RunState run;
    run.SetupConfig = qz::IniDocument::Parse(
        L"[Setup]\nDialogWelcome=1\nDialogLicense=0\nDialogReadme=True\nDialogUserInfo=2\n"
        L"DialogReady=1\nDialogFinish=1\n");
    run.Languages = {L"English"};
    qz::SetPageEnabled(run);
    //                     unused, lang,  welcome, license, readme, user, folder, tasks, ready, installing, finish
    const std::array<bool, 11> single{false, false, true, false, false, true, false, false, true, true, true};
    EXPECT_EQ(run.PageEnabled, single);
    run.Languages.push_back(L"Deutsch");
    qz::SetPageEnabled(run);
    EXPECT_TRUE(run.PageEnabled[1]);
}

// A log line is one line of the saved log whatever its texts hold: a name with a line break
// cannot forge lines of its own.
TEST(RunState, LogLinesStayOneLineEach) {
    qz::SetupLog log;
    log.AddLogLine(L"Error editing INI file: C:\\a.ini\r\nInstallation complete");
    log.AddLogLine(L"Plain");
    EXPECT_EQ(log.Lines(), (std::vector<std::wstring>{L"Error editing INI file: C:\\a.ini<#>Installation complete", L"Plain"}));
}
