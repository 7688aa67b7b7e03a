/* Does nothing: the bare cost of starting a Windows program, for the benchmarks. Built twice:
   plain (kernel32 only), and with QZ_NOOP_USER32, touching user32 as every GUI program does,
   which under Wine costs a connection to the display. */
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;
#ifdef QZ_NOOP_USER32
    return GetSystemMetrics(SM_CXSCREEN) > 0 ? 0 : 1;
#else
    return 0;
#endif
}
