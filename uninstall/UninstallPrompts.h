// The uninstaller's questions and reports, in the texts that the installation left in the
// record's [Messages] (0 the caption, 1 the question, 2 success, 3 the web page, 4 the running
// program, 5 the restart, 6 the rights, 7 the setting files). A silent run asks nothing.
#pragma once
#include <string>

#include "core/ini/IniDocument.h"

namespace qz {

struct RunState;

// [Messages] `number`, its "%n" made line breaks.
std::wstring RecordMessage(const IniDocument& record, int number);
// [Messages] 0, else the product's name.
std::wstring RecordCaption(const IniDocument& record);

enum class RunningProgram {
    NotRunning,  // or closed when asked
    GoOn,        // still running, and "UninstallForce" lets the uninstallation go on
    Cancelled,   // the user chose Cancel
    Refused,     // a silent run without "UninstallForce"
};

// The record's "MainExecutable" must not run while the product is removed: asked to be closed
// (message 4, OK and Cancel) until it has ended. With "UninstallForce" one OK goes on, and a
// silent run goes on; a silent run without it is refused.
RunningProgram CloseMainExecutable(RunState& run, const IniDocument& record);

// Message 7 about folders of the installation that still hold files it did not put there:
// true for Yes; false in a silent run (the user's files are never removed unasked) and, without
// asking, in the run of an upgrade (kUninstallUpgradeSwitch), which keeps them for the new copy.
bool AskRemoveSettingFiles(const RunState& run, const IniDocument& record);

// Reports success (message 2), offers the record's "UninstallURL" (message 3) and, with
// "UninstallRestart", asks whether to restart (message 5): true for Yes. Nothing in a silent run.
bool ReportRemoved(const RunState& run, const IniDocument& record);

}  // namespace qz
