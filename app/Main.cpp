// Program entry of the setup engine.
#include <windows.h>

#include "app/RunState.h"
#include "app/Startup.h"
#include "platform/SystemLibrary.h"
#include "ui/Unit1.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // Before anything else: DLLs come from the system folder only, never from the folder that
    // holds the setup (often a download folder that anyone can drop files into).
    qz::RestrictDllSearchToSystem();

    qz::InitRunEnvironment();
    qz::TForm1 form;
    if (!form.Create(instance)) return 1;
    qz::Run().Fields = &form;
    qz::Run().Form = &form;
    qz::FormCreate(form);
    if (!form.Show()) return 1;

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
