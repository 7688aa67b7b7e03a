#include "platform/CommonControls.h"

#include <windows.h>

#include <commctrl.h>

#include "platform/SystemLibrary.h"

namespace qz {

bool InitCommonControlsOnce() {
    // By name, not by path: only a name load takes the version 6 that the manifest activates.
    // Loads by name search the system folder only (see RestrictDllSearchToSystem).
    static const ModuleHandle comctl32(LoadLibraryW(L"comctl32.dll"));
    static const bool initialised = [] {
        using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
        const auto init = ProcAddress<InitFn>(comctl32.Get(), "InitCommonControlsEx");
        const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
        return init && init(&classes);
    }();
    return initialised;
}

}  // namespace qz
