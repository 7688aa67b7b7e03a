// Restarting the computer at the end of a setup.
#pragma once

namespace qz {

struct RunState;

// Asks Windows to restart (ExitWindowsEx, EWX_REBOOT); when that is refused, enables the
// shutdown privilege of the process's token and asks once more. Returns at once: the system
// shuts down in the background. Nothing is reported when the restart cannot be requested.
void RebootSystem();

// The restart the finish page asks for: `run.RequestRestart` when set (tests), else RebootSystem.
void RestartComputer(const RunState& run);

}  // namespace qz
