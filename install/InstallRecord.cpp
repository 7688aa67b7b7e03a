/*
 * Keeps two lists of the run's changes in the shared run state: the record, saved for the
 * uninstaller, and the journal, which a rollback works from. OpenInstallRecord must come before
 * WriteRecordHeader, since it replaces the document; entries follow. SaveInstallRecord writes the
 * record out and empties it, so an entry added later would not reach the saved files. An entry
 * refused by the record counts as a failure of the run, while one refused by the journal is just
 * logged.
 */
#include "install/InstallRecord.h"

#include <windows.h>

#include "core/record/RecordEntryTexts.h"
#include "core/record/RecordHeader.h"
#include "core/record/RecordSections.h"
#include "run/ActionFailure.h"
#include "run/RunState.h"
#include "config/Language.h"
#include "config/Variables.h"
#include "platform/FileIO.h"
#include "platform/FreshFiles.h"
#include "install/ReplacedFiles.h"
#include "platform/IniFile.h"
#include "core/record/InstallRecordDocument.h"
#include "install/InstallPaths.h"
#include "run/MessagePump.h"

namespace qz {
namespace {

constexpr int kMessageTexts = 8;  // [Uninstall] 0-7 become [Messages] 0-7
constexpr int kUpdaterTexts = 9;  // [Updater] 0-8

std::wstring WorkingRecordPath() { return Run().SetupTempDir + L"\\" + std::wstring(kRecordWorkingName); }

std::wstring InstallDir() { return Run().Fields ? Run().Fields->InstallDir() : std::wstring(); }

std::wstring InstalledRecordPath() { return InstallDir() + L"\\" + std::wstring(kRecordName); }

void NotRecorded(std::wstring_view section, std::wstring_view value) {
    ReportFailure(Run(), L"Not recorded for the uninstaller, the entry would span lines: " + std::wstring(section) + L": " +
                             std::wstring(value));
}

// A refused value is reported and passed over, so the rest of the header is still written.
void WriteHeaderValue(IniDocument& record, std::wstring_view section, std::wstring_view key, std::wstring_view value) {
    if (!record.WriteString(section, key, value)) NotRecorded(section, std::wstring(key) + L"=" + std::wstring(value));
}

// The installed record of the copy being updated, copied into SetupTempDir; false when there
// is none to continue or the copy fails.
bool CopyRecordToContinue() {
    const WizardFields* fields = Run().Fields;
    // An editable folder field means a new installation, which starts its own record even when the
    // folder already holds one.
    if (!fields || fields->InstallDirEnabled()) return false;
    const std::wstring installed = InstalledRecordPath();
    if (!FileExists(installed)) return false;
    // FALSE lets the copy overwrite a working record already in SetupTempDir. The run continues
    // from this copy, so the installed record stays as it was until SaveInstallRecord.
    return CopyFileW(installed.c_str(), WorkingRecordPath().c_str(), FALSE) != 0;
}

void WriteGeneralSection(IniDocument& record) {
    const RunState& run = Run();
    const IniDocument& config = run.SetupConfig;
    auto setup = [&](const wchar_t* key) { return config.ReadString(L"Setup", key); };
    RecordGeneral general;
    general.appName = setup(L"AppName");
    general.appVersion = setup(L"AppVersion");
    general.guid = setup(L"GUID");
    general.admin = config.ReadBool(L"Setup", L"Admin", true);
    general.x64 = run.Setup64Bit;
    general.installDir = InstallDir();
    general.mainExecutable = run.MainExecutable;
    general.programGroupDir = ResolveBuiltInVariable(L"<ProgramGroup>").value_or(std::wstring());
    general.uninstallKeys = run.UninstallEnabled;
    // Without an uninstaller these settings keep the defaults of RecordGeneral.
    if (run.UninstallEnabled) {
        if (config.ReadBool(L"Setup", L"VisitUninstallPage", false)) general.uninstallUrl = ExpandVariables(setup(L"UninstallURL"));
        general.uninstallForce = config.ReadBool(L"Setup", L"UninstallForce", false);
        general.uninstallRestart = config.ReadBool(L"Setup", L"UninstallRestart", false);
        general.silentMode = config.ReadBool(L"Setup", L"SilentUninstall", false);
    }
    if (config.ReadBool(L"Setup", L"Updater", false)) general.updateUrl = ExpandVariables(setup(L"UpdateURL"));
    for (const std::wstring& refused : WriteRecordGeneral(record, general)) NotRecorded(kRecordGeneral, refused);
}

}  // namespace

void OpenInstallRecord() {
    RunState& run = Run();
    if (CopyRecordToContinue()) {
        ProcessMessages();
        // Without a byte-order mark the earlier record is in the ANSI code page, and stays so.
        run.InstallRecord = InstallRecordDocument::Continue(LoadIniFile(WorkingRecordPath(), TextEncoding::Ansi));
        return;
    }
    run.InstallRecord = InstallRecordDocument{};
}

void WriteRecordHeader() {
    IniDocument& record = Run().InstallRecord.Document;
    // The texts are expanded now, with this run's variables, and stored under their numbers: text
    // 7 of [Uninstall] becomes key "7" of the messages section.
    for (int k = 0; k < kMessageTexts; ++k)
        WriteHeaderValue(record, kRecordMessages, std::to_wstring(k),
                         RecordHeaderText(ExpandVariables(LanguageText(L"Uninstall", k, L""))));
    for (int k = 0; k < kUpdaterTexts; ++k)
        WriteHeaderValue(record, kRecordUpdater, std::to_wstring(k),
                         RecordHeaderText(ExpandVariables(LanguageText(L"Updater", k, L""))));
    WriteGeneralSection(record);
}

bool AddToInstallRecord(std::wstring_view section, std::wstring_view value) {
    if (Run().InstallRecord.Add(section, value)) return true;
    NotRecorded(section, value);
    return false;
}

bool AddOverwrittenToInstallRecord(std::wstring_view section, std::wstring_view value, std::wstring_view earlier) {
    if (Run().InstallRecord.AddOverwritten(section, value, earlier)) return true;
    NotRecorded(section, value);
    return false;
}

// A change may be journaled before it is made, as SaveInstallRecord does; if it is then not made,
// WithdrawJournalChange takes the entry out.
void JournalChange(std::wstring_view section, std::wstring_view value) {
    if (!Run().InstallJournal.Add(section, value))
        Run().Log.AddLogLine(L"Not journaled, the entry would span lines: " + std::wstring(section) + L": " + std::wstring(value));
}

// Finds entries by their text, so `value` must equal what was journaled, upper and lower case
// included; each entry of the section with that text goes.
void WithdrawJournalChange(std::wstring_view section, std::wstring_view value) {
    IniDocument& journal = Run().InstallJournal.Document;
    for (const std::wstring& key : journal.Keys(section))
        if (journal.ReadString(section, key) == value) (void)journal.DeleteKey(section, key);  // the key exists
}

// The journal entry comes first, whatever the flags say. With `forUninstaller` or UninstallEnabled
// off the result is then true and the record stays untouched; else it is that of
// AddToInstallRecord.
bool RecordChange(std::wstring_view section, std::wstring_view value, bool forUninstaller) {
    JournalChange(section, value);
    return !(forUninstaller && Run().UninstallEnabled) || AddToInstallRecord(section, value);
}

bool RecordOverwrittenChange(std::wstring_view section, std::wstring_view value, std::wstring_view earlier,
                             bool forUninstaller) {
    RunState& run = Run();
    // A refusal here does not stop the record entry below, and the result speaks for the record
    // alone.
    if (!run.InstallJournal.AddOverwritten(section, value, earlier))
        run.Log.AddLogLine(L"Not journaled, the entry would span lines: " + std::wstring(section) + L": " + std::wstring(value));
    return !(forUninstaller && run.UninstallEnabled) || AddOverwrittenToInstallRecord(section, value, earlier);
}

std::optional<std::wstring> RecordableEntry(std::optional<std::wstring> entry, std::wstring_view what) {
    if (!entry) Run().Log.AddLogLine(L"Passed over, the uninstaller could not read its record entry back: " + std::wstring(what));
    return entry;
}

std::optional<std::wstring> RecordableEntry(std::initializer_list<std::wstring_view> fields) {
    std::wstring what;
    for (const std::wstring_view field : fields) what += (what.empty() ? L"" : L" ") + std::wstring(field);
    return RecordableEntry(RecordEntryOf(fields), what);
}

std::optional<std::wstring> RecordablePath(const std::wstring& path) {
    return RecordableEntry(RecordedPathText(path), path);
}

// Stops at the first refusal, whose log line names that folder or file. For "C:\App\a.dll" the
// order is "C:", "C:\App", then the file.
bool RecordableWithFolders(const std::wstring& path) {
    for (const std::wstring& folder : FolderCandidates(path))
        if (!RecordablePath(folder)) return false;
    return RecordablePath(path).has_value();
}

bool AddPathToInstallRecord(std::wstring_view section, const std::wstring& path) {
    if (const std::optional<std::wstring> recorded = RecordedPathText(path)) return AddToInstallRecord(section, *recorded);
    NotRecorded(section, path);
    return false;
}

// The journal takes the path as given, the record its RecordedPathText form, so a later
// WithdrawJournalChange needs the plain path.
bool RecordPathChange(std::wstring_view section, const std::wstring& path, bool forUninstaller) {
    JournalChange(section, path);
    return !(forUninstaller && Run().UninstallEnabled) || AddPathToInstallRecord(section, path);
}

bool SaveInstallRecord() {
    RunState& run = Run();
    // Taken before the document is emptied, since both files are written from these bytes.
    const std::string bytes = run.InstallRecord.Bytes();
    // The working copy is for the run's own commands; the installed one is the uninstaller's.
    static_cast<void>(WriteWholeFile(WorkingRecordPath(), bytes));
    run.InstallRecord = InstallRecordDocument{};
    if (!run.UninstallEnabled) return true;
    const std::wstring installed = InstalledRecordPath();
    // Journaled before the write, so that a rollback also knows of a file left by a failed one.
    JournalChange(kRecordFiles, installed);
    // An earlier record stays whole aside until the run has ended well.
    const bool cleared = !FileExists(installed) || MoveAsideForReplacement(installed);
    // No file there counts as cleared. When the earlier record cannot be moved aside, the write is
    // skipped and that record is not overwritten; the false result makes FinishInstallation abort,
    // which rolls the run back.
    if (cleared && ReplaceFileContents(installed, bytes)) return true;
    run.Log.AddLogLine(L"Error saving the install record: " + installed);
    return false;
}

}  // namespace qz
