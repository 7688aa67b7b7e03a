// The registry keys of the system's settings that the setup changes and the uninstaller takes
// back: the environment variables and the desktop. Each is opened, never created, with
// KEY_ALL_ACCESS in the setup's own view (RegistrySetupView).
#pragma once
#include "platform/RegistryKey.h"
#include "run/RunState.h"

namespace qz {

// The machine's variables for an administrator ("SYSTEM\CurrentControlSet\Control\Session
// Manager\Environment" under HKLM), else the user's ("Environment" under HKCU). False (and the
// Win32 error in the key's LastError) when it does not open.
[[nodiscard]] bool OpenEnvironmentKey(const RunState& run, RegistryKey& key);

// The user's desktop settings ("Control Panel\Desktop" under HKCU: wallpaper, screen saver).
// False (and the Win32 error in the key's LastError) when it does not open.
[[nodiscard]] bool OpenDesktopKey(const RunState& run, RegistryKey& key);

}  // namespace qz
