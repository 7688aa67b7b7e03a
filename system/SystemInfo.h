// The unit SystemInfo: which Windows runs and whether it is 64-bit, the user's rights, running
// processes, the internet connection, and the switch for WOW64 file-system redirection.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "system/WindowsName.h"

// The page that HasInternetConnection opens: small, plain HTTP, always up.
#ifndef QZ_INTERNET_PROBE_URL
#define QZ_INTERNET_PROBE_URL L"http://www.example.com/"
#endif

namespace qz {

inline constexpr wchar_t kInternetProbeUrl[] = QZ_INTERNET_PROBE_URL;

// What DetectWindows finds; the run state holds it for the rest of the run.
struct WindowsInfo {
    std::wstring windowsName{kUnknownWindowsName};
    std::wstring windowsVersion;  // the registry's CurrentVersion, e.g. "6.1"
    std::wstring registeredOwner;
    std::wstring registeredOrganization;
};

// Reads the version key of HKEY_LOCAL_MACHINE (in the 64-bit view for a 64-bit setup) and names
// the Windows by the version numbers that Windows reports to this process.
[[nodiscard]] WindowsInfo DetectWindows(bool setup64Bit);

class TOSInfo {
public:
    TOSInfo() = delete;
    // True when the Windows is 64-bit: a 32-bit process running under WOW64, or any 64-bit
    // process. Throws a std::exception saying "Bad process handle" when IsWow64Process fails.
    [[nodiscard]] static bool IsWOW64();
};

// IsWOW64 for the decisions that cannot stop at a failing probe (platform fields, the
// redirection switch): a failure counts as 32-bit Windows.
[[nodiscard]] bool IsWindows64();

inline constexpr DWORD kAdministratorsGroup = 544;  // S-1-5-32-544
inline constexpr DWORD kPowerUsersGroup = 547;      // S-1-5-32-547

// Membership of the caller's effective token in the builtin group with relative identifier
// `groupRid`; always true on Windows 9x.
[[nodiscard]] bool IsUserInGroup(DWORD groupRid);
[[nodiscard]] bool IsAdministrator();
[[nodiscard]] bool IsPowerUser();
// Administrators or Power Users.
[[nodiscard]] bool HasAdminRights();

struct SidDeleter {
    void operator()(void* sid) const { FreeSid(sid); }
};
using SidPtr = std::unique_ptr<void, SidDeleter>;
// S-1-5-32-<groupRid>; empty when it cannot be built.
[[nodiscard]] SidPtr MakeBuiltinGroupSid(DWORD groupRid);

// The membership test for Windows without CheckTokenMembership: the group list of the thread's
// token, else of the process's token.
[[nodiscard]] bool IsUserInGroupByTokenGroups(PSID groupSid);
// True when one of the groups is `groupSid`, enabled and not deny-only.
[[nodiscard]] bool GroupsGrantMembership(const SID_AND_ATTRIBUTES* groups, DWORD count, PSID groupSid);

inline constexpr int64_t kNoProcess = -1;
// The identifier of the first process whose executable has the file name of `nameOrPath`
// (letter case aside), or kNoProcess.
[[nodiscard]] int64_t FindProcess(const std::wstring& nameOrPath);
[[nodiscard]] bool IsProcessRunning(const std::wstring& nameOrPath);

// Opens kInternetProbeUrl through WinInet; when that fails, asks IsConnectedState.
[[nodiscard]] bool HasInternetConnection();
// WinInet's own idea of whether the machine is connected.
[[nodiscard]] bool IsConnectedState();

}  // namespace qz
