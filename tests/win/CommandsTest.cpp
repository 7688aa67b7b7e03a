/*
 * Takes [Commands] entries from their text form to a finished process, through RunCommand for a
 * single entry and RunCommands for the entries of one timing. Programs really start: cmd.exe
 * writes into files of the scratch folder, and a probe program reports the arguments it received.
 * Results are read from those files and reports, and from the exit code, log, error flag and
 * install record in the global run. Run and folder last for a whole test, so later steps see what
 * earlier ones left; tests reset the log or delete files where that would blur a result.
 */
#include "install/Commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ini/IniDocument.h"
#include "config/Variables.h"
#include "core/text/CommandLine.h"
#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"
#include "platform/ComApartment.h"
#include "platform/FileIO.h"
#include "run/RunEnd.h"
#include "run/RunState.h"
#include "tests/fixtures/ProgramProbe.h"
#include "tests/fixtures/StandInRunTest.h"

namespace qz {
namespace {

using fixtures::ProbeProgram;
using fixtures::ScratchFolder;
using Strings = std::vector<std::wstring>;

// Test messages and traces take narrow text, so wide strings are turned into UTF-8 for them.
std::string Narrow(const std::wstring& text) { return EncodeUtf8(text); }

// A run whose SetupTempDir is a scratch folder, with stand-in fields and boxes, and COM as the
// program entry has it.
class CommandsTest : public testing_support::StandInRunTest<> {
protected:
    // The setup program's path lies in the same scratch folder as SetupTempDir, so files looked
    // for beside the setup are looked for there too. Message 26 is the text shown for a missing
    // archive.
    void SetUp() override {
        StandInRunTest::SetUp();
        qz::Run().SetupTempDir = temp.Path().wstring();
        qz::Run().ExePath = (temp.Path() / L"setup.exe").wstring();
        qz::Run().LanguageStrings =
            IniDocument::Parse(L"[Messages]\n26=Source file not found:<#>%s<#><#>Please specify the location of this file.\n");
    }
    // Replaces the whole configuration, so the entries of an earlier call are gone. Each command
    // is given as a key=entry line ending in \n.
    static void Configure(const std::wstring& commands) {
        qz::Run().SetupConfig = IniDocument::Parse(L"[Setup]\nAppName=App\n[Commands]\n" + commands);
    }
    std::wstring InTemp(const std::wstring& name) const { return (temp.Path() / name).wstring(); }
    // An entry running Wine's command interpreter hidden and waited for.
    static std::wstring Cmd(const std::wstring& parameters, const std::wstring& timing, const std::wstring& platform = L"Any") {
        // The seven fields are program, parameters, window, timing, wait, platform and elevation.
        // The parameter timing lands in the fourth field, platform in the sixth.
        return L"<SystemDir>\\cmd.exe*?/c " + parameters + L"*?Hide*?" + timing + L"*?Yes*?" + platform + L"*?No";
    }
    // Drops carriage returns and blanks, because echo also writes the blank that stands before >>:
    // "before \r\n" is compared as "before\n". Blanks inside a value vanish as well. A missing
    // file reads as empty text.
    std::wstring Lines(const std::wstring& path) const {
        std::wstring text = DecodeUtf8(ReadWholeFile(path).value_or(""));
        std::wstring out;
        for (wchar_t c : text)
            if (c != L'\r' && c != L' ') out += c;
        return out;
    }

    // Keeps COM initialised on the test's thread for as long as the fixture lives.
    ComApartment com;
    ScratchFolder temp{L"qzcommands-"};
};

TEST_F(CommandsTest, EntriesNeedSevenFieldsAndNameTheirWindow) {
    EXPECT_TRUE(ParseCommandEntry(L"p*?a*?Hide*?After Installation*?yes*?any*?no"));
    EXPECT_FALSE(ParseCommandEntry(L"p*?a*?Hide*?After Installation*?yes*?any*?"));  // a last empty field does not count
    EXPECT_FALSE(ParseCommandEntry(L"p*?a*?Hide*?After Installation*?yes*?any*?no*?x"));
    const auto entry = ParseCommandEntry(L"p*?a b*?hide*?After Installation*?yes*?any*?no");
    // Stops here on failure, since the entry is dereferenced below.
    ASSERT_TRUE(entry);
    // The timing is turned to capitals so that later comparisons ignore case; the parameters keep
    // their spelling.
    EXPECT_EQ(entry->timing, L"AFTER INSTALLATION");
    EXPECT_EQ(entry->parameters, L"a b");
    // An empty window name falls back to the normal window.
    struct Case {
        const wchar_t* window;
        int show;
    } cases[] = {{L"MAXIMIZED", SW_SHOWMAXIMIZED}, {L"MINIMIZED", SW_SHOWMINIMIZED}, {L"HIDE", SW_HIDE},
                 {L"NORMAL", SW_SHOWNORMAL}, {L"", SW_SHOWNORMAL}};
    for (const auto& c : cases) EXPECT_EQ(ShowCommandOf(c.window), c.show) << Narrow(c.window);
}

TEST_F(CommandsTest, EachTimingRunsOnlyItsEntriesInFileOrder) {
    // Every command appends its word to one file, so the file shows which entries ran and in which
    // order across the timings.
    const std::wstring log = L" >> <SetupTempDir>\\order.txt";
    // The keys are deliberately out of alphabetical order: k comes before c, so after1 before
    // after2 proves file order, not key order. The misspelt timing under d matches none and never
    // runs, and the uninstall entry under e must not run during the installation.
    Configure(L"k=" + Cmd(L"echo after1" + log, L"After Installation") + L"\n" +
              L"a=" + Cmd(L"echo before" + log, L"BEFORE INSTALLATION") + L"\n" +
              L"z=" + Cmd(L"echo user" + log, L"at user information dialog") + L"\n" +
              L"b=" + Cmd(L"echo folder" + log, L"At Folder Select Dialog") + L"\n" +
              L"c=" + Cmd(L"echo after2" + log, L"After Installation") + L"\n" +
              L"d=" + Cmd(L"echo never" + log, L"After Instalation") + L"\n" +
              L"e=" + Cmd(L"echo uninstall" + log, L"Before Uninstallation") + L"\n");
    const std::wstring order = InTemp(L"order.txt");
    // The expected text grows from step to step, so an entry that ran again under a later timing
    // would show as an extra line.
    struct Step {
        CommandTiming timing;
        std::wstring logged;
    } steps[] = {
        {CommandTiming::BeforeInstallation, L"before\n"},
        {CommandTiming::AtUserInformation, L"before\nuser\n"},
        {CommandTiming::AtFolderSelect, L"before\nuser\nfolder\n"},
        {CommandTiming::AfterInstallation, L"before\nuser\nfolder\nafter1\nafter2\n"},
    };
    for (const Step& step : steps) {
        // False means that the wizard need not stay on its page; no command here leaves the marker
        // file.
        EXPECT_FALSE(RunCommands(step.timing));
        EXPECT_EQ(Lines(order), step.logged);
    }
}

TEST_F(CommandsTest, WaitedProgramsLeaveTheirExitCodeAndOthersDoNotHoldUpTheSetup) {
    ProbeProgram probe(L"qzcommandprobe-");
    const std::wstring program = probe.Exe();
    // 2147483651 is 2^31 + 3. Read as a signed 32-bit number it would be -2147483645, so the exit
    // code has to be written out as unsigned.
    struct Case {
        std::wstring parameters, wait, exitCode;
    } cases[] = {
        {L"--exit=3", L"Yes", L"3"},
        {L"--exit=2147483651", L"yes", L"2147483651"},  // never negative
        {L"--sleep=1500 --exit=7", L"No", L"0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.parameters));
        probe.Expect();
        // A value that no case expects, so the 0 of the program not waited for must have been
        // written by RunCommand and is not a leftover.
        qz::Run().LastExitCode = L"99";
        RunCommand(CommandTiming::AfterInstallation,
                   program + L"*?" + c.parameters + L"*?Normal*?After Installation*?" + c.wait + L"*?Any*?No");
        EXPECT_EQ(qz::Run().LastExitCode, c.exitCode);
        // A waited program has written its report; the one not waited for is still asleep.
        EXPECT_EQ(probe.Report().has_value(), c.wait != L"No");
        // Also shows that the program not waited for did start, and lets it finish before the
        // probe is used further.
        EXPECT_TRUE(probe.WaitForReport());
    }
}

// Folders with blanks reach the program whole; a value the user typed cannot add arguments,
// however it is quoted; what the author wrote without variables passes as written.
TEST_F(CommandsTest, ExpandedValuesStayTheArgumentsTheAuthorWrote) {
    ProbeProgram probe(L"qzcommandargs-");
    fields.installDir = L"C:\\Program Files\\My App";
    // Holds blanks, quotes, an ampersand and a backslash before the last quote, each of which has
    // its own role in a command line.
    fields.userName = L"Jo \"x\" & calc.exe \\\"";
    probe.Expect();
    RunCommand(CommandTiming::AfterInstallation,
               probe.Exe() + L"*?--name <UserName> /D=<InstallDir> \"<InstallDir>\\a b.txt\" \"as  written\"*?Hide*?"
                             L"After Installation*?Yes*?Any*?Yes");  // elevated: Wine runs it as the administrator it is
    const auto report = probe.WaitForReport();
    // The report is optional and is dereferenced next, so a program that never reported ends the
    // test here.
    ASSERT_TRUE(report);
    // Four ways of writing a value: alone, joined to a switch such as /D=, inside the author's own
    // quotes, and plain text whose two blanks must survive. Each has to arrive as a single
    // argument.
    EXPECT_EQ(report->arguments, (Strings{L"--name", fields.userName, L"/D=C:\\Program Files\\My App",
                                          L"C:\\Program Files\\My App\\a b.txt", L"as  written"}));
}

// Through Wine's real cmd.exe: user names and [Variables] values that would end cmd.exe's
// quotes, add a command or name a variable of its own reach echo, and a program that cmd.exe
// starts, as they are; nothing else runs.
TEST_F(CommandsTest, HostileValuesReachTheCommandInterpreterWhole) {
    ProbeProgram probe(L"qzcommandcmd-", L"probe");  // a folder without blanks: cmd.exe's /C rule aside
    // None of the commands is meant to create this file. It appears only if cmd.exe ran part of a
    // value as a command.
    const std::wstring injected = InTemp(L"injected.txt");
    // The values mix quotes, pipes, ampersands, carets, backslashes before a quote, percent signs
    // and redirections, which cmd.exe and a program's own argument parsing treat differently.
    // Quoting has to satisfy both.
    const std::wstring values[] = {
        L"x\" & echo INJECTED> " + injected + L" & rem \"",
        L"Jo \"Smith\" | echo INJECTED> " + injected,
        L"^\" ^& echo INJECTED> " + injected + L" ^",
        L"C:\\dir\\\" & echo INJECTED> " + injected + L" & rem \\\" \\\\x",
        L"100% & 50%",
        L"%PATH%%CD%",
        L"%CD:~0,1%\"\" & echo INJECTED> " + injected,
        L"R&D (x86) ;,= <in> >out",
    };
    const std::wstring userFile = InTemp(L"user.txt");
    for (const std::wstring& value : values) {
        SCOPED_TRACE(Narrow(value));
        fields.userName = value;
        // A user variable is held as its name, a question mark and its value, so the same text
        // arrives by a second route.
        qz::Run().UserVariables = {L"<Hostile>?" + value};
        RunCommand(CommandTiming::AfterInstallation,
                   L"<SystemDir>\\cmd.exe*?/c echo <UserName> > \"<SetupTempDir>\\user.txt\"*?Hide*?After Installation*?Yes*?Any*?No");
        // Called before each start, so that the report read afterwards belongs to this value.
        probe.Expect();
        RunCommand(CommandTiming::AfterInstallation, L"<SystemDir>\\cmd.exe*?/c " + probe.Exe() +
                                                         L" <UserName> <Hostile>*?Hide*?After Installation*?Yes*?Any*?No");
        // echo writes the value in its quotes, as cmd.exe had it after expanding the line.
        const std::wstring echoed = DecodeUtf8(ReadWholeFile(userFile).value_or(""));
        // Splitting undoes the quoting: the echoed line "100% & 50%", with its quotes, becomes the
        // single argument 100% & 50%. Trim takes off the blank before the redirection and the line
        // end.
        EXPECT_EQ(SplitCommandLine(Trim(echoed)), Strings{value}) << Narrow(echoed);
        const auto report = probe.WaitForReport();
        ASSERT_TRUE(report);
        // Two equal arguments, the first from the user name field and the second from the
        // variable.
        EXPECT_EQ(report->arguments, (Strings{value, value}));
        EXPECT_FALSE(FileExists(injected));
        EXPECT_FALSE(qz::Run().ErrorsOccurred);
        (void)DeleteFileAt(userFile);  // cleanup
        (void)DeleteFileAt(injected);  // cleanup
    }
}

// Where cmd.exe cannot be kept from reading a value as its own syntax the command does not run:
// a line break for cmd.exe, a % for a batch file (under Wine it expands its arguments again).
// Other values reach a batch file whole; and what is recorded for the uninstaller is quoted the
// same way, on one line of the record.
TEST_F(CommandsTest, CommandInterpretersGetOnlyValuesTheyCannotMisread) {
    // The blank in the folder's name means that the path of the batch file needs quoting too.
    std::filesystem::create_directories(temp.Path() / L"Batch Files");
    const std::wstring batch = InTemp(L"Batch Files\\args.bat");
    // Writes its first two arguments to one.txt beside itself; %~dp0 is the batch file's own
    // folder, with a closing backslash.
    ASSERT_TRUE(WriteWholeFile(batch, "@echo %1 %2> \"%~dp0one.txt\"\r\n"));
    const std::wstring one = InTemp(L"Batch Files\\one.txt");
    const std::wstring injected = InTemp(L"injected.txt");
    const std::wstring runBatch = batch + L"*?<UserName> <InstallDir>*?Hide*?After Installation*?Yes*?Any*?No";
    const std::wstring runCmd = L"<SystemDir>\\cmd.exe*?/c echo <UserName> > \"<SetupTempDir>\\user.txt\"*?Hide*?After Installation*?Yes*?Any*?No";
    const std::wstring user = InTemp(L"user.txt");
    // The output file exists only if the command ran, so it stands as proof of runs. The <#> in
    // the last user name becomes the line break that keeps that command from running.
    struct Case {
        const char* name;
        std::wstring userName, entry, output, logged;
        bool runs;
    } cases[] = {
        {"batch file", L"x\" & echo INJECTED> " + injected + L" & rem \"", runBatch, one, L"", true},
        {"% for a batch file", L"100%", runBatch, one,
         L"Command not run: " + batch + L" (a value holds % for a batch file)", false},
        {"line break for cmd.exe", L"Jo<#>echo INJECTED> " + injected, runCmd, user,
         L"Command not run: " + ExpandVariables(L"<SystemDir>") + L"\\cmd.exe (a value holds a line break)", false},
    };
    fields.installDir = L"C:\\Program Files\\App";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qz::Run().Log = SetupLog();
        qz::Run().ErrorsOccurred = false;
        fields.userName = c.userName;
        RunCommand(CommandTiming::AfterInstallation, c.entry);
        // Checked before the clean-up at the end of the loop; the two batch cases share one.txt,
        // so a file left over would look like a second run.
        EXPECT_EQ(FileExists(c.output), c.runs);
        if (c.runs) {
            // Only the batch case gets here. The split line must give back the user name and the
            // folder with its blanks, as two arguments.
            EXPECT_EQ(SplitCommandLine(Trim(DecodeUtf8(ReadWholeFile(c.output).value_or("")))),
                      (Strings{c.userName, fields.installDir}));
        }
        EXPECT_EQ(qz::Run().Log.Lines(), c.logged.empty() ? Strings{} : Strings{c.logged});
        // A command held back counts as an error of the run, in addition to its log line.
        EXPECT_EQ(qz::Run().ErrorsOccurred, !c.runs);
        EXPECT_FALSE(FileExists(injected));
        (void)DeleteFileAt(c.output);  // cleanup
    }

    // The uninstaller runs what the record holds, as it stands: quoted for cmd.exe already, and
    // never a line break or a "*?" that would make more lines or fields of it.
    qz::Run().Log = SetupLog();
    // One entry that can be recorded and two that cannot: the company holds a line break once <#>
    // is expanded, and the custom information holds the separator *?.
    Configure(L"1=<SystemDir>\\cmd.exe*?/c echo <UserName>*?Hide*?After Uninstallation*?Yes*?Any*?No\n"
              L"2=<SystemDir>\\cmd.exe*?/c echo <UserCompany>*?Hide*?Before Uninstallation*?Yes*?Any*?No\n"
              L"3=<InstallDir>\\tool.exe*?--name <CustomUserInfo>*?Hide*?Before Uninstallation*?Yes*?Any*?No\n");
    fields.userName = L"x\" & echo INJECTED & rem \"";
    fields.userCompany = L"Co<#>echo INJECTED";
    fields.customInfo = L"a*?b";
    // Entries for the uninstallation are recorded with this timing.
    RunCommands(CommandTiming::AfterInstallation);
    const std::wstring cmd = ExpandVariables(L"<SystemDir>") + L"\\cmd.exe";
    // The value is put in quotes and each quote inside it is doubled, so x" becomes "x"" at the
    // start and the closing quote of the value ends as three. The recorded line has five fields:
    // program, parameters, window, wait and elevation. Timing goes into the section's name.
    EXPECT_EQ(RecordValues(L"ExecAfterUninstall"), Strings{cmd + L"*?/c echo \"x\"\" & echo INJECTED & rem \"\"\"*?HIDE*?YES*?NO"});
    EXPECT_TRUE(RecordValues(L"ExecBeforeUninstall").empty());
    // The refused entries are logged in the order of the configuration, each with its own reason.
    EXPECT_EQ(qz::Run().Log.Lines(),
              (Strings{L"Command not recorded for the uninstallation: " + cmd + L" (a value holds a line break)",
                       L"Command not recorded for the uninstallation: C:\\Program Files\\App\\tool.exe (a value holds "
                       L"the record's separator *?)"}));
}

// The 32-bit entry is skipped, while 64-Bit matches whatever its capitals.
TEST_F(CommandsTest, PlatformFieldOnSixtyFourBitWindows) {
    const std::wstring log = L" >> <SetupTempDir>\\platform.txt";
    Configure(L"1=" + Cmd(L"echo any" + log, L"After Installation") + L"\n" +
              L"2=" + Cmd(L"echo only32" + log, L"After Installation", L"32-bit") + L"\n" +
              L"3=" + Cmd(L"echo only64" + log, L"After Installation", L"64-Bit") + L"\n");
    RunCommands(CommandTiming::AfterInstallation);
    EXPECT_EQ(Lines(InTemp(L"platform.txt")), L"any\nonly64\n");
}

TEST_F(CommandsTest, UninstallEntriesAreRecordedOnceAndNotRun) {
    fields.installDir = L"C:\\App";
    // The first two entries differ in letter case and platform. With window and wait flag in
    // capitals and the platform left out of the record, they give the same line, which is kept
    // once. The third goes to another section.
    Configure(L"1=<InstallDir>\\tool.exe*?--remove \"<InstallDir>\\data\"*?hide*?Before Uninstallation*?yes*?64-bit*?no\n"
              L"2=<InstallDir>\\tool.exe*?--remove \"<InstallDir>\\data\"*?hide*?BEFORE UNINSTALLATION*?YES*?Any*?NO\n"
              L"3=<SystemDir>\\cmd.exe*?/c echo x*?Normal*?After Uninstallation*?No*?Any*?Yes\n");
    RunCommands(CommandTiming::AfterInstallation);
    RunCommands(CommandTiming::BeforeInstallation);  // recorded at the end of the installation only
    const IniDocument& record = qz::Run().InstallRecord.Document;
    // Numbering starts at 0 in each section, and a second key would mean that the duplicate was
    // recorded.
    EXPECT_EQ(record.Keys(L"ExecBeforeUninstall"), Strings{L"0"});
    EXPECT_EQ(record.ReadString(L"ExecBeforeUninstall", L"0"), L"C:\\App\\tool.exe*?--remove \"C:\\App\\data\"*?HIDE*?YES*?NO");
    // Compares the end only, because the system folder before it depends on the machine.
    EXPECT_TRUE(record.ReadString(L"ExecAfterUninstall", L"0").ends_with(L"\\cmd.exe*?/c echo x*?NORMAL*?NO*?YES"));
}

TEST_F(CommandsTest, MarkerFileKeepsTheWizardOnItsPage) {
    // The file in SetupTempDir through which a command asks the wizard to stay on its page.
    const std::wstring marker = InTemp(L"donotcontinue.txt");
    Configure(L"1=" + Cmd(L"echo stop > <SetupTempDir>\\donotcontinue.txt", L"At Folder Select Dialog") + L"\n" +
              L"2=" + Cmd(L"echo stop > <SetupTempDir>\\donotcontinue.txt", L"Before Installation") + L"\n");
    // No entry has this timing, so nothing has written the marker yet.
    EXPECT_FALSE(RunCommands(CommandTiming::AtUserInformation));
    EXPECT_TRUE(RunCommands(CommandTiming::AtFolderSelect));
    // Shows that the command did write the file, so the result above comes from the marker and not
    // from a failed start.
    ASSERT_TRUE(FileExists(marker));
    EXPECT_FALSE(RunCommands(CommandTiming::BeforeInstallation)) << "only the wizard's timings stay";
    // The marker has to go before the next step, or the harmless command below would seem to hold
    // the wizard back.
    ASSERT_TRUE(DeleteFileAt(marker));
    Configure(L"1=" + Cmd(L"echo go", L"At Folder Select Dialog") + L"\n");
    EXPECT_FALSE(RunCommands(CommandTiming::AtFolderSelect));
}

// A batch file directly in SetupTempDir has its variables replaced in the file itself before it
// runs; one in a subfolder is left as it is.
TEST_F(CommandsTest, BatchFilesOfTheSetupGetTheRunsValues) {
    fields.installDir = L"C:\\Chosen Folder";
    const std::wstring own = InTemp(L"prepare.bat");
    std::filesystem::create_directories(temp.Path() / L"sub");
    const std::wstring nested = InTemp(L"sub\\prepare.bat");
    // The script sends its output to out.txt beside itself, so the two copies cannot write to the
    // same file.
    const std::string script = "@echo <InstallDir>> \"%~dp0out.txt\"\r\n";
    for (const std::wstring& path : {own, nested}) {
        ASSERT_TRUE(WriteWholeFile(path, script));
        // The empty parameter field still counts, because it is not the last one.
        RunCommand(CommandTiming::AfterInstallation, path + L"*?*?Hide*?After Installation*?Yes*?Any*?No");
    }
    // The file on disk has changed: <InstallDir> is replaced, while %~dp0 is left for cmd.exe.
    EXPECT_EQ(ReadWholeFile(own), "@echo C:\\Chosen Folder> \"%~dp0out.txt\"\r\n");
    EXPECT_EQ(ReadWholeFile(nested), script);
    // The expected folder has no blank because Lines removes it.
    EXPECT_EQ(Lines(InTemp(L"out.txt")), L"C:\\ChosenFolder\n");
}

TEST_F(CommandsTest, MissingDataArchiveIsLocatedByTheUserAndTakesItsPlace) {
    const std::wstring chosen = InTemp(L"elsewhere.zip");
    ASSERT_TRUE(WriteWholeFile(chosen, "PK"));
    // The command only echoes the archive's path, so the file shows which archive the entry would
    // have used.
    const std::wstring unpack = L"<SystemDir>\\cmd.exe*?/c echo x \"<CurrentDir>\\data.zip\" >> <SetupTempDir>\\unpack.txt"
                                L"*?Hide*?Before Installation*?Yes*?Any*?No";
    Configure(L"1=" + unpack + L"\n");

    prompts.chosenFile = chosen;
    RunCommands(CommandTiming::BeforeInstallation);
    // Stops the test if no warning came, as its text is read next.
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, L"Source file not found:\r\n" + InTemp(L"data.zip") +
                                            L"\r\n\r\nPlease specify the location of this file.");
    EXPECT_EQ(prompts.fileQuestions, Strings{L"Archive File (*.zip)|*.zip"});
    // The chosen file has taken the place of data.zip in the command, inside the quotes the entry
    // wrote.
    EXPECT_EQ(Lines(InTemp(L"unpack.txt")), L"x\"" + chosen + L"\"\n");

    // Silent: no warning, but the question all the same; cancelled, the run ends quietly.
    prompts = {};
    qz::Run().SilentMode = true;
    // With no file chosen, RunCommands leaves by throwing RunEnd. Coming back normally is
    // therefore reported as a failure.
    try {
        RunCommands(CommandTiming::BeforeInstallation);
        ADD_FAILURE() << "the run goes on";
    } catch (const RunEnd& end) {
        EXPECT_EQ(end.exitCode, kExitNormal);
    }
    EXPECT_TRUE(prompts.messages.empty());
    // The same entry asks again, so the file chosen in the first run was not kept in the
    // configuration.
    EXPECT_EQ(prompts.fileQuestions.size(), 1u);

    // Beside the setup: nothing is asked and the entry stays as written.
    prompts = {};
    // The archive now exists where the entry expects it.
    ASSERT_TRUE(WriteWholeFile(InTemp(L"data.zip"), "PK"));
    (void)DeleteFileAt(InTemp(L"unpack.txt"));  // there may be none
    // The output file was deleted first because the command appends; otherwise the line of the
    // first run would still stand before this one.
    RunCommands(CommandTiming::BeforeInstallation);
    EXPECT_TRUE(prompts.fileQuestions.empty());
    EXPECT_EQ(Lines(InTemp(L"unpack.txt")), L"x\"" + InTemp(L"data.zip") + L"\"\n");
}

}  // namespace
}  // namespace qz
