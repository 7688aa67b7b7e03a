// The uninstallation: everything an install record lists, undone in the opposite order of the
// installation.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/ini/IniDocument.h"

namespace qz {

// Exit codes of the uninstaller.
inline constexpr uint32_t kUninstallRemoved = 0;
inline constexpr uint32_t kUninstallCancelled = 1;  // the user answered No
inline constexpr uint32_t kUninstallFailed = 2;     // no record, or something could not be removed
inline constexpr uint32_t kUninstallRefused = 5;    // administrator rights needed, as the setup's code

// The switch with which a newer setup of the product starts the uninstaller of the copy it
// replaces: the user's files and settings stay, unasked (no message 7).
inline constexpr wchar_t kUninstallUpgradeSwitch[] = L"/UPGRADE";

// The record's [General] facts the reversal reads: Run().Setup64Bit from "x64".
void TakeRecordGeneral(const IniDocument& record);

struct UninstallOutcome {
    bool failed = false;                  // something could not be undone (logged)
    std::vector<std::wstring> waiting;    // the started program's file, once it has ended
    std::vector<std::wstring> marked;     // files in use, removed when Windows restarts
};

// "ExecBeforeUninstall"; registrations; environment; INI values; registry values and keys
// (associations among them); files (those in use marked for removal when Windows restarts,
// but `starterFile`, the running program that waits for this one); folders, and with message 7
// what else they hold; the Add/Remove Programs entry; "ExecAfterUninstall". A failure is
// logged and passed over.
UninstallOutcome RunUninstallation(const IniDocument& record, const std::wstring& starterFile = {});

// Once the started program has ended: its file, then the folders that are empty now.
void RemoveLeftovers(const IniDocument& record, UninstallOutcome& outcome);

}  // namespace qz
