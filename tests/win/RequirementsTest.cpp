/*
 * Runs CheckRequirements against a prepared run state and scripted answers to its boxes, then
 * compares the exit code and the texts shown. Configure replaces the setup's configuration, the
 * script in `prompts` supplies the answers, Check turns a thrown RunEnd into a number, and Texts
 * collects the boxes. Run state set by one step stays for the next within a test, so the tables
 * set what they depend on for each case. Two tests use real objects, a suspended process and a
 * registry key written by a batch file; the version comparison is tested directly.
 */
#include "system/Requirements.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/ini/IniDocument.h"
#include "core/text/TextCodec.h"
#include "platform/ComApartment.h"
#include "platform/FileIO.h"
#include "run/RunEnd.h"
#include "run/RunState.h"
#include "tests/fixtures/FixtureProcess.h"
#include "tests/fixtures/StandInPrompts.h"
#include "tests/fixtures/StandInRunTest.h"

namespace qz {
namespace {

using fixtures::ScratchFolder;
using Strings = std::vector<std::wstring>;

// Test traces and failure messages are narrow text, so wide strings are converted for them.
std::string Narrow(const std::wstring& text) { return EncodeUtf8(text); }

// "<#>" becomes a line break in the box and "%s" is filled in by the check. The question marks in
// 5 and 7 matter: message 5 without one is shown as a stop instead of a question.
const wchar_t kMessages[] =
    L"[Messages]\n"
    L"2=This installation requires a 64-bit version of Windows.<#><#>Installation cannot continue.\n"
    L"3=This installation requires Windows %s.<#><#>Installation cannot continue.\n"
    L"4=This installation requires Administrator Privileges.<#><#>Installation cannot continue.\n"
    L"5=This installation requires an Active Internet Connection.<#><#>Do you want to continue anyway?\n"
    L"6=Please close \"%s\", then click Retry to continue, or Cancel to exit.\n"
    L"7=This installation requires %s or higher to be installed on your computer.<#>Installation cannot "
    L"continue.<#><#>Would you like to install it now?\n"
    L"9=Please restart this setup program after installing the prerequisite.\n";

// Boxes answered in turn; each answer may do something first (end a program, ...).
class ScriptedPrompts : public testing_support::StandInPrompts {
public:
    // Each entry is the button to return and an action to run first, which may be null.
    std::vector<std::pair<int, std::function<void()>>> script;
    // The base class records the box for later comparison, and its own answer is dropped. The
    // action runs before the answer is returned, so the check already meets its effect when it
    // goes on. With the script used up the answer is IDNO: stop boxes need no entry, and an
    // unexpected question is declined.
    int ShowMessage(std::wstring_view text, std::wstring_view caption, unsigned flags, bool ownerless) override {
        StandInPrompts::ShowMessage(text, caption, flags, ownerless);
        if (next_ >= script.size()) return IDNO;
        auto& [answer, action] = script[next_++];
        if (action) action();
        return answer;
    }

private:
    // Counts on when only `script` is replaced. Assign `prompts = {}` before a second script in
    // the same test, or its first entries are skipped.
    size_t next_ = 0;
};

// A 32-bit setup on "Windows 7" run by an administrator, with the English messages, no pause
// between cycles and an internet connection that the test decides.
class RequirementsTest : public testing_support::StandInRunTest<ScriptedPrompts> {
protected:
    void SetUp() override {
        StandInRunTest::SetUp();
        RunState& run = qz::Run();
        run.Look.caption = L"Test Setup";
        run.WindowsName = L"Windows 7";
        run.IsAdmin = true;
        run.CheckCycleDelay = std::chrono::milliseconds(0);
        // The member is read at the time of the call, so a test can change `internet` after SetUp.
        run.InternetCheck = [this] { return internet; };
        run.LanguageStrings = IniDocument::Parse(kMessages);
    }
    // Replaces the whole configuration, so no key of an earlier case survives. `keys` continues
    // the [Setup] section, one "name=value" per line.
    static void Configure(const std::wstring& keys) {
        qz::Run().SetupConfig = IniDocument::Parse(L"[Setup]\nAppName=App\n" + keys);
    }
    // The exit code CheckRequirements ended the run with, or -1 when it returned.
    static int64_t Check() {
        try {
            CheckRequirements(qz::Run());
            return -1;
        } catch (const RunEnd& end) {
            return end.exitCode;
        }
    }
    // Besides returning the texts, checks caption, ownership and icon of each recorded box, so a
    // test that calls it covers those too.
    Strings Texts() const {
        Strings texts;
        for (const auto& shown : prompts.messages) {
            texts.push_back(shown.text);
            EXPECT_EQ(shown.caption, L"Test Setup");
            // Message 9 belongs to the opening of the link, over the application's window.
            EXPECT_TRUE(shown.ownerless || shown.text.starts_with(L"Please restart"));
            EXPECT_TRUE(shown.flags & MB_ICONWARNING);
        }
        return texts;
    }

    bool internet = true;
    ComApartment com;
};

TEST_F(RequirementsTest, RequirementsThatAreNotMetEndTheRunWithCodeFive) {
    const std::wstring stop = L"\r\n\r\nInstallation cannot continue.";
    // The running system is "Windows 7". With 7=0, XP=1 and 8=1 it is refused, and the message
    // lists the permitted names as "XP, 8"; with 7=0 alone that list is empty. Administrator
    // rights are required unless Admin=0, whereas the connection is checked only on Internet=1. In
    // silent mode no box appears, and an unmet requirement, even one that would be a question,
    // ends the run with 5.
    struct Case {
        std::wstring keys;
        bool admin, internet, silent;
        std::vector<int> answers;
        int64_t exitCode;
        Strings boxes;
    } cases[] = {
        {L"", true, false, false, {}, -1, {}},
        {L"Windows 7=0\nWindows XP=1\nWindows 8=1\n", true, true, false, {}, 5,
         {L"This installation requires Windows XP, 8." + stop}},
        {L"Windows 7=0\n", true, true, false, {}, 5, {L"This installation requires Windows ." + stop}},
        {L"Windows 7=1\nWindows 10=0\n", true, true, false, {}, -1, {}},  // only the running Windows counts
        {L"", false, true, false, {}, 5, {L"This installation requires Administrator Privileges." + stop}},
        {L"", false, true, true, {}, 5, {}},
        {L"Admin=0\n", false, true, false, {}, -1, {}},
        {L"Internet=1\n", true, false, false, {IDNO}, 5,
         {L"This installation requires an Active Internet Connection.\r\n\r\nDo you want to continue anyway?"}},
        {L"Internet=1\n", true, false, false, {IDYES}, -1,
         {L"This installation requires an Active Internet Connection.\r\n\r\nDo you want to continue anyway?"}},
        {L"Internet=1\n", true, false, true, {}, 5, {}},
        {L"Internet=1\n", true, true, false, {}, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.keys) + (c.admin ? "" : " no admin") + (c.internet ? "" : " offline") + (c.silent ? " silent" : ""));
        Configure(c.keys);
        qz::Run().IsAdmin = c.admin;
        qz::Run().SilentMode = c.silent;
        internet = c.internet;
        // Clears both the recorded boxes and the position in the script before the answers of this
        // case are added.
        prompts = {};
        for (int answer : c.answers) prompts.script.push_back({answer, nullptr});
        EXPECT_EQ(Check(), c.exitCode);
        EXPECT_EQ(Texts(), c.boxes);
    }
}

// A translation decides by its wording whether a check asks or stops.
TEST_F(RequirementsTest, AMessageWithoutAQuestionMarkIsAStop) {
    Configure(L"Internet=1\n");
    internet = false;
    qz::Run().LanguageStrings = IniDocument::Parse(L"[Messages]\n5=Keine Verbindung.\n");
    // The scripted answer is yes, yet the run ends with 5: a stop does not depend on the button.
    // MB_TYPEMASK below separates the button set from the icon bits.
    prompts.script = {{IDYES, nullptr}};
    EXPECT_EQ(Check(), 5);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].flags & MB_TYPEMASK, static_cast<unsigned>(MB_OK));
}

TEST_F(RequirementsTest, RunningApplicationIsWaitedForUntilClosedOrCancelled) {
    ScratchFolder folder(L"qzcloseapp-");
    // The fixture program is copied under a name of its own, so that no other running process is
    // taken for the application to close.
    const std::wstring copy = (folder.Path() / L"qzkeepopen.exe").wstring();
    ASSERT_TRUE(CopyFileW(fixtures::FixturePath(L"windetect.exe").c_str(), copy.c_str(), FALSE));
    // Started suspended, the process exists without running any of its code, so it cannot end by
    // itself before the test ends it.
    auto child = fixtures::Start(copy, {L"unused"}, CREATE_SUSPENDED);
    ASSERT_TRUE(child);
    // Waits until the process is really gone; otherwise the check that follows Retry could still
    // find it.
    const auto end = [&] {
        TerminateProcess(child->process.get(), 0);
        WaitForSingleObject(child->process.get(), INFINITE);
    };
    // The file name is in capitals while the copy is in lower case, so the match must ignore case.
    // "Keep <AppName>" becomes "Keep App", with the name that Configure sets.
    Configure(L"CloseApp=1\nCloseAppFile=<SetupTempDir>\\QZKEEPOPEN.EXE\nCloseAppText=Keep <AppName>\n");
    const std::wstring question = L"Please close \"Keep App\", then click Retry to continue, or Cancel to exit.";

    // Retry while it runs asks again; once it has ended, the checks pass.
    prompts.script = {{IDRETRY, nullptr}, {IDRETRY, end}};
    EXPECT_EQ(Check(), -1);
    EXPECT_EQ(Texts(), (Strings{question, question}));
    EXPECT_EQ(prompts.messages[0].flags & MB_TYPEMASK, static_cast<unsigned>(MB_RETRYCANCEL));

    auto another = fixtures::Start(copy, {L"unused"}, CREATE_SUSPENDED);
    ASSERT_TRUE(another);
    // Cancel ends the run with 5. In silent mode the running application does so at once, without
    // a box, and the scripted answer is not used.
    for (bool silent : {false, true}) {
        prompts = {};
        prompts.script = {{IDCANCEL, nullptr}};
        qz::Run().SilentMode = silent;
        EXPECT_EQ(Check(), 5);
        EXPECT_EQ(prompts.messages.size(), silent ? 0u : 1u);
    }
    // The program must have ended before `folder` goes out of scope, since Windows does not delete
    // the file of a running program.
    TerminateProcess(another->process.get(), 0);
    WaitForSingleObject(another->process.get(), INFINITE);
}

// A runtime that falls short is offered; an installer on disk runs and everything is checked
// again; a web address is opened after message 9 and the run ends.
TEST_F(RequirementsTest, MissingRuntimeIsOfferedAndCheckedAgainAfterItsInstaller) {
    ScratchFolder folder(L"qzruntime-");
    const std::wstring key = L"HKLM\\SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v4\\Full";
    const std::wstring installer = (folder.Path() / L"install dotnet.cmd").wstring();
    // The batch file stands in for the installer by writing the value the check looks for.
    // "/reg:32" selects the 32-bit view, which this 32-bit setup reads, and "/f" keeps reg from
    // asking. The space in the file name shows that such a path can be started.
    ASSERT_TRUE(WriteWholeFile(installer, EncodeUtf8(L"@reg add \"" + key + L"\" /v Install /t REG_DWORD /d 1 /f /reg:32 >nul\r\n")));
    // Removes the key on every way out of the test; left behind, it would make the runtime count
    // as installed in the next run, and no offer would appear. The API call deletes only the last
    // level, "Full".
    struct Cleanup {
        std::wstring key;
        ~Cleanup() {
            RegDeleteKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v4\\Full", KEY_WOW64_32KEY, 0);
        }
    } cleanup{key};
    Configure(L"dotNET=1\ndotNETVersion=8\nLinkDN=" + installer + L"\n");
    const std::wstring offer = L"This installation requires .NET Framework 4.0 Full or higher to be installed on your "
                               L"computer.\r\nInstallation cannot continue.\r\n\r\nWould you like to install it now?";

    // Declining must end the run without starting the installer; the following step relies on the
    // runtime still being absent.
    prompts.script = {{IDNO, nullptr}};
    EXPECT_EQ(Check(), 5);
    EXPECT_EQ(Texts(), Strings{offer});

    prompts = {};
    prompts.script = {{IDYES, nullptr}};
    qz::Run().SilentMode = true;  // the offer is made all the same
    // One box and a normal return show that the check was repeated after the installer and then
    // passed.
    EXPECT_EQ(Check(), -1);
    EXPECT_EQ(Texts(), Strings{offer});
    // The script is used up by now, so another offer would be answered IDNO and give 5; -1 proves
    // that none was made.
    EXPECT_EQ(Check(), -1) << "installed now";

    // Version 99.0 is out of reach of an installed browser, and the invented scheme keeps a real
    // page from opening. Silent mode is still on from above, yet both boxes are expected: the
    // offer and message 9. The run ends with 5 instead of checking again.
    Configure(L"IE=1\nIEVersion=99.0\nLinkIE=qz-no-such-scheme:get-ie\n");
    prompts = {};
    prompts.script = {{IDYES, nullptr}, {IDOK, nullptr}};
    EXPECT_EQ(Check(), 5);
    EXPECT_EQ(Texts(), (Strings{L"This installation requires Internet Explorer 99.0 or higher to be installed on your "
                                L"computer.\r\nInstallation cannot continue.\r\n\r\nWould you like to install it now?",
                                L"Please restart this setup program after installing the prerequisite."}));
}

// A required version may carry a label: "XI (11.0)" counts as 11.0, so 10.0 falls short. Parts
// after the minor number play no role, as in 11.0.9600.17420. Major numbers compare as numbers,
// hence 11 meets 9.0 although it sorts before it as text. An empty or non-numeric installed
// version does not meet 3.0 or 1.0.
TEST_F(RequirementsTest, VersionsCompareByMajorNumberAndFirstMinorDigit) {
    struct Case {
        const wchar_t *installed, *required;
        bool atLeast;
    } cases[] = {
        {L"11.0.9600.17420", L"8.0", true},
        {L"10.0", L"XI (11.0)", false},
        {L"11.0", L"XI (11.0)", true},
        {L"1.8", L"1.2", true},
        {L"1.10", L"1.2", false},  // 1.1 < 1.2: only the first digit of the minor number counts
        {L"", L"3.0", false},
        {L"0.0", L"0.0", true},
        {L"abc", L"1.0", false},
        {L"11", L"9.0", true},  // a version without "." is read whole
        {L"9.0", L"11", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsVersionAtLeast(c.installed, c.required), c.atLeast) << Narrow(c.installed) << " " << Narrow(c.required);
}

}  // namespace
}  // namespace qz
