/*
 * Builds the message for a damaged setup, shows it unless the run is silent, and throws RunEnd; a
 * code of -1 becomes exit code 4294967295.
 */
#include "run/RunEnd.h"

#include <windows.h>

#include <string>

#include "run/RunState.h"
#include "run/UserPrompts.h"

namespace qz {

void ReportCorruptSetup(int32_t code) {
    std::wstring text = L"The setup file is corrupted.\r\n\r\nError code: " + std::to_wstring(code);
    if (code == 1) text += L"\r\n\r\nPlease obtain a new copy of the file.";
    if (!Run().SilentMode) Prompts().ShowMessage(text, L"Error", MB_OK | MB_ICONERROR, true);
    EndRun(static_cast<uint32_t>(code));
}

}  // namespace qz
