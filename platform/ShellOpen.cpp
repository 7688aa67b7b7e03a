/*
 * Opens a target through ShellExecuteW from a run-time loaded shell32, passing null in place of
 * empty parameters or an empty folder.
 */
#include "platform/ShellOpen.h"

#include <shellapi.h>

#include "platform/SystemLibrary.h"

namespace qz {

bool ShellOpen(HWND owner, const std::wstring& target, const std::wstring& parameters, const std::wstring& folder) {
    using ShellExecuteWFn = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
    // Static, so the DLL stays loaded after the call; a failed load is kept as well, and later
    // calls then return false.
    static const ModuleHandle shell32 = LoadSystemLibrary(L"shell32.dll");
    const auto execute = ProcAddress<ShellExecuteWFn>(shell32.Get(), "ShellExecuteW");
    if (!execute) return false;
    const HINSTANCE result = execute(owner, L"open", target.c_str(), parameters.empty() ? nullptr : parameters.c_str(),
                                     folder.empty() ? nullptr : folder.c_str(), SW_SHOWNORMAL);
    // Values above 32 mean success.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace qz
