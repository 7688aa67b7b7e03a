// boxdemo: a small GUI program that the harness self-test drives through qzdriver.
//
//   boxdemo boxes      a fixed series of message boxes; the exit code encodes the answers
//   boxdemo looks      boxes with each system icon, an icon of their own or none, with other
//                      default buttons than the first, one of them owned by a window
//   boxdemo echo ARG.. one box "Arguments" whose lines are the working folder, then each ARG
//   boxdemo env NAME   one box "Environment" with NAME=value of that variable
//   boxdemo exit CODE  exits at once with CODE (unsigned, decimal or 0x hex)
//   boxdemo window     a main window; closing it asks "Quit the demo?" (Yes quits with 70000)
//   boxdemo hang       never ends
//   boxdemo spawn ARG.. runs "boxdemo ARG..." as a child, waits, exits with its exit code
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr wchar_t kWindowClass[] = L"QzBoxDemoWindow";
constexpr int kWindowExitCode = 70000;

using UniqueHandle = std::unique_ptr<void, decltype(&CloseHandle)>;

// 100000 + retries * 10000 + the answers to the error, question, OK/Cancel and Yes/No boxes,
// one decimal digit each (IDOK 1 ... IDNO 7).
int RunBoxes() {
    MessageBoxW(nullptr, L"Gr\u00fc\u00dfe from the demo\nSecond line\twith a tab",
                L"Box demo \u2013 welcome", MB_OK | MB_ICONINFORMATION);
    int retries = 0;
    int error;
    while ((error = MessageBoxW(nullptr, L"Could not copy C:\\Demo\\file.txt.\nRetry?", L"Setup",
                                MB_ABORTRETRYIGNORE | MB_ICONERROR)) == IDRETRY)
        ++retries;
    int question = MessageBoxW(nullptr, L"Continue the installation?", L"Question",
                               MB_YESNO | MB_ICONQUESTION);
    int okCancel = MessageBoxW(nullptr, L"A box with Cancel", L"Unanswered", MB_OKCANCEL);
    int yesNo =
        MessageBoxW(nullptr, L"A box without Cancel", L"Unanswered", MB_YESNO | MB_DEFBUTTON2);
    return 100000 + retries * 10000 + error * 1000 + question * 100 + okCancel * 10 + yesNo;
}

int Echo(int argc, wchar_t** argv) {
    wchar_t cwd[MAX_PATH] = L"";
    GetCurrentDirectoryW(MAX_PATH, cwd);
    std::wstring text = cwd;
    for (int i = 2; i < argc; ++i) text += L"\n" + std::wstring(argv[i]);
    MessageBoxW(nullptr, text.c_str(), L"Arguments", MB_OK);
    return 0;
}

int Env(const wchar_t* name) {
    wchar_t value[4096] = L"";
    DWORD n = GetEnvironmentVariableW(name, value, 4096);
    std::wstring text = std::wstring(name) + L"=" + (n ? value : L"");
    MessageBoxW(nullptr, text.c_str(), L"Environment", MB_OK);
    return 0;
}

int Spawn(int argc, wchar_t** argv) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The arguments are plain words in the tests, so no quoting is needed.
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\"";
    for (int i = 2; i < argc; ++i) commandLine += L" " + std::wstring(argv[i]);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &si, &pi))
        return 3;
    UniqueHandle process(pi.hProcess, CloseHandle), thread(pi.hThread, CloseHandle);
    WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    return static_cast<int>(code);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CLOSE:
        if (MessageBoxW(hwnd, L"Quit the demo?", L"Box demo", MB_YESNO | MB_ICONQUESTION) == IDYES)
            DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY: PostQuitMessage(kWindowExitCode); return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND ShowDemoWindow(HINSTANCE instance, const wchar_t* caption) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kWindowClass;
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowW(kWindowClass, caption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 400,
                              300, nullptr, nullptr, instance, nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    return hwnd;
}

// Each box's text names what it shows.
int RunLooks(HINSTANCE instance) {
    HWND owner = ShowDemoWindow(instance, L"Box demo owner");
    MessageBoxW(nullptr, L"warning", L"Looks", MB_OK | MB_ICONWARNING);
    MessageBoxW(owner, L"question", L"Looks", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3);
    MessageBoxW(nullptr, L"error", L"Looks", MB_ABORTRETRYIGNORE | MB_ICONERROR | MB_DEFBUTTON2);
    MessageBoxW(nullptr, L"information", L"Looks", MB_OKCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON2);
    MessageBoxW(nullptr, L"none", L"Looks", MB_YESNO);
    MSGBOXPARAMSW own{};
    own.cbSize = sizeof own;
    own.lpszText = L"own icon";
    own.lpszCaption = L"Looks";
    own.dwStyle = MB_OK | MB_USERICON;
    own.lpszIcon = MAKEINTRESOURCEW(32512);  // IDI_APPLICATION
    MessageBoxIndirectW(&own);
    return 0;
}

int RunWindow(HINSTANCE instance) {
    ShowDemoWindow(instance, L"Box demo window");
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    int argc = __argc;
    wchar_t** argv = __wargv;
    std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"boxes") return RunBoxes();
    if (mode == L"echo") return Echo(argc, argv);
    if (mode == L"env" && argc > 2) return Env(argv[2]);
    if (mode == L"exit" && argc > 2)
        ExitProcess(static_cast<UINT>(std::wcstoul(argv[2], nullptr, 0)));
    if (mode == L"window") return RunWindow(instance);
    if (mode == L"looks") return RunLooks(instance);
    if (mode == L"spawn") return Spawn(argc, argv);
    if (mode == L"hang")
        for (;;) Sleep(INFINITE);
    return 2;
}
