// Program entry of the uninstaller, "Uninstall.exe" in an installation folder, which reads the
// install record "Uninstall.ini" beside it.
//   Uninstall.exe [/S] [/L]   /S: no question or report; /L: the log QZUNINSTALLLOG.TXT in the
//                             user's temporary folder
// The question and the rights check come first, so that a cancel or a refusal is the exit code
// of the program that was started; then the work goes on in a copy (app/UninstallHandOver.h).
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "app/UninstallHandOver.h"
#include "core/text/CommandLine.h"
#include "platform/ComApartment.h"
#include "platform/Dialogs.h"
#include "platform/FileIO.h"
#include "platform/IniFile.h"
#include "platform/SystemLibrary.h"
#include "run/RunEnvironment.h"
#include "run/RunState.h"
#include "run/UserPrompts.h"
#include "system/SystemInfo.h"
#include "uninstall/RemoveFiles.h"
#include "uninstall/Uninstallation.h"

namespace {

constexpr std::wstring_view kRecordName = L"Uninstall.ini";
constexpr std::wstring_view kLogName = L"QZUNINSTALLLOG.TXT";

// A [Messages] text of the record, with its "%n" line breaks.
std::wstring Message(const qz::IniDocument& record, int number) {
    std::wstring text = record.ReadString(L"Messages", std::to_wstring(number));
    for (size_t at = text.find(L"%n"); at != std::wstring::npos; at = text.find(L"%n", at + 2))
        text.replace(at, 2, L"\r\n");
    return text;
}

std::wstring Caption(const qz::IniDocument& record) {
    const std::wstring caption = Message(record, 0);
    return caption.empty() ? record.ReadString(L"General", L"AppName") : caption;
}

void SaveLog() {
    const qz::RunState& run = qz::Run();
    if (run.LogEnabled) run.Log.Save(run.TempDir + L"\\" + std::wstring(kLogName));
}

// The program that was started: asks, checks the rights and hands over. Its exit code.
uint32_t StartUninstallation(const qz::IniDocument& record, const std::wstring& folder) {
    qz::RunState& run = qz::Run();
    if (!run.SilentMode &&
        qz::Prompts().ShowMessage(Message(record, 1), Caption(record), MB_YESNO | MB_ICONQUESTION) != IDYES) {
        run.Log.AddLogLine(L"Uninstallation cancelled");
        return qz::kUninstallCancelled;
    }
    if (record.ReadBool(L"General", L"Admin", true) && !run.IsAdmin) {
        run.Log.AddLogLine(L"Administrator rights needed");
        if (!run.SilentMode) qz::Prompts().ShowMessage(Message(record, 6), Caption(record), MB_OK | MB_ICONERROR);
        return qz::kUninstallRefused;
    }
    if (const std::optional<uint32_t> exitCode = qz::HandOverToCopy(folder)) {
        run.LogEnabled = false;  // the copy writes the log
        return *exitCode;
    }
    // No copy: removed from here; what is in use goes when Windows restarts.
    run.Log.AddLogLine(L"Uninstalling without a copy in the temporary folder");
    const qz::UninstallOutcome outcome = qz::RunUninstallation(record);
    qz::RemoveLeftovers(record, outcome.filesInUse);
    if (!outcome.failed && !run.SilentMode)
        qz::Prompts().ShowMessage(Message(record, 2), Caption(record), MB_OK | MB_ICONINFORMATION);
    return outcome.failed ? qz::kUninstallFailed : qz::kUninstallRemoved;
}

// The copy: removes the product, reports, and once the program that was started has ended
// removes what that program kept in use.
uint32_t ContinueUninstallation(const qz::IniDocument& record, qz::CopyRun& copy) {
    qz::RunState& run = qz::Run();
    const qz::UninstallOutcome outcome = qz::RunUninstallation(record);
    run.Log.AddLogLine(outcome.failed ? L"Uninstallation ended with errors" : L"Uninstallation complete");
    if (!outcome.failed && !run.SilentMode)
        qz::Prompts().ShowMessage(Message(record, 2), Caption(record), MB_OK | MB_ICONINFORMATION);
    const uint32_t exitCode = outcome.failed ? qz::kUninstallFailed : qz::kUninstallRemoved;
    copy.ReportAndWaitForStarter(exitCode);
    qz::RemoveLeftovers(record, outcome.filesInUse);
    return exitCode;
}

uint32_t Uninstall(qz::CopyRun& copy) {
    qz::RunState& run = qz::Run();
    const std::wstring folder = copy.IsCopy() ? copy.Folder() : qz::ExtractFileDir(run.ExePath);
    run.LogEnabled = qz::FindSwitch(run.Args, L"/L") != 0;
    run.SilentMode = qz::FindSwitch(run.Args, L"/S") != 0;
    run.IsAdmin = qz::HasAdminRights();
    run.Log.AddLogLine(run.ExePath);

    const std::wstring recordPath = folder + L"\\" + std::wstring(kRecordName);
    if (!qz::FileExists(recordPath)) {
        run.Log.AddLogLine(L"Install record not found: " + recordPath);
        if (!run.SilentMode)
            qz::Prompts().ShowMessage(L"File not found:\r\n" + recordPath, qz::kSystemCaption, MB_OK | MB_ICONERROR);
        copy.ReportAndWaitForStarter(qz::kUninstallFailed);
        return qz::kUninstallFailed;
    }
    const qz::IniDocument record = qz::LoadIniFile(recordPath, qz::TextEncoding::Ansi);
    run.SilentMode = run.SilentMode || record.ReadBool(L"General", L"SilentMode", false);
    qz::TakeRecordGeneral(record);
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
    if (copy.IsCopy()) qz::CopyRun::DeleteOwnFile();
    qz::ReleaseRunDocuments(qz::Run());
    ExitProcess(exitCode);
}
