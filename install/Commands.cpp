#include "install/Commands.h"

#include <windows.h>

#include "config/Language.h"
#include "config/Variables.h"
#include "core/lists/EntryList.h"
#include "core/text/CommandLine.h"
#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"
#include "install/InstallRecord.h"
#include "platform/FileIO.h"
#include "platform/Shell.h"
#include "run/MessagePump.h"
#include "run/RunEnd.h"
#include "run/RunState.h"
#include "run/UserPrompts.h"
#include "system/Programs.h"
#include "system/SystemInfo.h"

namespace qz {
namespace {

constexpr std::wstring_view kDataArchive = L"<CurrentDir>\\data.zip";
constexpr std::wstring_view kDataArchiveMarker = L"x \"<CurrentDir>\\data.zip\"";
constexpr std::wstring_view kStayMarker = L"<SetupTempDir>\\donotcontinue.txt";

bool IsWizardTiming(CommandTiming timing) {
    return timing == CommandTiming::AtUserInformation || timing == CommandTiming::AtFolderSelect;
}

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
    if (FileExists(ExpandVariables(kDataArchive))) return text;
    if (const size_t at = FindTextAscii(text, kDataArchive); at != std::wstring::npos)
        text.replace(at, kDataArchive.size(), chosen);
    return text;
}

// The uninstaller's record of an entry: program, parameters, window, wait, run as administrator.
void RecordForUninstall(std::wstring_view section, const CommandEntry& command) {
    // The record leaves out a record it already holds.
    AddToInstallRecord(section, ExpandVariables(command.program) + L"*?" + ExpandParameters(command.parameters) +
                                    L"*?" + command.window + L"*?" + command.wait + L"*?" + command.runAsAdministrator);
}

// A batch file directly in SetupTempDir is the setup's own: its lines get the run's values.
void ExpandBatchFile(const std::wstring& program) {
    if (program.size() < 4 || !SameText(std::wstring_view(program).substr(program.size() - 4), L".BAT")) return;
    if (!SameText(ExtractFileDir(program), Run().SetupTempDir) || !FileExists(program)) return;
    const std::optional<std::string> bytes = ReadWholeFile(program);
    if (!bytes) return;
    const DecodedText decoded = DecodeText(*bytes, TextEncoding::Ansi);
    WriteWholeFile(program, EncodeText(ExpandVariables(decoded.text), decoded.encoding));
}

}  // namespace

std::optional<CommandEntry> ParseCommandEntry(std::wstring_view entry) {
    std::vector<std::wstring> fields = SplitEntry(entry, kEntrySeparator);
    if (fields.size() != 7) return std::nullopt;
    return CommandEntry{fields[0], fields[1], UpperCase(fields[2]), UpperCase(fields[3]),
                        UpperCase(fields[4]), UpperCase(fields[5]), UpperCase(fields[6])};
}

std::wstring ExpandParameters(std::wstring_view parameters) {
    return TransformArguments(parameters, [](const std::wstring& value) { return ExpandVariables(value); });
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
    if (!chosen || !FileExists(*chosen)) QuitSetup();
    run.ChosenDataArchive = *chosen;
}

bool RunCommand(CommandTiming timing, std::wstring_view entryText) {
    const std::optional<CommandEntry> entry = ParseCommandEntry(WithChosenDataArchive(entryText));
    if (!entry) return false;
    if ((entry->platform == L"32-BIT" && IsWindows64()) || (entry->platform == L"64-BIT" && !IsWindows64())) return false;

    if (timing == CommandTiming::AfterInstallation) {
        if (entry->timing == L"BEFORE UNINSTALLATION") RecordForUninstall(L"ExecBeforeUninstall", *entry);
        if (entry->timing == L"AFTER UNINSTALLATION") RecordForUninstall(L"ExecAfterUninstall", *entry);
    }
    if (entry->timing != TimingText(timing)) return false;

    const std::wstring program = ExpandVariables(entry->program);
    const std::wstring parameters = ExpandParameters(entry->parameters);
    const int show = ShowCommandOf(entry->window);
    ExpandBatchFile(program);
    if (FileExists(program))
        RunProgram(nullptr, program, parameters, show, entry->wait == L"YES", entry->runAsAdministrator == L"YES");
    else
        ShellOpen(nullptr, program, {}, {}, show);  // a web address or a document; its result is not ours to judge
    ProcessMessages();
    return IsWizardTiming(timing) && FileExists(ExpandVariables(kStayMarker));
}

bool RunCommands(CommandTiming timing) {
    const IniDocument& config = Run().SetupConfig;
    if (timing == CommandTiming::BeforeInstallation) {
        Run().ChosenDataArchive.clear();
    }
    bool stay = false;
    for (const std::wstring& key : config.Keys(L"Commands")) {
        const std::wstring entry = config.ReadString(L"Commands", key);
        if (timing == CommandTiming::BeforeInstallation) LocateDataArchive(entry);
        stay = RunCommand(timing, entry) || stay;
    }
    return stay;
}

}  // namespace qz
