// Program entry of the setup engine.
#include <windows.h>

#include "app/RunExit.h"
#include "app/Startup.h"
#include "run/RunEnvironment.h"
#include "platform/ComApartment.h"
#include "platform/SystemLibrary.h"
#include "run/RunEnd.h"
#include "run/RunState.h"
#include "ui/WizardForm.h"

namespace {

// The wizard's message loop; returns the run's exit code once the form has closed.
uint32_t RunWizard(qz::WizardForm& form) {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (form.PreTranslateMessage(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return qz::Run().PendingEnd.value_or(qz::kExitNormal);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // Before anything else: DLLs come from the system folder only, never from the folder that
    // holds the setup (often a download folder that anyone can drop files into).
    qz::RestrictDllSearchToSystem();

    // The shell's dialogs and links want a single-threaded apartment on the GUI thread.
    const qz::ComApartment com;
    qz::InitRunEnvironment();
    qz::WizardForm form;
    qz::RunState& run = qz::Run();
    run.Fields = &form;
    run.Prompts = &form;
    uint32_t exitCode = qz::kExitAborted;
    try {
        if (form.Create(instance)) {
            qz::FormCreate(form);
            if (form.Show()) exitCode = RunWizard(form);
        }
    } catch (const qz::RunEnd& end) {
        exitCode = end.exitCode;
    }
    qz::ExitRun(exitCode);
}
