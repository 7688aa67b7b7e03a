// The install record "Uninstall.ini" that the uninstaller reads: built in Run().InstallRecord
// during the installation, saved in SetupTempDir and copied into the installation folder.
#pragma once
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "core/record/RecordSections.h"

namespace qz {

inline constexpr std::wstring_view kRecordWorkingName = L"qzuninstall.ini";  // in SetupTempDir

// Starts the run's record: the installed "Uninstall.ini" continued when the folder field is
// locked to an installation being updated, else a new empty one. Counters follow.
void OpenInstallRecord();

// Sections "Messages", "Updater" and "General", replacing earlier values of a continued record.
void WriteRecordHeader();

// One entry for the uninstaller; the caller has checked UninstallEnabled where it must. An entry
// that does not fit on one line is not written: false, with a log line and ErrorsOccurred set
// (actions whose entries can hold a line break check them first, with RecordableEntry).
bool AddToInstallRecord(std::wstring_view section, std::wstring_view value);

// One change of this run: into the run's journal always, so that a rollback takes it back, and
// into the record as AddToInstallRecord when `forUninstaller` and UninstallEnabled. False when
// the record refused it; an entry the journal cannot hold is a log line (the change then stays
// should the run be rolled back).
bool RecordChange(std::wstring_view section, std::wstring_view value, bool forUninstaller);
// The same for a value written over earlier data (AddOverwrittenToInstallRecord).
bool RecordOverwrittenChange(std::wstring_view section, std::wstring_view value, std::wstring_view earlier,
                             bool forUninstaller);
// Into the journal only: a change that the record lists otherwise, or never.
void JournalChange(std::wstring_view section, std::wstring_view value);
// Takes a journal entry of a list section back out: the change it announced was not made.
void WithdrawJournalChange(std::wstring_view section, std::wstring_view value);

// One entry of "RegistryValues" or "INIValues" for a value written over earlier data, with that
// data in the section's companion (core/record/InstallRecordDocument.h), for the uninstaller to put back.
// Both or neither, refused as AddToInstallRecord refuses.
bool AddOverwrittenToInstallRecord(std::wstring_view section, std::wstring_view value, std::wstring_view earlier);

// `entry`, made by a writer of core/record/RecordEntryTexts.h; nullopt, with a log line naming
// `what`, when the uninstaller could not read it back. The caller then passes over its action
// before doing any of it and reports that as the action's failure.
std::optional<std::wstring> RecordableEntry(std::optional<std::wstring> entry, std::wstring_view what);
// As above for the entry of `fields` (RecordEntryOf), named by its fields.
std::optional<std::wstring> RecordableEntry(std::initializer_list<std::wstring_view> fields);

// The entry of a path (RecordedPathText): checked with RecordablePath before the action, so that
// an action the record could not name is passed over (nullopt, with a log line) before it is
// done; added with AddPathToInstallRecord after it, refused as AddToInstallRecord refuses.
std::optional<std::wstring> RecordablePath(const std::wstring& path);
// RecordablePath for a file and each of the folders it may need (FolderCandidates).
bool RecordableWithFolders(const std::wstring& path);
bool AddPathToInstallRecord(std::wstring_view section, const std::wstring& path);
// A path this run put there: into the journal always, into the record as AddPathToInstallRecord
// when `forUninstaller` and UninstallEnabled (as RecordChange).
bool RecordPathChange(std::wstring_view section, const std::wstring& path, bool forUninstaller);

// Saves the record in SetupTempDir and releases it; with UninstallEnabled, writes it into the
// installation folder, where an earlier record is first renamed aside (ReplacedFiles.h), to be
// put back by a rollback. False, with a log line, when the installed record could not be
// written: the installation has then failed.
[[nodiscard]] bool SaveInstallRecord();

}  // namespace qz
