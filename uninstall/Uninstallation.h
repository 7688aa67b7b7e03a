// The uninstallation: everything an install record lists, undone in the opposite order of the
// installation.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/ini/IniDocument.h"

namespace qz {

struct RunState;

// Exit codes of the uninstaller.
inline constexpr uint32_t kUninstallRemoved = 0;
inline constexpr uint32_t kUninstallCancelled = 1;  // the user answered No
inline constexpr uint32_t kUninstallFailed = 2;     // no record, or something could not be removed
inline constexpr uint32_t kUninstallRefused = 5;    // administrator rights needed, as the setup's code

// The switch with which a newer setup of the product starts the uninstaller of the copy it
// replaces: the user's files and settings stay, unasked (no message 7).
inline constexpr wchar_t kUninstallUpgradeSwitch[] = L"/UPGRADE";

// The record's [General] facts the reversal reads: `run.Setup64Bit` from "x64".
void TakeRecordGeneral(RunState& run, const IniDocument& record);

struct UninstallOutcome {
    bool failed = false;                  // something could not be undone (logged)
    std::vector<std::wstring> waiting;    // the started program's file, once it has ended
    std::vector<std::wstring> marked;     // files in use, removed when Windows restarts
    std::vector<std::wstring> record;     // the record's own file, removed last
};

// "ExecBeforeUninstall"; registrations; environment; INI values; registry values and keys
// (associations among them); files (those in use marked for removal when Windows restarts,
// but `starterFile`, the running program that waits for this one, and the record "Uninstall.ini"
// itself); folders, and with message 7 what else they hold; "ExecAfterUninstall". A failure is
// logged and passed over. Every step finds what is gone or put back already and passes over
// it, so that a run that ended early (killed, crashed) is completed by running it again.
UninstallOutcome RunUninstallation(RunState& run, const IniDocument& record, const std::wstring& starterFile = {});

// Once the started program has ended: its file, then the record and the Add/Remove Programs
// entry, the last traces by which the uninstallation can be run again, then the folders that
// are empty now. A failure sets `outcome.failed`.
void RemoveLeftovers(RunState& run, const IniDocument& record, UninstallOutcome& outcome);

}  // namespace qz
