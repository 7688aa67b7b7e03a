/*
 * Carries the end of a run out of a window procedure: DeferRunEnd stores the exit code, and
 * ProcessMessages raises it as RunEnd after its own dispatching is over.
 */
#include "run/MessagePump.h"

#include <windows.h>

#include "run/RunEnd.h"
#include "run/RunState.h"

namespace qz {

void ProcessMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // For the message loop that owns the quit.
            PostQuitMessage(static_cast<int>(msg.wParam));
            // Without this the loop would fetch the reposted WM_QUIT again and again.
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    RunState& run = Run();
    if (run.PendingEnd) {
        const uint32_t code = *run.PendingEnd;
        // Cleared before EndRun throws, so the same end is not raised twice.
        run.PendingEnd.reset();
        EndRun(code);
    }
}

void DeferRunEnd(uint32_t exitCode) {
    RunState& run = Run();
    // The first exit code wins while one is pending.
    if (!run.PendingEnd) run.PendingEnd = exitCode;
    PostQuitMessage(0);
}

}  // namespace qz
