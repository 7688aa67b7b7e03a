// The install record "Uninstall.ini" that the uninstaller reads: built in Run().InstallRecord
// during the installation, saved in SetupTempDir and copied into the installation folder.
#pragma once
#include <string>
#include <string_view>

namespace qz {

inline constexpr std::wstring_view kRecordWorkingName = L"qzuninstall.ini";  // in SetupTempDir
inline constexpr std::wstring_view kRecordName = L"Uninstall.ini";           // in the installation folder

// Starts the run's record: the installed "Uninstall.ini" continued when the folder field is
// locked to an installation being updated, else a new empty one. Counters follow.
void OpenInstallRecord();

// Sections "Messages", "Updater" and "General", replacing earlier values of a continued record.
void WriteRecordHeader();

// One entry for the uninstaller; the caller has checked UninstallEnabled where it must.
void AddToInstallRecord(std::wstring_view section, std::wstring_view value);

// One entry of "RegistryValues" or "INIValues" for a value written over earlier data, with that
// data in the section's companion (run/InstallRecordDocument.h), for the uninstaller to put back.
void AddOverwrittenToInstallRecord(std::wstring_view section, std::wstring_view value, std::wstring_view earlier);

// Saves the record in SetupTempDir and releases it; with UninstallEnabled, copies it into the
// installation folder. A failure of the copy is ignored.
void SaveInstallRecord();

}  // namespace qz
