/*
 * Requests a reboot with the process token as it stands and, only if that is refused, once more
 * with the shutdown privilege enabled. A callback in the run state can take the place of this
 * whole sequence.
 */
#include "system/Restart.h"

#include <windows.h>

#include "platform/UniqueHandle.h"
#include "run/RunState.h"

namespace qz {
namespace {

bool RequestReboot() { return ExitWindowsEx(EWX_REBOOT, 0) != FALSE; }

}  // namespace

void RebootSystem() {
    if (RequestReboot()) return;
    // Refused: the privilege exists in an administrator's token but is disabled by default.
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &rawToken)) return;
    const UniqueHandle token(rawToken);
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid)) return;
    // The call also reports success when the token lacks the privilege; the second request is then
    // refused like the first.
    if (AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr)) RequestReboot();
}

void RestartComputer(const RunState& run) {
    if (run.RequestRestart)
        run.RequestRestart();
    else
        RebootSystem();
}

}  // namespace qz
