// The programs an installation left for its uninstallation: "ExecBeforeUninstall" and
// "ExecAfterUninstall" entries, each program + "*?" + parameters + "*?" + window + "*?" + wait
// + "*?" + run as administrator, already expanded when they were recorded.
#pragma once
#include <string_view>

#include "core/ini/IniDocument.h"

namespace qz {

struct RunState;

// Runs the entries of `section` in the order recorded: an existing program through
// RunProgram (waiting when the wait field is "YES"), anything else opened by the shell. The
// parameters go to the program as recorded, neither expanded nor split again: the setup quoted
// their values for the program (for cmd.exe as cmd.exe reads them) when it recorded them.
void RunUninstallCommands(RunState& run, const IniDocument& record, std::wstring_view section);

}  // namespace qz
