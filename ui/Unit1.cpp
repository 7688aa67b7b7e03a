/*
 * Makes the wizard's window on demand and turns its messages into calls on the form object. Create
 * only registers the window class; Handle, which Show also uses, makes the window on first need.
 * During creation WindowProc stores the form's pointer in the window, and later messages reach
 * HandleMessage through it. Closing runs FormCloseQuery and then DestroyWindow, whose WM_DESTROY
 * clears window_ and posts the quit message.
 */
#include "ui/Unit1.h"

#include "app/EarlyStop.h"
#include "app/RunState.h"
#include "config/Language.h"
#include "config/LanguageFiles.h"

namespace qz {
namespace {
constexpr wchar_t kFormClass[] = L"TForm1";
// Client area of the wizard: the 500x314 picture plus the button bar.
constexpr int kClientWidth = 503;
constexpr int kClientHeight = 360;
}  // namespace

TForm1::~TForm1() {
    // After the user has closed the form window_ is already null, so the window is not destroyed
    // twice.
    if (window_) DestroyWindow(window_);
}

bool TForm1::Create(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &TForm1::WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // Windows takes a system colour as a brush when it is given as the colour's index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kFormClass;
    // A class registered by an earlier Create is accepted, so a repeated call succeeds.
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    // Handle makes no window while this is null, so it is set only once the class is known to
    // exist.
    instance_ = instance;
    return true;
}

HWND TForm1::Handle() {
    if (window_ || !instance_) return window_;
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT r{0, 0, kClientWidth, kClientHeight};
    // Grows r from the client area to the whole window. Its left and top become negative, so the
    // size below is taken from differences.
    AdjustWindowRectEx(&r, style, FALSE, 0);
    CreateWindowExW(0, kFormClass, caption_.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                    r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance_, this);
    return window_;  // set by WM_NCCREATE
}

bool TForm1::Show() {
    if (!Handle()) return false;
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
    return true;
}

void TForm1::SetCaption(const std::wstring& caption) {
    caption_ = caption;
    // Without a window only caption_ changes, and Handle passes it on at creation.
    if (window_) SetWindowTextW(window_, caption_.c_str());
}

bool TForm1::LoadWizardBitmaps(const std::wstring& wizardBitmap, const std::wstring& headerBitmap) {
    auto load = [](const std::wstring& path) {
        return BitmapHandle(static_cast<HBITMAP>(
            LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
    };
    // Assigning frees the picture held before, also when the new one fails to load. If only the
    // header picture fails, the new wizard picture stays.
    wizardBitmap_ = load(wizardBitmap);
    if (!wizardBitmap_) return false;
    headerBitmap_ = load(headerBitmap);
    return headerBitmap_ != nullptr;
}

void TForm1::ComboLngChange() {
    const RunState& run = Run();
    LoadLanguage(LanguageFilePath(run.SetupTempDir, ComboLng.Text()));
    // The focus goes back to the list here once it is a control of its own.
}

void TForm1::ComboLngKeyPress(wchar_t& key) {
    if (key != L'\r') return;
    key = 0;
    BtnNextClick();
}

void TForm1::BtnNextClick() {
    // Checking the page being left and showing the next enabled one join here with the pages.
}

void TForm1::FormActivate() {
    RunState& run = Run();
    // Activation comes each time the user returns to the window; the flag in the run state lets
    // the rest happen once.
    if (!run.FirstActivation) return;
    run.FirstActivation = false;
    // The first enabled page is shown here once the wizard pages exist.
}

bool TForm1::FormCloseQuery() {
    // Until the wizard's pages exist, closing the form is the normal end of the run.
    CleanupSetupTempDir();
    return true;
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* creating = static_cast<TForm1*>(create->lpCreateParams);
        // Set here because messages such as WM_CREATE reach HandleMessage before CreateWindowExW
        // returns, and it passes window_ on.
        creating->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creating));
    }
    auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Messages before WM_NCCREATE, such as WM_GETMINMAXINFO, find no form yet. WM_NCDESTROY comes
    // after WM_DESTROY has cleared window_. Both get the default handling.
    if (!form || form->window_ != window) return DefWindowProcW(window, message, wParam, lParam);
    return form->HandleMessage(message, wParam, lParam);
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) FormActivate();
            // Goes on to DefWindowProcW, which gives the activated window the keyboard focus.
            break;
        case WM_CLOSE:
            if (FormCloseQuery()) DestroyWindow(window_);
            // Does not fall through to DefWindowProcW, which would destroy the window even if
            // FormCloseQuery had refused.
            return 0;
        case WM_DESTROY:
            window_ = nullptr;
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void ProcessMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // PeekMessageW has removed the quit message, so it is posted again with the same exit
            // code for the message loop further out. The return must follow at once, or this loop
            // would fetch it again without end.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace qz
