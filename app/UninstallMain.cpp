// Program entry of the uninstaller, "Uninstall.exe" in an installation folder, which reads the
// install record "Uninstall.ini" beside it.
//   Uninstall.exe [/S] [/L] [/UPGRADE]   /S: no question or report; /L: the log
//                             QZUNINSTALLLOG.TXT in the user's temporary folder; /UPGRADE: started
//                             by a newer setup, the user's files and settings stay unasked
// The question and the rights check come first, so that a cancel or a refusal is the exit code
// of the program that was started; then the work goes on in a copy (app/UninstallHandOver.h).
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "app/UninstallHandOver.h"
#include "core/record/RecordHeader.h"
#include "core/record/RecordSections.h"
#include "core/text/CommandLine.h"
#include "platform/ComApartment.h"
#include "platform/Dialogs.h"
#include "platform/FileIO.h"
#include "platform/IniFile.h"
#include "platform/SystemLibrary.h"
#include "run/RunEnvironment.h"
#include "run/RunState.h"
#include "run/UserPrompts.h"
#include "system/Restart.h"
#include "system/SystemInfo.h"
#include "uninstall/UninstallPrompts.h"
#include "uninstall/Uninstallation.h"

namespace {

constexpr std::wstring_view kLogName = L"QZUNINSTALLLOG.TXT";

void SaveLog() {
    const qz::RunState& run = qz::Run();
    if (run.LogEnabled) run.Log.Save(run.TempDir + L"\\" + std::wstring(kLogName));
}

// The copy ended without its result (killed, crashed): the product may be partly removed, and
// running the uninstaller again completes the removal.
void ReportCopyLost(const qz::IniDocument& record, uint32_t exitCode) {
    qz::RunState& run = qz::Run();
    run.Log.AddLogLine(L"Uninstallation failed: the copy in the temporary folder ended without its result, exit code " +
                       std::to_wstring(exitCode));
    if (!run.SilentMode)
        qz::Prompts().ShowMessage(L"The uninstallation ended before it was complete.\r\nRun the uninstaller again to "
                                  L"complete it.",
                                  qz::RecordCaption(record), MB_OK | MB_ICONERROR);
}

// The program that was started: asks, checks the rights and the running program, hands over.
// Its exit code.
uint32_t StartUninstallation(const qz::IniDocument& record, const std::wstring& folder) {
    qz::RunState& run = qz::Run();
    if (!run.SilentMode && qz::Prompts().ShowMessage(qz::RecordMessage(record, 1), qz::RecordCaption(record),
                                                     MB_YESNO | MB_ICONQUESTION) != IDYES) {
        run.Log.AddLogLine(L"Uninstallation cancelled");
        return qz::kUninstallCancelled;
    }
    if (qz::ReadRecordGeneral(record).admin && !run.IsAdmin) {
        run.Log.AddLogLine(L"Administrator rights needed");
        if (!run.SilentMode)
            qz::Prompts().ShowMessage(qz::RecordMessage(record, 6), qz::RecordCaption(record), MB_OK | MB_ICONERROR);
        return qz::kUninstallRefused;
    }
    switch (qz::CloseMainExecutable(run, record)) {
        case qz::RunningProgram::NotRunning:
            break;
        case qz::RunningProgram::GoOn:
            run.Log.AddLogLine(L"Uninstalling while the program runs");
            break;
        case qz::RunningProgram::Cancelled:
            run.Log.AddLogLine(L"Uninstallation cancelled");
            return qz::kUninstallCancelled;
        case qz::RunningProgram::Refused:
            run.Log.AddLogLine(L"Uninstallation failed: the program runs");
            return qz::kUninstallFailed;
    }
    if (const std::optional<qz::CopyResult> copy = qz::HandOverToCopy(folder)) {
        if (copy->reported) {
            run.LogEnabled = false;  // the copy writes the log
            return copy->exitCode;
        }
        ReportCopyLost(record, copy->exitCode);
        return qz::kUninstallFailed;
    }
    // No copy: removed from here; what is in use, this program among it, goes when Windows
    // restarts.
    run.Log.AddLogLine(L"Uninstalling without a copy in the temporary folder");
    qz::UninstallOutcome outcome = qz::RunUninstallation(run, record);
    qz::RemoveLeftovers(run, record, outcome);
    const bool restart = !outcome.failed && qz::ReportRemoved(run, record);
    if (restart) qz::RestartComputer(run);
    return outcome.failed ? qz::kUninstallFailed : qz::kUninstallRemoved;
}

// The copy: removes the product and reports; once the program that was started has ended,
// removes its file, and restarts Windows when the user asked for it.
uint32_t ContinueUninstallation(const qz::IniDocument& record, qz::CopyRun& copy) {
    qz::RunState& run = qz::Run();
    qz::UninstallOutcome outcome = qz::RunUninstallation(run, record, copy.StarterFile());
    run.Log.AddLogLine(outcome.failed ? L"Uninstallation ended with errors" : L"Uninstallation complete");
    // Every question before the result: the program that was started, and whoever waits for
    // it, sees the end of the uninstallation when it ends.
    const bool restart = !outcome.failed && qz::ReportRemoved(run, record);
    const uint32_t exitCode = outcome.failed ? qz::kUninstallFailed : qz::kUninstallRemoved;
    copy.ReportAndWaitForStarter(exitCode);
    qz::RemoveLeftovers(run, record, outcome);
    if (restart) qz::RestartComputer(run);
    return exitCode;
}

uint32_t Uninstall(qz::CopyRun& copy) {
    qz::RunState& run = qz::Run();
    const std::wstring folder = copy.IsCopy() ? copy.Folder() : qz::ExtractFileDir(run.ExePath);
    run.LogEnabled = qz::FindSwitch(run.Args, L"/L") != 0;
    run.SilentMode = qz::FindSwitch(run.Args, L"/S") != 0;
    run.IsAdmin = qz::HasAdminRights();
    run.Log.AddLogLine(run.ExePath);

    const std::wstring recordPath = folder + L"\\" + std::wstring(qz::kRecordName);
    if (!qz::FileExists(recordPath)) {
        run.Log.AddLogLine(L"Install record not found: " + recordPath);
        if (!run.SilentMode)
            qz::Prompts().ShowMessage(L"File not found:\r\n" + recordPath, qz::kSystemCaption, MB_OK | MB_ICONERROR);
        copy.ReportAndWaitForStarter(qz::kUninstallFailed);
        return qz::kUninstallFailed;
    }
    const qz::IniDocument record = qz::LoadIniFile(recordPath, qz::TextEncoding::Ansi);
    run.SilentMode = run.SilentMode || qz::ReadRecordGeneral(record).silentMode;
    qz::TakeRecordGeneral(run, record);
    return copy.IsCopy() ? ContinueUninstallation(record, copy) : StartUninstallation(record, folder);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Before anything else: DLLs come from the system folder only, never from the folder that
    // holds the uninstaller (or from the temporary folder, where its copy runs).
    qz::RestrictDllSearchToSystem();
    const qz::ComApartment com;
    qz::InitRunEnvironment();
    qz::CopyRun copy;
    const uint32_t exitCode = Uninstall(copy);
    SaveLog();
    if (copy.IsCopy()) qz::CopyRun::RemoveOwnFiles();
    qz::ReleaseRunDocuments(qz::Run());
    ExitProcess(exitCode);
}
