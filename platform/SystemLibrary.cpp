/*
 * Finds the folder of the process's system DLLs and loads libraries from it by full path.
 * LoadSystemLibrary asks for that folder on each call and returns an empty handle when there is
 * none. RestrictDllSearchToSystem is separate: it changes the search state of the whole process
 * and reports how far it got.
 */
#include "platform/SystemLibrary.h"

#include "platform/FileIO.h"

namespace qz {

namespace {

// Not in Windows XP's kernel32 (SetDefaultDllDirectories arrived with Windows 8 and an update
// of Windows 7), so both are looked up instead of imported.
using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
using SetDllDirectoryWFn = BOOL(WINAPI*)(LPCWSTR);
using GetSystemWow64DirectoryWFn = UINT(WINAPI*)(LPWSTR, UINT);

#ifndef LOAD_LIBRARY_SEARCH_SYSTEM32
constexpr DWORD LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x00000800;
#endif

// On success `query` returns the length without the terminator, otherwise the size it needs with
// it. If 300 is needed, the first call returns 300, the buffer grows from 260 to 300 and the
// second call returns 299. A failure (0), or a second result that still does not fit, gives an
// empty string.
std::wstring FolderFrom(UINT (*query)(LPWSTR, UINT)) {
    std::wstring folder(MAX_PATH, L'\0');
    UINT length = query(folder.data(), static_cast<UINT>(folder.size()));
    if (length >= folder.size()) {
        folder.resize(length);
        length = query(folder.data(), static_cast<UINT>(folder.size()));
    }
    folder.resize(length < folder.size() ? length : 0);
    return folder;
}

}  // namespace

HMODULE Kernel32() { return GetModuleHandleW(L"kernel32.dll"); }

DllSearchRestriction RestrictDllSearchToSystem() {
    auto setDefault =
        ProcAddress<SetDefaultDllDirectoriesFn>(Kernel32(), "SetDefaultDllDirectories");
    // Tried first as the stricter setting; when the call exists but fails, SetDllDirectoryW still
    // gets its turn.
    if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32))
        return DllSearchRestriction::SystemFolderOnly;
    auto setDllDirectory = ProcAddress<SetDllDirectoryWFn>(Kernel32(), "SetDllDirectoryW");
    if (setDllDirectory && setDllDirectory(L"")) return DllSearchRestriction::CurrentFolderRemoved;
    return DllSearchRestriction::None;
}

std::wstring SystemLibraryFolder() {
#ifndef _WIN64
    // Fails on 32-bit Windows, which has no WOW64 folder.
    static auto wow64Directory =
        ProcAddress<GetSystemWow64DirectoryWFn>(Kernel32(), "GetSystemWow64DirectoryW");
    if (wow64Directory) {
        // The lambda can become a plain function pointer only because wow64Directory is static and
        // needs no capture.
        std::wstring folder = FolderFrom([](LPWSTR buffer, UINT size) {
            return wow64Directory(buffer, size);
        });
        if (!folder.empty()) return folder;
    }
#endif
    return FolderFrom([](LPWSTR buffer, UINT size) { return GetSystemDirectoryW(buffer, size); });
}

ModuleHandle LoadSystemLibrary(const std::wstring& fileName) {
    std::wstring folder = SystemLibraryFolder();
    if (folder.empty()) return ModuleHandle();
    return ModuleHandle(
        LoadLibraryExW(JoinPath(folder, fileName).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

}  // namespace qz
