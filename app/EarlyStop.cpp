/*
 * Ends the process early: code 0 for a quiet stop, 5 for an abort, or the corruption code itself.
 * Each path runs the cleanup before ExitProcess, because nothing after that call executes. The
 * state comes from Run(); the quiet and abort paths empty its documents first, while the
 * corruption path leaves them as they are.
 */
#include "app/EarlyStop.h"

#include <windows.h>

#include <stdexcept>
#include <string>

#include "app/RunState.h"
#include "config/Language.h"
#include "config/SetupTempDir.h"
#include "platform/Dialogs.h"
#include "system/SystemInfo.h"

namespace qz {
namespace {

void ReleaseDocuments() {
    RunState& run = Run();
    run.SetupConfig = IniDocument();
    run.LanguageStrings = IniDocument();
    run.UserVariables.clear();
}

}  // namespace

void CleanupSetupTempDir() {
    // An added font keeps its file locked on Windows, which would keep the folder.
    RemoveCustomFont();
    const RunState& run = Run();
    // The path is empty unless this run created the folder, so another run's folder is not passed
    // on.
    qz::CleanupSetupTempDir(run.SetupTempDirCreated ? run.SetupTempDir : std::wstring(), run.TempDir,
                            run.LogEnabled, run.Log);
}

void EndProcess(uint32_t code) {
    ExitProcess(code);
}

void ReportCorruptSetup(int32_t code) {
    std::wstring text = L"The setup file is corrupted.\r\n\r\nError code: " + std::to_wstring(code);
    // UnpackHeaderArchive gives code 1 when it finds no trailer.
    if (code == 1) text += L"\r\n\r\nPlease obtain a new copy of the file.";
    if (!Run().SilentMode) ShowMessageBox(nullptr, text, L"Error", MB_OK | MB_ICONERROR);
    CleanupSetupTempDir();
    EndProcess(static_cast<uint32_t>(code));
}

void QuitSetup() {
    ReleaseDocuments();
    CleanupSetupTempDir();
    EndProcess(0);
}

void HaltSetup() {
    QuitSetup();
}

void AbortSetup() {
    try {
        if (Run().Setup64Bit && TOSInfo::IsWOW64()) RevertFsRedirection();
    } catch (const std::exception&) {
        // The run ends anyway; a failed probe must not stop the cleanup.
    }
    ReleaseDocuments();
    CleanupSetupTempDir();
    EndProcess(5);
}

}  // namespace qz
