/*
 * Runs the setup's command entries at the moment each one names and keeps those meant for the
 * uninstallation in the install record. RunCommands walks the entries for one timing; RunCommand
 * puts in a chosen archive, parses, filters by platform and timing, expands variables and starts
 * the program or hands it to the shell. Running and recording both go through ExpandParameters,
 * whose refusal stops either. The start-up timing comes first: it clears ChosenDataArchive in the
 * run state, which LocateDataArchive then fills before the entry that needs it runs.
 */
#include "install/Commands.h"

#include <windows.h>

#include "config/Language.h"
#include "config/Variables.h"
#include "core/record/RecordEntryTexts.h"
#include "core/record/RecordSections.h"
#include "core/text/CommandLine.h"
#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"
#include "install/InstallRecord.h"
#include "platform/FileIO.h"
#include "platform/Shell.h"
#include "run/ActionFailure.h"
#include "run/MessagePump.h"
#include "run/RunEnd.h"
#include "run/RunState.h"
#include "run/UserPrompts.h"
#include "system/Programs.h"
#include "system/SystemInfo.h"

namespace qz {
namespace {

constexpr std::wstring_view kDataArchive = L"<CurrentDir>\\data.zip";
// Contains kDataArchive, so an entry that matches the marker also holds the path that
// WithChosenDataArchive replaces.
constexpr std::wstring_view kDataArchiveMarker = L"x \"<CurrentDir>\\data.zip\"";
constexpr std::wstring_view kStayMarker = L"<SetupTempDir>\\donotcontinue.txt";

bool IsWizardTiming(CommandTiming timing) {
    return timing == CommandTiming::AtUserInformation || timing == CommandTiming::AtFolderSelect;
}

// RunCommand compares these texts exactly with the entry's timing. The two uninstallation timings
// are missing here on purpose of the match: they fit no CommandTiming and so are never run by the
// setup.
std::wstring_view TimingText(CommandTiming timing) {
    switch (timing) {
        case CommandTiming::BeforeInstallation: return L"BEFORE INSTALLATION";
        case CommandTiming::AtUserInformation: return L"AT USER INFORMATION DIALOG";
        case CommandTiming::AtFolderSelect: return L"AT FOLDER SELECT DIALOG";
        case CommandTiming::AfterInstallation: return L"AFTER INSTALLATION";
    }
    return {};
}

// The chosen archive stands in for the missing one beside the setup.
std::wstring WithChosenDataArchive(std::wstring_view entry) {
    const std::wstring& chosen = Run().ChosenDataArchive;
    std::wstring text(entry);
    if (chosen.empty() || !FileExists(chosen) || !NamesDataArchive(entry)) return text;
    // An archive that is in its place by now wins over the chosen one.
    if (FileExists(ExpandVariables(kDataArchive))) return text;
    // Only the path is exchanged and the quotes around it stay: x "<CurrentDir>\data.zip" becomes
    // x "D:\data.zip" when D:\data.zip was chosen.
    if (const size_t at = FindTextAscii(text, kDataArchive); at != std::wstring::npos)
        text.replace(at, kDataArchive.size(), chosen);
    return text;
}

std::wstring_view RefusalText(CommandLineRefusal refusal) {
    switch (refusal) {
        case CommandLineRefusal::None: break;
        case CommandLineRefusal::LineBreak: return L"a value holds a line break";
        case CommandLineRefusal::PercentSign: return L"a value holds % for a batch file";
        case CommandLineRefusal::OutsideQuotes: return L"a value would stand outside the command interpreter's quotes";
    }
    return {};
}

// A command passed over for a reason of its own: a log line, and the run counts it as a failure.
void ReportRefused(std::wstring_view what, const std::wstring& program, std::wstring_view why) {
    ReportFailure(Run(), std::wstring(what) + program + L" (" + std::wstring(why) + L")");
}

// Why a command cannot go into the record, which holds it on one line, in fields of its own;
// empty when it can.
std::wstring_view UnrecordableBecause(const std::wstring& program, const RebuiltCommandLine& parameters) {
    // The refusal comes first; the text is looked at only when the parameters could be rebuilt.
    if (parameters.refusal != CommandLineRefusal::None) return RefusalText(parameters.refusal);
    for (const std::wstring* field : {&program, &parameters.text}) {
        switch (FieldRefusal(*field)) {
            case RecordFieldRefusal::LineBreak: return L"a value holds a line break";
            case RecordFieldRefusal::Separator: return L"a value holds the record's separator *?";
            case RecordFieldRefusal::None: break;
        }
    }
    return {};
}

// The uninstaller's record of an entry: program, parameters, window, wait, run as administrator.
void RecordForUninstall(std::wstring_view section, const CommandEntry& command) {
    // Variables are expanded now, so the record holds this run's values and not the variables'
    // names.
    const std::wstring program = ExpandVariables(command.program);
    const RebuiltCommandLine parameters = ExpandParameters(command.parameters, program);
    if (const std::wstring_view why = UnrecordableBecause(program, parameters); !why.empty())
        return ReportRefused(L"Command not recorded for the uninstallation: ", program, why);
    const std::optional<std::wstring> recorded = RecordableEntry(
        RecordedCommandText({program, parameters.text, command.window, command.wait, command.runAsAdministrator}), program);
    // The record leaves out a record it already holds.
    if (recorded) AddToInstallRecord(section, *recorded);
}

// A batch file directly in SetupTempDir is the setup's own: its lines get the run's values.
void ExpandBatchFile(const std::wstring& program) {
    // The length test comes first because size() - 4 would wrap around for a shorter path.
    if (program.size() < 4 || !SameText(std::wstring_view(program).substr(program.size() - 4), L".BAT")) return;
    // Batch files elsewhere, even in a subfolder of SetupTempDir, are left as they are.
    if (!SameText(ExtractFileDir(program), Run().SetupTempDir) || !FileExists(program)) return;
    const std::optional<std::string> bytes = ReadWholeFile(program);
    if (!bytes) return;
    // The text goes back in the encoding that decoding reports, with ANSI passed in as the
    // encoding to read it by.
    const DecodedText decoded = DecodeText(*bytes, TextEncoding::Ansi);
    (void)WriteWholeFile(program, EncodeText(ExpandVariables(decoded.text), decoded.encoding));  // passed over as before
}

}  // namespace

// The program must already be expanded, since its name decides which quoting rules apply. Values
// are expanded after the line is split into arguments, so a blank inside a value starts no new
// argument.
RebuiltCommandLine ExpandParameters(std::wstring_view parameters, std::wstring_view program) {
    return TransformArguments(parameters, ReaderOfProgram(program),
                              [](const std::wstring& value) { return ExpandVariables(value); });
}

bool NamesDataArchive(std::wstring_view entry) {
    return FindTextAscii(entry, kDataArchiveMarker) != std::wstring::npos;
}

void LocateDataArchive(std::wstring_view entry) {
    if (!NamesDataArchive(entry)) return;
    const std::wstring archive = ExpandVariables(kDataArchive);
    if (FileExists(archive)) return;
    RunState& run = Run();
    if (!run.SilentMode)
        Prompts().ShowMessage(FormattedLanguageText(L"Messages", 26, archive), run.Look.caption,
                              MB_OK | MB_ICONWARNING);
    const std::optional<std::wstring> chosen = Prompts().ChooseExistingFile(L"Archive File (*.zip)|*.zip");
    // QuitSetup must not return: the next line reads *chosen, which is empty after a cancelled
    // dialog.
    if (!chosen || !FileExists(*chosen)) QuitSetup();
    run.ChosenDataArchive = *chosen;
}

bool RunCommand(CommandTiming timing, std::wstring_view entryText) {
    // The chosen archive goes in before parsing, so the parsed parameters already name it.
    const std::optional<CommandEntry> entry = ParseCommandEntry(WithChosenDataArchive(entryText));
    if (!entry) return false;
    // An entry with any other platform text runs on both kinds of Windows.
    if ((entry->platform == L"32-BIT" && IsWindows64()) || (entry->platform == L"64-BIT" && !IsWindows64())) return false;

    // Uninstallation entries are recorded here and then leave at the timing test below, since
    // their timing is not "AFTER INSTALLATION".
    if (timing == CommandTiming::AfterInstallation) {
        if (entry->timing == L"BEFORE UNINSTALLATION") RecordForUninstall(kRecordExecBefore, *entry);
        if (entry->timing == L"AFTER UNINSTALLATION") RecordForUninstall(kRecordExecAfter, *entry);
    }
    if (entry->timing != TimingText(timing)) return false;

    const std::wstring program = ExpandVariables(entry->program);
    const RebuiltCommandLine parameters = ExpandParameters(entry->parameters, program);
    if (parameters.refusal != CommandLineRefusal::None) {
        ReportRefused(L"Command not run: ", program, RefusalText(parameters.refusal));
        return false;
    }
    const int show = ShowCommandOf(entry->window);
    // Has to happen before the start, because the command interpreter reads the file from disk.
    ExpandBatchFile(program);
    // Parameters, waiting and elevation apply only to a program file that exists; the shell gets
    // just the expanded program text and the window setting.
    if (FileExists(program))
        (void)RunProgram(Run(), nullptr, program, parameters.text, show, entry->wait == L"YES", entry->runAsAdministrator == L"YES");  // not started: passed over
    else
        (void)ShellOpen(nullptr, program, {}, {}, show);  // a web address or a document; its result is not ours to judge
    ProcessMessages();
    // Looked for as soon as the start returns, so a command that is not waited for may not have
    // written the marker yet.
    return IsWizardTiming(timing) && FileExists(ExpandVariables(kStayMarker));
}

bool RunCommands(CommandTiming timing) {
    const IniDocument& config = Run().SetupConfig;
    if (timing == CommandTiming::BeforeInstallation) {
        // A choice made in an earlier pass must not stand in for the archive again.
        Run().ChosenDataArchive.clear();
    }
    bool stay = false;
    for (const std::wstring& key : config.Keys(L"Commands")) {
        const std::wstring entry = config.ReadString(L"Commands", key);
        if (timing == CommandTiming::BeforeInstallation) LocateDataArchive(entry);
        // RunCommand stands left of || so that it is called for each entry; the other way round,
        // the first command asking to stay would keep the later ones from running.
        stay = RunCommand(timing, entry) || stay;
    }
    return stay;
}

}  // namespace qz
