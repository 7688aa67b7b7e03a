// The installation driver: the whole installation in one call, its phases in a fixed order.
#pragma once
#include <string>
#include <vector>

namespace qz {

// Installs the files, runs the action phases (shortcuts, associations, registry, INI files,
// updater settings, environment, registrations, commands), saves the record and then writes the
// Add/Remove Programs entry. Returns early, without a record, when a malformed [Files] entry
// ends the procedure. Every RunEnd raised meanwhile (a confirmed Cancel, Abort, a fatal failure,
// a record that cannot be saved) is passed on after the run is rolled back (Rollback.h).
void RunInstallation();

// The entries that set up the product's updater when [Setup] AutoCheckUpdate is on: one for
// WriteRegistryEntry (the Run value, under HKLM for an administrator, else HKCU) and four for
// WriteIniEntry ("<AppData>\<AppName>.ini"), in the order they are written.
struct UpdaterSettingEntries {
    std::wstring registryEntry;
    std::vector<std::wstring> iniEntries;
};
UpdaterSettingEntries MakeUpdaterSettingEntries();

}  // namespace qz
