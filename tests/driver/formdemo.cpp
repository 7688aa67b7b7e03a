// formdemo: a small form of class "TForm1" with the kinds of controls the wizard has, which
// the harness self-test drives through qzdriver's script. Every notification the program gets
// is written as a line into its event log (control 130), so a snap shows what a step made the
// program see. Closing asks "Quit the form demo?"; Yes ends it with exit code 0.
//
//   100 label "Hello"               106 button "&Greet": the label becomes "Hello, <name>"
//   101 edit box (the name)         107 button "&Ask": a Yes/No box owned by the form
//   102 editable combo box          108 progress bar, 0 to 10, at 3
//   103 drop-down list              109 button "Ste&p": the progress bar one step on
//   104 check box, unchecked        110 static with SS_NOTIFY (a link)
//   105 check box, checked          111 edit box (a folder), 112 button "&Browse...": the shell's
//   113 read-only rich edit             folder browser, preselecting C:\windows\system32
//   114 disabled button             130 the event log: a multi-line, read-only edit box
//   115 hidden static
//
// Log lines: "EN_CHANGE id text", "CBN_EDITCHANGE id text", "CBN_SELCHANGE id index",
// "BN_CLICKED id" (check boxes: "BN_CLICKED id state"), "STN_CLICKED id", "IDOK focus-id",
// "IDCANCEL focus-id", "ASK Yes|No", "BROWSE folder|cancelled".
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <string>

namespace {

constexpr wchar_t kFormClass[] = L"TForm1";
constexpr wchar_t kPreselected[] = L"C:\\windows\\system32";
constexpr int kLog = 130;

HWND g_form = nullptr;
std::wstring g_log;

HWND Item(int id) { return GetDlgItem(g_form, id); }

std::wstring Text(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

void Log(const std::wstring& line) {
    if (!g_log.empty()) g_log += L"\r\n";
    g_log += line;
    SetWindowTextW(Item(kLog), g_log.c_str());
}

HWND Make(const wchar_t* cls, int id, const wchar_t* text, DWORD style, int x, int y, int w, int h,
          DWORD exStyle = 0) {
    HWND control = CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, g_form,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleW(nullptr), nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return control;
}

void FillCombo(HWND combo, std::initializer_list<const wchar_t*> items) {
    for (const wchar_t* item : items) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
}

void CreateControls() {
    Make(L"STATIC", 100, L"Hello", SS_LEFT | SS_NOPREFIX, 10, 10, 200, 20);
    Make(L"EDIT", 101, L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 10, 35, 200, 22);
    FillCombo(Make(L"COMBOBOX", 102, L"", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 10, 65,
                   200, 120),
              {L"Alpha", L"Beta", L"Gamma"});
    HWND list = Make(L"COMBOBOX", 103, L"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 10, 95, 200, 120);
    FillCombo(list, {L"English", L"Deutsch", L"Fran\u00e7ais"});
    SendMessageW(list, CB_SETCURSEL, 0, 0);
    Make(L"BUTTON", 104, L"&Desktop icon", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 125, 150, 20);
    HWND startMenu = Make(L"BUTTON", 105, L"&Start menu", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 150, 150, 20);
    SendMessageW(startMenu, BM_SETCHECK, BST_CHECKED, 0);
    Make(L"BUTTON", 106, L"&Greet", BS_PUSHBUTTON | WS_TABSTOP, 220, 35, 90, 24);
    Make(L"BUTTON", 107, L"&Ask", BS_PUSHBUTTON | WS_TABSTOP, 220, 65, 90, 24);
    HWND progress = Make(PROGRESS_CLASSW, 108, L"", 0, 10, 180, 200, 16);
    SendMessageW(progress, PBM_SETRANGE32, 0, 10);
    SendMessageW(progress, PBM_SETSTEP, 1, 0);
    SendMessageW(progress, PBM_SETPOS, 3, 0);
    Make(L"BUTTON", 109, L"Ste&p", BS_PUSHBUTTON | WS_TABSTOP, 220, 176, 90, 24);
    Make(L"STATIC", 110, L"example.com", SS_LEFT | SS_NOTIFY, 10, 205, 150, 20);
    Make(L"EDIT", 111, L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 10, 230, 200, 22);
    Make(L"BUTTON", 112, L"&Browse...", BS_PUSHBUTTON | WS_TABSTOP, 220, 229, 90, 24);
    Make(L"RICHEDIT50W", 113, L"Licence\r\nSecond line", ES_MULTILINE | ES_READONLY | WS_BORDER, 320, 10, 90,
         50);
    EnableWindow(Make(L"BUTTON", 114, L"Disabled", BS_PUSHBUTTON, 320, 65, 90, 24), FALSE);
    ShowWindow(Make(L"STATIC", 115, L"Hidden", SS_LEFT, 320, 95, 90, 20), SW_HIDE);
    Make(L"EDIT", kLog, L"", WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY, 10, 260, 400, 60);
}

int CALLBACK BrowseCallback(HWND browser, UINT message, LPARAM lParam, LPARAM) {
    if (message == BFFM_INITIALIZED)
        SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(kPreselected));
    if (message == BFFM_SELCHANGED) {
        wchar_t path[MAX_PATH] = L"";
        SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path);
        SendMessageW(browser, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(path));
    }
    return 0;
}

void Browse() {
    wchar_t name[MAX_PATH] = L"";
    BROWSEINFOW info{};
    info.hwndOwner = g_form;
    info.pszDisplayName = name;
    info.lpszTitle = L"Choose the folder of the demo";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
    info.lpfn = BrowseCallback;
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    wchar_t path[MAX_PATH] = L"";
    if (chosen && SHGetPathFromIDListW(chosen, path)) {
        SetWindowTextW(Item(111), path);
        Log(L"BROWSE " + std::wstring(path));
    } else {
        Log(L"BROWSE cancelled");
    }
    CoTaskMemFree(chosen);
}

void Command(int id, int code, HWND control) {
    const std::wstring idText = std::to_wstring(id);
    switch (code) {
    case EN_CHANGE:
        if (id != kLog) Log(L"EN_CHANGE " + idText + L" " + Text(control));
        return;
    case CBN_EDITCHANGE: Log(L"CBN_EDITCHANGE " + idText + L" " + Text(control)); return;
    default: break;
    }
    if (id == 102 || id == 103) {
        if (code == CBN_SELCHANGE)
            Log(L"CBN_SELCHANGE " + idText + L" " + std::to_wstring(SendMessageW(control, CB_GETCURSEL, 0, 0)));
        return;
    }
    if (id == IDOK || id == IDCANCEL) {
        Log((id == IDOK ? L"IDOK " : L"IDCANCEL ") + std::to_wstring(GetDlgCtrlID(GetFocus())));
        return;
    }
    if (id == 110) {
        if (code == STN_CLICKED) Log(L"STN_CLICKED 110");
        return;
    }
    if (code != BN_CLICKED) return;
    if (id == 104 || id == 105) {
        Log(L"BN_CLICKED " + idText + L" " + std::to_wstring(SendMessageW(control, BM_GETCHECK, 0, 0)));
        return;
    }
    Log(L"BN_CLICKED " + idText);
    switch (id) {
    case 106: SetWindowTextW(Item(100), (L"Hello, " + Text(Item(101))).c_str()); break;
    case 107:
        Log(MessageBoxW(g_form, L"Proceed?", L"Form demo", MB_YESNO | MB_ICONQUESTION) == IDYES ? L"ASK Yes"
                                                                                              : L"ASK No");
        break;
    case 109: SendMessageW(Item(108), PBM_STEPIT, 0, 0); break;
    case 112: Browse(); break;
    default: break;
    }
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_COMMAND: Command(LOWORD(wp), HIWORD(wp), reinterpret_cast<HWND>(lp)); return 0;
    case WM_CLOSE:
        if (MessageBoxW(hwnd, L"Quit the form demo?", L"Form demo", MB_YESNO | MB_ICONQUESTION) == IDYES)
            DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 3;
    INITCOMMONCONTROLSEX common{sizeof common, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&common);
    HMODULE richEdit = LoadLibraryW(L"msftedit.dll");
    WNDCLASSW wc{};
    wc.lpfnWndProc = FormProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kFormClass;
    RegisterClassW(&wc);
    constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame{0, 0, 420, 330};
    AdjustWindowRectEx(&frame, kStyle, FALSE, WS_EX_CONTROLPARENT);
    g_form = CreateWindowExW(WS_EX_CONTROLPARENT, kFormClass, L"Form demo", kStyle, 40, 40,
                             frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance,
                             nullptr);
    CreateControls();
    ShowWindow(g_form, SW_SHOWNORMAL);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(g_form, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (richEdit) FreeLibrary(richEdit);
    CoUninitialize();
    return static_cast<int>(msg.wParam);
}
