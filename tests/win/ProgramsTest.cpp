#include "system/Programs.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ini/IniDocument.h"
#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"
#include "platform/ComApartment.h"
#include "run/RunEnd.h"
#include "run/RunState.h"
#include "tests/fixtures/ProgramProbe.h"
#include "tests/fixtures/StandInFields.h"
#include "tests/fixtures/StandInPrompts.h"

namespace qz {
namespace {

using fixtures::ProbeProgram;
using fixtures::ProbeReport;
using fixtures::ScopedUrlScheme;

std::string Narrow(const std::wstring& text) { return EncodeUtf8(text); }

// A run with the language's message 9, stand-in boxes and, as the program entry has, COM.
class ProgramsTest : public testing::Test {
protected:
    void SetUp() override {
        qz::Run() = RunState();
        qz::Run().Fields = &fields;
        qz::Run().Prompts = &prompts;
        qz::Run().Look.caption = L"Demo Setup";
        qz::Run().LanguageStrings = IniDocument::Parse(L"[Messages]\n9=Please restart<#>this setup.\n");
    }
    void TearDown() override { qz::Run() = RunState(); }

    testing_support::StandInFields fields;
    testing_support::StandInPrompts prompts;
    ComApartment com;
    ProbeProgram probe{L"qzprograms-"};
};

TEST_F(ProgramsTest, RunProgramWaitsAndKeepsTheExitCodeUnsigned) {
    const struct {
        const wchar_t* exitCode;
        int showCommand;
        bool runAsAdministrator;
    } cases[] = {
        {L"3", SW_SHOWNORMAL, false},
        {L"0", SW_HIDE, false},
        {L"2147483651", SW_SHOWMINNOACTIVE, false},  // high bit set: never a negative number
        {L"4294967295", SW_SHOWMAXIMIZED, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.exitCode));
        probe.Expect();
        const std::wstring parameters = L"--sleep=300 --exit=" + std::wstring(c.exitCode);
        ASSERT_TRUE(RunProgram(qz::Run(), nullptr, probe.Exe(), parameters, c.showCommand, true, c.runAsAdministrator));
        // Already there: the program had ended when RunProgram returned.
        const auto report = probe.Report();
        ASSERT_TRUE(report);
        EXPECT_EQ(qz::Run().LastExitCode, c.exitCode);
        EXPECT_EQ(report->argumentText, parameters);
        EXPECT_EQ(report->showCommand, c.showCommand);
    }
}

TEST_F(ProgramsTest, RunProgramWithoutWaitingSetsTheExitCodeToZero) {
    qz::Run().LastExitCode = L"3";
    probe.Expect();
    ASSERT_TRUE(RunProgram(qz::Run(), nullptr, probe.Exe(), L"--exit=5 second", SW_SHOWNORMAL, false, false));
    EXPECT_EQ(qz::Run().LastExitCode, L"0");
    const auto report = probe.WaitForReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->arguments, (std::vector<std::wstring>{L"--exit=5", L"second"}));
}

TEST_F(ProgramsTest, AProgramThatCannotBeStartedKeepsTheExitCode) {
    qz::Run().LastExitCode = L"7";
    const std::wstring missing = probe.Folder() + L"\\missing.exe";
    for (bool wait : {true, false}) {
        EXPECT_FALSE(RunProgram(qz::Run(), nullptr, missing, L"", SW_SHOWNORMAL, wait, false));
        EXPECT_EQ(qz::Run().LastExitCode, L"7");
    }
}

// Counts the timer's ticks while the probe has not yet written its report.
int g_ticksWhileRunning = 0;
const ProbeProgram* g_probe = nullptr;
void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) {
    if (g_probe && !g_probe->Report()) ++g_ticksWhileRunning;
}

TEST_F(ProgramsTest, WaitingKeepsProcessingWindowMessages) {
    g_ticksWhileRunning = 0;
    g_probe = &probe;
    probe.Expect();
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, CountTick);
    ASSERT_NE(timer, 0u);
    const bool started = RunProgram(qz::Run(), nullptr, probe.Exe(), L"--sleep=800", SW_SHOWNORMAL, true, false);
    KillTimer(nullptr, timer);
    g_probe = nullptr;
    ASSERT_TRUE(started);
    // A blocking wait would dispatch no tick before the program has ended.
    EXPECT_GE(g_ticksWhileRunning, 3);
}

TEST_F(ProgramsTest, WaitingEndsWithTheRunOrTheMessageLoop) {
    // A run that ended inside a window message: the wait ends with it.
    probe.Expect();
    qz::Run().PendingEnd = kExitAborted;
    try {
        (void)RunProgram(qz::Run(), nullptr, probe.Exe(), L"--sleep=1500", SW_SHOWNORMAL, true, false);  // it throws
        ADD_FAILURE() << "the run did not end";
    } catch (const RunEnd& end) {
        EXPECT_EQ(end.exitCode, kExitAborted);
    }
    EXPECT_FALSE(probe.Report()) << "waited for the program";
    ASSERT_TRUE(probe.WaitForReport());

    // The message loop was asked to quit: the wait gives up, and the quit stays for the loop.
    probe.Expect();
    PostQuitMessage(0);
    EXPECT_TRUE(RunProgram(qz::Run(), nullptr, probe.Exe(), L"--sleep=1500", SW_SHOWNORMAL, true, false));
    EXPECT_FALSE(probe.Report()) << "waited for the program";
    MSG msg;
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(ProgramsTest, OpenTargetHandsAFileWithItsParametersToTheShell) {
    const std::wstring exe = probe.Exe();
    const struct {
        std::wstring target;
        std::wstring parameters;
        std::vector<std::wstring> arguments;
    } cases[] = {
        {L"\"" + exe + L"\" /S", L"/S", {L"/S"}},
        // Split at the first " /" only; a blank inside the path does not split.
        {exe + L" /S /D=C:\\Apps", L"/S /D=C:\\Apps", {L"/S", L"/D=C:\\Apps"}},
        // Quotes go from the file part only.
        {L"\"" + exe + L"\" /S \"/D=C:\\My Apps\"", L"/S \"/D=C:\\My Apps\"", {L"/S", L"/D=C:\\My Apps"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.target));
        qz::Run().LastExitCode = L"42";
        probe.Expect();
        EXPECT_FALSE(OpenTarget(qz::Run(), c.target, false, false));
        const auto report = probe.WaitForReport();
        ASSERT_TRUE(report);
        EXPECT_TRUE(SameText(report->workingFolder, probe.Folder())) << Narrow(report->workingFolder);
        EXPECT_EQ(report->argumentText, c.parameters);
        EXPECT_EQ(report->arguments, c.arguments);
        EXPECT_EQ(report->showCommand, SW_SHOWNORMAL);
        EXPECT_EQ(qz::Run().LastExitCode, L"42");
    }
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(ProgramsTest, OpenTargetRunsAnExistingFileAndWaitsForIt) {
    probe.Expect();
    // No message 9 when the file could be run.
    EXPECT_TRUE(OpenTarget(qz::Run(), L"\"" + probe.Exe() + L"\" /S --sleep=300 --exit=7", true, true));
    const auto report = probe.Report();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->argumentText, L"/S --sleep=300 --exit=7");
    EXPECT_EQ(report->showCommand, SW_SHOWNORMAL);
    EXPECT_EQ(qz::Run().LastExitCode, L"7");
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(ProgramsTest, OpenTargetGivesAnythingElseToTheShellAfterMessage9) {
    const ScopedUrlScheme scheme(L"qztest", probe.Exe());
    ASSERT_TRUE(scheme.Written());
    qz::Run().SilentMode = true;  // the box is shown all the same
    probe.Expect();
    // Not a file: its parameters are dropped, and runIfFile does not matter.
    EXPECT_FALSE(OpenTarget(qz::Run(), L"qztest:page /S", true, true));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, L"Please restart\r\nthis setup.");
    EXPECT_EQ(prompts.messages[0].caption, L"Demo Setup");
    EXPECT_EQ(prompts.messages[0].flags, static_cast<unsigned>(MB_OK | MB_ICONWARNING));
    EXPECT_FALSE(prompts.messages[0].ownerless);
    const auto report = probe.WaitForReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->arguments, std::vector<std::wstring>{L"qztest:page"});
}

}  // namespace
}  // namespace qz
