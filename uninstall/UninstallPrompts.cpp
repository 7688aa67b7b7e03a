/*
 * Shows the uninstaller's message boxes, with text and caption read from the install record, and
 * turns the answers into results for the caller to act on. Ask is the one route to a box and does
 * not look at SilentMode itself, so each function that calls it must deal with a silent run first.
 * Nothing is removed or restarted here.
 */
#include "uninstall/UninstallPrompts.h"

#include <windows.h>

#include "core/record/RecordHeader.h"
#include "core/record/RecordSections.h"
#include "core/text/CommandLine.h"
#include "platform/Shell.h"
#include "run/RunState.h"
#include "run/UserPrompts.h"
#include "system/SystemInfo.h"
#include "uninstall/Uninstallation.h"

namespace qz {
namespace {

int Ask(const RunState& run, const IniDocument& record, int message, unsigned flags) {
    return Prompts(run).ShowMessage(RecordMessage(record, message), RecordCaption(record), flags);
}

}  // namespace

std::wstring RecordMessage(const IniDocument& record, int number) {
    return ParseRecordHeaderText(record.ReadString(kRecordMessages, std::to_wstring(number)));
}

std::wstring RecordCaption(const IniDocument& record) {
    const std::wstring caption = RecordMessage(record, 0);
    return caption.empty() ? ReadRecordGeneral(record).appName : caption;
}

RunningProgram CloseMainExecutable(RunState& run, const IniDocument& record) {
    const RecordGeneral general = ReadRecordGeneral(record);
    const std::wstring& program = general.mainExecutable;
    const bool force = general.uninstallForce;
    // A record that names no main executable counts as not running, and the process lookup is
    // skipped.
    if (program.empty() || !IsProcessRunning(program)) return RunningProgram::NotRunning;
    run.Log.AddLogLine(L"Program running: " + program);
    if (run.SilentMode) return force ? RunningProgram::GoOn : RunningProgram::Refused;
    do {
        // Any result but IDOK counts as Cancelled, so the loop repeats only after an OK, never
        // without an answer.
        if (Ask(run, record, 4, MB_OKCANCEL | MB_ICONWARNING) != IDOK) return RunningProgram::Cancelled;
        if (force) break;
    } while (IsProcessRunning(program));
    // Checked afresh because `force` leaves the loop after one OK without looking: a program
    // closed by then gives NotRunning, one still open gives GoOn.
    return IsProcessRunning(program) ? RunningProgram::GoOn : RunningProgram::NotRunning;
}

bool AskRemoveSettingFiles(const RunState& run, const IniDocument& record) {
    if (FindSwitch(run.Args, kUninstallUpgradeSwitch)) return false;
    return !run.SilentMode && Ask(run, record, 7, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool ReportRemoved(const RunState& run, const IniDocument& record) {
    if (run.SilentMode) return false;
    Ask(run, record, 2, MB_OK | MB_ICONINFORMATION);
    const RecordGeneral general = ReadRecordGeneral(record);
    const std::wstring& address = general.uninstallUrl;
    // The test for an empty address comes first, so a record without one brings up no question 3.
    if (!address.empty() && Ask(run, record, 3, MB_YESNO | MB_ICONQUESTION) == IDYES)
        (void)ShellOpen(nullptr, address, {}, {}, SW_SHOWNORMAL);  // for the user: its result is not ours to judge
    return general.uninstallRestart &&
           Ask(run, record, 5, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace qz
