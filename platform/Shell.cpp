/*
 * Calls shell32 functions through pointers looked up at run time, and sends change messages to the
 * top-level windows. Shell32() keeps its module handle in a function static, so the pointers
 * cached from it stay valid between calls. A missing export ends in false or in a skipped notice,
 * as each pointer is checked before use. The broadcasts do not use shell32.
 */
#include "platform/Shell.h"

#include <shlobj.h>

#include "platform/SystemLibrary.h"

namespace qz {
namespace {

using ShellExecuteExWFn = BOOL(WINAPI*)(SHELLEXECUTEINFOW*);
using ShellExecuteWFn = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
using SHChangeNotifyFn = void(WINAPI*)(LONG, UINT, LPCVOID, LPCVOID);

// A broadcast waits at most this long for each window, so that a hung one cannot stop the run.
constexpr UINT kBroadcastTimeoutMs = 5000;

void Broadcast(UINT message, LPARAM parameter) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(HWND_BROADCAST, message, 0, parameter, SMTO_ABORTIFHUNG, kBroadcastTimeoutMs, &result);
}

// The result points into `text`, so it must not outlive that string.
const wchar_t* OrNull(const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); }

}  // namespace

HMODULE Shell32() {
    static const ModuleHandle shell32 = LoadSystemLibrary(L"shell32.dll");
    return shell32.Get();
}

bool ShellExecuteWith(SHELLEXECUTEINFOW& info) {
    // A null pointer is cached too, so a failed lookup is not tried again.
    static const auto execute = ProcAddress<ShellExecuteExWFn>(Shell32(), "ShellExecuteExW");
    return execute && execute(&info);
}

bool ShellOpen(HWND owner, const std::wstring& file, const std::wstring& parameters,
               const std::wstring& folder, int showCommand) {
    static const auto execute = ProcAddress<ShellExecuteWFn>(Shell32(), "ShellExecuteW");
    if (!execute) return false;
    const HINSTANCE result =
        execute(owner, L"open", file.c_str(), OrNull(parameters), OrNull(folder), showCommand);
    // The HINSTANCE is a status number, not a module: 2 (file not found) gives false, 42 gives
    // true.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

void NotifyAssociationsChanged() {
    static const auto notify = ProcAddress<SHChangeNotifyFn>(Shell32(), "SHChangeNotify");
    if (notify) notify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

void BroadcastFontChange() { Broadcast(WM_FONTCHANGE, 0); }

void BroadcastEnvironmentChange() { Broadcast(WM_SETTINGCHANGE, reinterpret_cast<LPARAM>(L"Environment")); }

}  // namespace qz
