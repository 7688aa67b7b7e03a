/*
 * Chooses the hive for the environment variables by the run's administrator flag and uses
 * HKEY_CURRENT_USER for the desktop; SettingAccess gives both openers the same rights and registry
 * view, and the opened key stays with the caller.
 */
#include "system/SettingKeys.h"

namespace qz {
namespace {

REGSAM SettingAccess(const RunState& run) { return KEY_ALL_ACCESS | RegistrySetupView(run.Setup64Bit); }

}  // namespace

bool OpenEnvironmentKey(const RunState& run, RegistryKey& key) {
    if (run.IsAdmin)
        return key.Open(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment",
                        SettingAccess(run));
    return key.Open(HKEY_CURRENT_USER, L"Environment", SettingAccess(run));
}

bool OpenDesktopKey(const RunState& run, RegistryKey& key) {
    return key.Open(HKEY_CURRENT_USER, L"Control Panel\\Desktop", SettingAccess(run));
}

}  // namespace qz
