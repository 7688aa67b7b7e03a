#include "install/Installation.h"

#include <windows.h>

#include <string>
#include <vector>

#include "config/Language.h"
#include "config/Variables.h"
#include "core/record/RecordSections.h"
#include "install/AddRemoveEntry.h"
#include "install/Associations.h"
#include "install/Commands.h"
#include "install/EnvironmentEntries.h"
#include "install/IniEntries.h"
#include "install/InstallFiles.h"
#include "install/InstallRecord.h"
#include "install/Registrations.h"
#include "install/RegistryEntries.h"
#include "install/ReplacedFiles.h"
#include "install/Rollback.h"
#include "install/Shortcuts.h"
#include "platform/FsRedirection.h"
#include "platform/Shell.h"
#include "run/InstallProgress.h"
#include "run/MessagePump.h"
#include "run/RunEnd.h"
#include "run/RunState.h"
#include "run/UserPrompts.h"

namespace qz {
namespace {

std::wstring TrimmedFolder(std::wstring folder) {
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    while (!folder.empty() && blank(folder.back())) folder.pop_back();
    size_t start = 0;
    while (start < folder.size() && blank(folder[start])) ++start;
    folder.erase(0, start);
    if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return folder;
}

bool AssociationsChosen() {
    return Run().Fields->TaskCheck(TaskCheckBox::Associate).Chosen();
}

// A confirmed Cancel ends the installation between any two entries; it is then rolled back.
void EndIfCancelled() {
    if (Run().AbortRequested) AbortInstallation();
}
}  // namespace

UpdaterSettingEntries MakeUpdaterSettingEntries() {
    const RunState& run = Run();
    const IniDocument& config = run.SetupConfig;
    const std::wstring settings = L"<AppData>\\<AppName>.ini*?Setup*?";
    const std::wstring written = L"*?Yes*?Yes";
    UpdaterSettingEntries entries;
    entries.registryEntry = std::wstring(run.IsAdmin ? L"HKLM" : L"HKCU") +
                            L"\\Software\\Microsoft\\Windows\\CurrentVersion\\Run*?<AppName>*?REG_SZ*?"
                            L"\"<InstallDir>\\Updater.exe\" /X*?Yes*?Yes*?Default";
    entries.iniEntries = {
        settings + L"AutoCheckUpdate*?1" + written,
        settings + L"UpdateDay*?" + config.ReadString(L"Setup", L"UpdateDay", L"1") + written,
        settings + L"AutoSilentUpdate*?" +
            (config.ReadBool(L"Setup", L"AutoSilentUpdate", false) ? L"1" : L"0") + written,
        settings + L"LastCheckDate*?<FormatDate>" + written,
    };
    return entries;
}

namespace {

// Resets the run's flags, fixes the folder, shows the page's start and opens the record.
void PrepareInstallation(RunState& run) {
    run.AbortRequested = false;
    run.ErrorsOccurred = false;
    run.InstallJournal = InstallRecordDocument{};
    // From here on this is "<InstallDir>".
    run.Fields->SetInstallDir(TrimmedFolder(run.Fields->InstallDir()));
    // The folder may have changed since start-up.
    run.MainExecutable = ExpandVariables(run.SetupConfig.ReadString(L"Setup", L"MainExecutable"));
    ShowInstallPosition(0);
    ShowInstallTask(LanguageText(L"Install", 2));
    OpenInstallRecord();
    WriteRecordHeader();
}

void ShortcutPhase(const RunState& run) {
    ShowInstallTask(LanguageText(L"Install", 3));
    for (const std::wstring& key : run.SetupConfig.Keys(L"Shortcuts")) {
        EndIfCancelled();
        CreateShortcutEntry(run.SetupConfig.ReadString(L"Shortcuts", key));
    }
    ShowInstallFile(L"");
}

// Only when the check box is shown and ticked.
void AssociationPhase() {
    if (!AssociationsChosen()) return;
    const RunState& run = Run();
    ShowInstallTask(LanguageText(L"Install", 6));
    for (const std::wstring& key : run.SetupConfig.Keys(L"Extensions")) {
        EndIfCancelled();
        CreateAssociation(run.SetupConfig.ReadString(L"Extensions", key));
    }
    // Once for all entries, so that Explorer shows the new icons and verbs.
    NotifyAssociationsChanged();
    ShowInstallFile(L"");
}

void RegistryPhase(const RunState& run) {
    ShowInstallTask(LanguageText(L"Install", 4));
    for (const std::wstring& key : run.SetupConfig.Keys(L"Registry")) {
        EndIfCancelled();
        WriteRegistryEntry(run.SetupConfig.ReadString(L"Registry", key));
    }
    ShowInstallFile(L"");
}

void IniPhase(const RunState& run) {
    ShowInstallTask(LanguageText(L"Install", 5));
    for (const std::wstring& key : run.SetupConfig.Keys(L"INI")) {
        EndIfCancelled();
        WriteIniEntry(run.SetupConfig.ReadString(L"INI", key));
    }
    // Then the updater's settings: its Run value, then its INI values.
    if (run.SetupConfig.ReadBool(L"Setup", L"AutoCheckUpdate", false)) {
        const UpdaterSettingEntries updater = MakeUpdaterSettingEntries();
        WriteRegistryEntry(updater.registryEntry);
        for (const std::wstring& entry : updater.iniEntries) WriteIniEntry(entry);
    }
    ShowInstallFile(L"");
}

void EnvironmentPhase(const RunState& run) {
    ShowInstallTask(LanguageText(L"Install", 4));
    const std::vector<std::wstring> keys = run.SetupConfig.Keys(L"Environments");
    for (const std::wstring& key : keys) {
        EndIfCancelled();
        SetEnvironmentEntry(run.SetupConfig.ReadString(L"Environments", key));
    }
    // Running programs are told once, after the last entry.
    if (!keys.empty()) BroadcastEnvironmentChange();
    ShowInstallFile(L"");
}

void RegistrationAndCommandPhase(const RunState& run) {
    ShowInstallTask(LanguageText(L"Install", 10));
    ProcessMessages();
    // The file phase has blanked the entries of files it did not install.
    for (const std::wstring& key : run.SetupConfig.Keys(L"Others")) {
        EndIfCancelled();
        ProcessOtherEntry(run.SetupConfig.ReadString(L"Others", key));
    }
    ShowInstallFile(L"");
    EndIfCancelled();
    RunCommands(CommandTiming::AfterInstallation);
    EndIfCancelled();
}

// The phases that change the machine, in their fixed order. False when a malformed [Files]
// entry ended the installation procedure.
bool RunPhases(RunState& run) {
    // A 64-bit product is installed into the real system folders.
    const FsRedirectionOff redirection(run.Setup64Bit);
    ProcessMessages();
    if (!InstallFiles()) return false;
    // A new installation lists its own record; an update's record lists it already.
    if (run.UninstallEnabled && run.Fields->InstallDirEnabled())
        AddPathToInstallRecord(kRecordFiles, run.Fields->InstallDir() + L"\\" + std::wstring(kRecordName));
    ShortcutPhase(run);
    AssociationPhase();
    RegistryPhase(run);
    IniPhase(run);
    EnvironmentPhase(run);
    RegistrationAndCommandPhase(run);
    return true;
}

// A record that cannot be saved fails the installation: the uninstaller could not remove it.
[[noreturn]] void RecordNotSaved(const RunState& run) {
    if (!run.SilentMode)
        Prompts().ShowMessage(FormattedLanguageText(L"Messages", 14, run.Fields->InstallDir() + L"\\" + std::wstring(kRecordName)),
                              L"Setup", MB_OK | MB_ICONERROR);
    AbortInstallation();
}

// The page's end, the record and then the Add/Remove Programs entry that points at it; once both
// are there the run has ended well, and the files it replaced go.
void FinishInstallation(const RunState& run) {
    ShowInstallPosition(100);
    ShowInstallTask(LanguageText(L"Install", 10));
    ProcessMessages();
    const bool addRemoveEntry = run.UninstallEnabled && run.SetupConfig.ReadBool(L"Setup", L"ShowAddRemove", false);
    if (addRemoveEntry) RecordAddRemoveEntry();
    if (!SaveInstallRecord()) RecordNotSaved(run);
    if (addRemoveEntry) WriteAddRemoveEntry();
    DiscardReplacedFiles();
    ProcessMessages();
}

}  // namespace

void RunInstallation() {
    RunState& run = Run();
    try {
        PrepareInstallation(run);
        // A malformed [Files] entry: nothing more, no record.
        if (!RunPhases(run)) return;
        FinishInstallation(run);
    } catch (const RunEnd&) {
        RollBackInstallation();
        throw;
    }
}

}  // namespace qz
