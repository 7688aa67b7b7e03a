/*
 * Passes one failure on to the log, the user and the run's flag; a silent run still gets its log
 * line and flag.
 */
#include "run/ActionFailure.h"

#include <windows.h>

#include "run/RunState.h"
#include "run/UserPrompts.h"

namespace qz {

void ReportFailure(RunState& run, std::wstring_view logLine, const std::optional<FailureBox>& box) {
    run.Log.AddLogLine(logLine);
    if (box && !run.SilentMode) Prompts(run).ShowMessage(box->text, L"Setup", MB_OK | MB_ICONERROR, box->ownerless);
    run.ErrorsOccurred = true;
}

}  // namespace qz
