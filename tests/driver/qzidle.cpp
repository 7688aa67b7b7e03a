// qzidle: does nothing until the test run's teardown ends it. While any program runs in the
// prefix, Wine keeps its desktop and service processes, so the tests' programs neither pay for
// restarting them nor become their parents (a restarted service would inherit the starting
// program's output pipe and keep it open). Writes "ready" to stdout once the desktop is up.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    GetDesktopWindow();
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "ready\n", 6, &written, nullptr);
    for (;;) Sleep(INFINITE);
}
