// A hidden top-level window of the test's thread that counts the notices the engine sends: the
// broadcasts of changed fonts and environment, and the shell's association notices, for which
// it registers with shell32 (SHChangeNotifyRegister; Wine delivers them within the process).
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <string>

#include "platform/Shell.h"
#include "platform/SystemLibrary.h"

namespace qz::testing_support {

class ShellNotices {
public:
    ShellNotices() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &ShellNotices::Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClass;
        RegisterClassW(&windowClass);
        window_ = CreateWindowExW(0, kClass, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        using RegisterFn = ULONG(WINAPI*)(HWND, int, LONG, UINT, int, const SHChangeNotifyEntry*);
        const auto registerNotices = ProcAddress<RegisterFn>(Shell32(), "SHChangeNotifyRegister");
        const SHChangeNotifyEntry everywhere{nullptr, TRUE};
        if (registerNotices && window_)
            registration_ = registerNotices(window_, SHCNRF_ShellLevel | SHCNRF_InterruptLevel, SHCNE_ASSOCCHANGED,
                                            kShellNotice, 1, &everywhere);
    }
    ~ShellNotices() {
        using DeregisterFn = BOOL(WINAPI*)(ULONG);
        const auto deregister = ProcAddress<DeregisterFn>(Shell32(), "SHChangeNotifyDeregister");
        if (registration_ && deregister) deregister(registration_);
        if (window_) DestroyWindow(window_);
    }
    ShellNotices(const ShellNotices&) = delete;
    ShellNotices& operator=(const ShellNotices&) = delete;

    // Whether the window and the shell's registration are there: without them nothing is counted.
    bool Listening() const { return window_ && registration_; }
    // The counts, once the messages that are waiting have been handled.
    int FontChanges() { return Pumped().fontChanges_; }
    int EnvironmentChanges() { return Pumped().environmentChanges_; }
    int AssociationChanges() { return Pumped().associationChanges_; }

private:
    static constexpr wchar_t kClass[] = L"QzShellNoticesTest";
    static constexpr UINT kShellNotice = WM_APP + 17;

    ShellNotices& Pumped() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        return *this;
    }

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<ShellNotices*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && message == WM_FONTCHANGE) ++self->fontChanges_;
        if (self && message == WM_SETTINGCHANGE && lParam &&
            std::wstring(reinterpret_cast<const wchar_t*>(lParam)) == L"Environment")
            ++self->environmentChanges_;
        // Without SHCNRF_NewDelivery the event is the message's lParam.
        if (self && message == kShellNotice && (static_cast<LONG>(lParam) & SHCNE_ASSOCCHANGED))
            ++self->associationChanges_;
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND window_ = nullptr;
    ULONG registration_ = 0;
    int fontChanges_ = 0;
    int environmentChanges_ = 0;
    int associationChanges_ = 0;
};

}  // namespace qz::testing_support
