#include "ui/WizardForm.h"

#include "config/Language.h"
#include "config/LanguageFiles.h"
#include "platform/Dialogs.h"
#include "run/MessagePump.h"
#include "run/RunEnd.h"
#include "run/RunState.h"

namespace qz {
namespace {
// The window class that tools and tests look for.
constexpr wchar_t kFormClass[] = L"TForm1";
// Client area of the wizard: the 500x314 picture plus the button bar.
constexpr int kClientWidth = 503;
constexpr int kClientHeight = 360;
}  // namespace

WizardForm::~WizardForm() {
    if (window_) DestroyWindow(window_);
}

bool WizardForm::Create(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &WizardForm::WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kFormClass;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    instance_ = instance;
    return true;
}

HWND WizardForm::Handle() {
    if (window_ || !instance_) return window_;
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT r{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&r, style, FALSE, 0);
    // window_ is set at WM_NCCREATE; a creation that fails after it has destroyed the window.
    if (!CreateWindowExW(0, kFormClass, Run().Look.caption.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                         r.right - r.left, r.bottom - r.top, nullptr, nullptr, instance_, this))
        window_ = nullptr;
    return window_;
}

bool WizardForm::Show() {
    if (!Handle()) return false;
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
    return true;
}

std::wstring WizardForm::Caption() const {
    return Run().Look.caption;
}

bool WizardForm::LoadWizardBitmaps(const std::wstring& wizardBitmap, const std::wstring& headerBitmap) {
    auto load = [](const std::wstring& path) {
        return BitmapHandle(static_cast<HBITMAP>(
            LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
    };
    wizardBitmap_ = load(wizardBitmap);
    if (!wizardBitmap_) return false;
    headerBitmap_ = load(headerBitmap);
    return headerBitmap_ != nullptr;
}

HWND WizardForm::BoxOwner() const {
    return window_ && IsWindowVisible(window_) ? window_ : nullptr;
}

int WizardForm::ShowMessage(std::wstring_view text, std::wstring_view caption, unsigned flags, bool ownerless) {
    return ShowMessageBox(ownerless ? nullptr : BoxOwner(), text, caption, flags);
}

OverwriteAnswer WizardForm::AskOverwrite(std::wstring_view text, std::wstring_view caption) {
    return AskOverwriteQuestion(BoxOwner(), std::wstring(text), std::wstring(caption));
}

bool WizardForm::ConfirmAbortInstallation() {
    RunState& run = Run();
    const int answer = ShowMessageBox(BoxOwner(), ExpandedLanguageText(L"Messages", 1),
                                      ExpandedLanguageText(L"Messages", 0),
                                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer != IDYES) return false;
    run.AbortRequested = true;
    ProcessMessages();
    return true;
}

void WizardForm::ComboLngChange(int index) {
    RunState& run = Run();
    run.LanguageIndex = index;
    LoadLanguage(LanguageFilePath(run.SetupTempDir, CurrentLanguageName(run)));
    if (window_) SetWindowTextW(window_, run.Look.caption.c_str());
    // The focus goes back to the list here once it is a control of its own.
}

void WizardForm::ComboLngKeyPress(wchar_t& key) {
    if (key != L'\r') return;
    key = 0;
    BtnNextClick();
}

void WizardForm::BtnNextClick() {
    // Checking the page being left and showing the next enabled one join here with the pages.
}

void WizardForm::FormActivate() {
    RunState& run = Run();
    if (!run.FirstActivation) return;
    run.FirstActivation = false;
    // The first enabled page is shown here once the wizard pages exist.
}

bool WizardForm::FormCloseQuery() {
    // Until the wizard's pages exist, closing the form is the normal end of the run; the
    // program entry cleans up once the message loop has ended.
    return true;
}

LRESULT CALLBACK WizardForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* creating = static_cast<WizardForm*>(create->lpCreateParams);
        creating->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creating));
    }
    auto* form = reinterpret_cast<WizardForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form || form->window_ != window) return DefWindowProcW(window, message, wParam, lParam);
    // No exception may cross the system's code that called this procedure: a run that ends
    // inside a message ends once the message has been handled.
    try {
        return form->HandleMessage(message, wParam, lParam);
    } catch (const RunEnd& end) {
        DeferRunEnd(end.exitCode);
        return 0;
    }
}

LRESULT WizardForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) FormActivate();
            break;
        case WM_CLOSE:
            if (FormCloseQuery()) DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY: {
            const LRESULT result = DefWindowProcW(window_, message, wParam, lParam);
            window_ = nullptr;
            return result;
        }
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace qz
