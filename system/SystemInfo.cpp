/*
 * Answers questions about the machine from the registry, the access token, the process list and
 * WinInet. DetectWindows reads the registry first and then lets the reported version number
 * override the name. The group checks build a SID, ask CheckTokenMembership where it exists and
 * otherwise walk the token's own group list. System functions that may be absent are looked up at
 * run time, so a missing one leads to a fallback or a negative answer. No state is kept here
 * between calls.
 */
#include "system/SystemInfo.h"

#include <tlhelp32.h>
#include <wininet.h>

#include <cwchar>
#include <optional>
#include <exception>
#include <vector>

#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"
#include "platform/FileIO.h"
#include "platform/RegistryKey.h"
#include "platform/SystemLibrary.h"
#include "platform/UniqueHandle.h"

namespace qz {

namespace {

std::optional<OSVERSIONINFOW> ReportedVersion() {
    OSVERSIONINFOW version{};
    // GetVersionExW fails unless the structure's size is filled in beforehand.
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(&version)) return std::nullopt;
    return version;
}

// A failed version query counts as not Windows 9x, so the callers then take the NT path.
bool IsWindows9x() {
    auto version = ReportedVersion();
    return version && version->dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

// Not std::runtime_error: its message string would bring a second std::string into the engine.
class BadProcessHandle : public std::exception {
public:
    const char* what() const noexcept override { return "Bad process handle"; }
};

}  // namespace

WindowsInfo DetectWindows(bool setup64Bit) {
    WindowsInfo info;
    bool server = false;

    RegistryKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                 RegistryReadAccess(setup64Bit))) {
        // A value that exists but cannot be read as text ends this step like any registry
        // error; what was read before it stays.
        bool readable = true;
        // After the first failed read `readable` is false and later calls return nullopt without
        // touching the key. A value that does not exist also gives nullopt but leaves `readable`
        // set, so the reads after it go on.
        auto read = [&](const wchar_t* name) -> std::optional<std::wstring> {
            if (!readable || !key.ValueExists(name)) return std::nullopt;
            auto text = key.ReadString(name);
            readable = text.has_value();
            return text;
        };
        auto installationType = read(L"InstallationType");
        auto productName = read(L"ProductName");
        // Needed before the naming step below, because one version number can stand for two
        // systems: 6.1 is Windows 7 or Windows Server 2008 R2.
        server = IsServerEdition(installationType, productName);
        if (productName) info.windowsName = *productName;
        if (auto version = read(L"CurrentVersion")) info.windowsVersion = *version;
        if (auto owner = read(L"RegisteredOwner")) info.registeredOwner = *owner;
        if (auto organization = read(L"RegisteredOrganization"))
            info.registeredOrganization = *organization;
    }

    // The basic structure: the numbers are those that the manifest's compatibility list lets
    // Windows report to this process.
    if (auto version = ReportedVersion())
        info.windowsName = WindowsNameFor(version->dwMajorVersion, version->dwMinorVersion, server,
                                          info.windowsName);
    return info;
}

bool IsWindows64() {
    try {
        return TOSInfo::IsWOW64();
    } catch (const std::exception&) {
        return false;
    }
}

bool TOSInfo::IsWOW64() {
#ifdef _WIN64
    // A 64-bit process runs on 64-bit Windows only; what callers ask is whether Windows is.
    return true;
#else
    using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
    // Looked up at run time because old 32-bit Windows versions lack the function; where it is
    // absent, Windows itself is taken as 32-bit.
    auto isWow64Process = ProcAddress<IsWow64ProcessFn>(Kernel32(), "IsWow64Process");
    if (!isWow64Process) return false;
    BOOL wow64 = FALSE;
    if (!isWow64Process(GetCurrentProcess(), &wow64))
        throw BadProcessHandle();
    return wow64 != FALSE;
#endif
}

// The SID has two sub-authorities, the builtin domain (32) and the group, so 544 gives
// S-1-5-32-544. AllocateAndInitializeSid allocates it, which is why SidPtr releases it with
// FreeSid.
SidPtr MakeBuiltinGroupSid(DWORD groupRid) {
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID sid = nullptr;
    if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, groupRid, 0, 0, 0,
                                  0, 0, 0, &sid))
        return SidPtr();
    return SidPtr(sid);
}

bool GroupsGrantMembership(const SID_AND_ATTRIBUTES* groups, DWORD count, PSID groupSid) {
    // Enabled (4) and not deny-only (0x10).
    constexpr DWORD kMask = SE_GROUP_ENABLED | SE_GROUP_USE_FOR_DENY_ONLY;
    // Masking leaves 4 for an enabled group, 0x14 for one that is both enabled and deny-only, and
    // 0 for a disabled one; only the first equals SE_GROUP_ENABLED.
    for (DWORD i = 0; i < count; ++i)
        if (EqualSid(groups[i].Sid, groupSid) && (groups[i].Attributes & kMask) == SE_GROUP_ENABLED)
            return true;
    return false;
}

bool IsUserInGroupByTokenGroups(PSID groupSid) {
    HANDLE rawToken = nullptr;
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &rawToken)) {
        // ERROR_NO_TOKEN means that the thread is not impersonating, so the process token is the
        // effective one. Any other error answers false, rather than judging the process's rights
        // in place of the thread's.
        if (GetLastError() != ERROR_NO_TOKEN) return false;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken)) return false;
    }
    UniqueHandle token(rawToken);

    DWORD size = 0;
    // This sizing call has no buffer, so it is expected to fail with ERROR_INSUFFICIENT_BUFFER and
    // leave the needed byte count in `size`. Any other outcome gives no usable size.
    if (GetTokenInformation(token.get(), TokenGroups, nullptr, 0, &size) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return false;
    // Pointer-aligned storage for the TOKEN_GROUPS structure.
    std::vector<uintptr_t> buffer(size / sizeof(uintptr_t) + 1);
    // The element count is rounded down and then raised by one, so the buffer is never too small
    // for `size`: with 8-byte pointers, 100 bytes become 13 elements, or 104 bytes.
    if (!GetTokenInformation(token.get(), TokenGroups, buffer.data(),
                             static_cast<DWORD>(buffer.size() * sizeof(uintptr_t)), &size))
        return false;
    // The SID pointers in the list point into `buffer`, which must therefore outlive the
    // membership check.
    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    return GroupsGrantMembership(groups->Groups, groups->GroupCount, groupSid);
}

bool IsUserInGroup(DWORD groupRid) {
    // Windows 9x has no access tokens to query, so the answer is given before any SID is built.
    if (IsWindows9x()) return true;
    SidPtr sid = MakeBuiltinGroupSid(groupRid);
    if (!sid) return false;

    // CheckTokenMembership exists from Windows 2000 on.
    if (LOBYTE(LOWORD(GetVersion())) >= 5) {
        using CheckTokenMembershipFn = BOOL(WINAPI*)(HANDLE, PSID, PBOOL);
        // GetModuleHandleW only finds a module that is already loaded and adds no reference, so
        // there is nothing to free.
        auto check = ProcAddress<CheckTokenMembershipFn>(GetModuleHandleW(L"advapi32.dll"),
                                                         "CheckTokenMembership");
        if (check) {
            BOOL member = FALSE;
            // A null token means the calling thread's effective token. A failing call counts as no
            // membership; the group list is read only when the function is not there.
            return check(nullptr, sid.get(), &member) && member;
        }
    }
    return IsUserInGroupByTokenGroups(sid.get());
}

bool IsAdministrator() { return IsUserInGroup(kAdministratorsGroup); }

bool IsPowerUser() { return IsUserInGroup(kPowerUsersGroup); }

bool HasAdminRights() { return IsAdministrator() || IsPowerUser(); }

int64_t FindProcess(const std::wstring& nameOrPath) {
    UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    // CreateToolhelp32Snapshot reports failure as INVALID_HANDLE_VALUE, which is not null, so the
    // null test alone would miss it.
    if (snapshot.get() == INVALID_HANDLE_VALUE || !snapshot) return kNoProcess;

    // Windows 9x lists full paths, the NT family bare file names.
    std::wstring wanted = UpperCase(IsWindows9x() ? nameOrPath : ExtractFileName(nameOrPath));
    PROCESSENTRY32W entry{};
    // Process32FirstW fails when dwSize is not set.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry)) {
        // The bound keeps the read inside the array even if a name fills it without a terminator.
        std::wstring name(entry.szExeFile, wcsnlen(entry.szExeFile, MAX_PATH));
        // The unsigned 32-bit identifier widens to int64_t without a sign, so it can never equal
        // kNoProcess (-1).
        if (UpperCase(name) == wanted) return entry.th32ProcessID;
    }
    return kNoProcess;
}

bool IsProcessRunning(const std::wstring& nameOrPath) {
    return FindProcess(nameOrPath) != kNoProcess;
}

namespace {

using InternetOpenWFn = HINTERNET(WINAPI*)(LPCWSTR, DWORD, LPCWSTR, LPCWSTR, DWORD);
using InternetOpenUrlWFn = HINTERNET(WINAPI*)(HINTERNET, LPCWSTR, LPCWSTR, DWORD, DWORD,
                                               DWORD_PTR);
using InternetCloseHandleFn = BOOL(WINAPI*)(HINTERNET);
using InternetGetConnectedStateFn = BOOL(WINAPI*)(LPDWORD, DWORD);

// A WinInet handle, closed with its owner through the looked-up close function.
class InternetHandle {
public:
    // Takes ownership of `handle`, which may be null after a failed open; the destructor then
    // closes nothing.
    InternetHandle(HINTERNET handle, InternetCloseHandleFn close)
        : handle_(handle), close_(close) {}
    ~InternetHandle() {
        if (handle_) close_(handle_);
    }
    // A copy would close the same handle twice.
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    HINTERNET Get() const { return handle_; }

private:
    HINTERNET handle_;
    InternetCloseHandleFn close_;
};

bool CanOpenProbeUrl() {
    // Locals are destroyed in reverse order, so `page` closes before `session`, and both before
    // `wininet`, the library that holds the close function they call. Keep this declaration first.
    ModuleHandle wininet = LoadSystemLibrary(L"wininet.dll");
    auto open = ProcAddress<InternetOpenWFn>(wininet.Get(), "InternetOpenW");
    auto openUrl = ProcAddress<InternetOpenUrlWFn>(wininet.Get(), "InternetOpenUrlW");
    auto close = ProcAddress<InternetCloseHandleFn>(wininet.Get(), "InternetCloseHandle");
    if (!open || !openUrl || !close) return false;

    InternetHandle session(open(L"Setup", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0),
                           close);
    if (!session.Get()) return false;
    // The flags make WinInet ask the server again, so that a cached copy of the page does not pass
    // for a connection.
    InternetHandle page(openUrl(session.Get(), kInternetProbeUrl, nullptr, 0,
                                INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE |
                                    INTERNET_FLAG_PRAGMA_NOCACHE,
                                0),
                        close);
    // The returned handle alone decides; neither the HTTP status nor the page's content is read.
    return page.Get() != nullptr;
}

}  // namespace

// The page is tried first and the call is synchronous, so an offline caller may wait for WinInet's
// timeouts before the state query runs.
bool HasInternetConnection() { return CanOpenProbeUrl() || IsConnectedState(); }

bool IsConnectedState() {
    ModuleHandle wininet = LoadSystemLibrary(L"wininet.dll");
    auto connectedState =
        ProcAddress<InternetGetConnectedStateFn>(wininet.Get(), "InternetGetConnectedState");
    DWORD flags = 0;
    // A missing function counts as not connected. The flags describing the kind of connection are
    // ignored.
    return connectedState && connectedState(&flags, 0);
}

}  // namespace qz
