#include "app/ExistingInstallation.h"

#include <windows.h>

#include <chrono>
#include <thread>

#include "config/Language.h"
#include "config/Variables.h"
#include "core/record/RecordHeader.h"
#include "core/record/RecordSections.h"
#include "core/text/CommandLine.h"
#include "core/text/PathRules.h"
#include "core/versions/Version.h"
#include "install/InstallRecord.h"
#include "platform/FileIO.h"
#include "platform/IniFile.h"
#include "platform/RegistryKey.h"
#include "run/MessagePump.h"
#include "run/RunEnd.h"
#include "run/RunState.h"
#include "run/UserPrompts.h"
#include "system/Programs.h"
#include "system/SystemInfo.h"
#include "uninstall/Uninstallation.h"

namespace qz {
namespace {

constexpr wchar_t kUninstallKeys[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// The name under which a running uninstaller works on (it copies itself into a folder of its
// own in the temporary folder, so that it can remove the installation folder).
constexpr wchar_t kUninstallerCopy[] = L"QZUninstall.exe";
// Without a question, the run gives up when the uninstaller has run this often and the copy is still there.
constexpr int kSilentUninstallAttempts = 2;

std::wstring SetupText(const RunState& run, const wchar_t* key) {
    return run.SetupConfig.ReadString(L"Setup", key);
}

std::wstring Message(int number) { return LanguageText(L"Messages", number, L""); }

int Ask(const std::wstring& text, unsigned flags) {
    return Prompts().ShowMessage(text, Run().Look.caption, flags, true);
}

// Sleeps for `duration` in short steps, keeping the window responsive.
void PauseWithMessages(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
    ProcessMessages();
}

// Runs the installed copy's uninstaller and waits until it and the copy it works on have ended.
// The user's files and settings stay for the new copy: the uninstaller is told it is an upgrade's.
void RunUninstaller(const std::wstring& path, bool silent) {
    const std::wstring upgrade = kUninstallUpgradeSwitch;
    (void)RunProgram(Run(), nullptr, path, silent ? L"/S " + upgrade : upgrade, SW_SHOWNORMAL, true, false);  // the copy left in place tells
    while (IsProcessRunning(kUninstallerCopy)) PauseWithMessages(std::chrono::milliseconds(500));
    PauseWithMessages(std::chrono::milliseconds(300));
}

// Removes installed copies until none is left: after a downgrade warning, and silently or after
// asking, as configured.
void RemoveInstalledCopies(RunState& run) {
    const bool promptUninstall = run.SetupConfig.ReadBool(L"Setup", L"PromptUninstall", true);
    const bool promptSilent = run.SetupConfig.ReadBool(L"Setup", L"PromptSilentUninstall", false);
    const std::wstring appName = ExpandVariables(L"<AppName>");
    const std::wstring appVersion = ExpandVariables(L"<AppVersion>");
    for (int silentAttempts = 0;;) {
        const InstalledCopy copy = FindInstalledCopy(run);
        if (copy.uninstallPath.empty()) return;
        const std::wstring installed = appName + L" " + copy.version;
        // A different text that is not a newer version: "1.00" over "1.0" asks as well.
        if (appVersion != copy.version && !CompareVersions(appVersion, copy.version, false) && !run.SilentMode &&
            Ask(FormatAndExpand(Message(10), {installed, appVersion}), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) !=
                IDYES)
            QuitSetup();
        if (!promptUninstall) return;
        const bool silent = run.SilentMode || promptSilent;
        if (silent) {
            // An uninstaller that leaves its entry (it failed, or was cancelled) would be run
            // again forever where nobody is asked.
            if (silentAttempts == kSilentUninstallAttempts) {
                run.Log.AddLogLine(L"The installed copy is still there after its uninstaller ran twice: " +
                                   copy.uninstallPath);
                EndRun(kExitAborted);
            }
            ++silentAttempts;
        } else if (Ask(FormatAndExpand(Message(11), installed), MB_YESNO | MB_ICONWARNING) != IDYES) {
            QuitSetup();
        }
        RunUninstaller(copy.uninstallPath, silent);
    }
}

// Message 25 (unless silent), then the quiet end of the run.
[[noreturn]] void RefuseUpdate(const RunState& run, const std::wstring& text) {
    if (!run.SilentMode) Ask(text, MB_OK | MB_ICONWARNING);
    QuitSetup();
}

// The Start menu's programs folder of this run: the user's or the common one.
std::wstring ProgramsMenu(const RunState& run) {
    return ExpandVariables(run.PerUserInstall ? L"<ProgramsMenu>" : L"<CommonProgramsMenu>");
}

// An update: the installed copy must be there, within the version range, and the run takes
// over its folder and program group.
void BindToInstalledCopy(RunState& run, WizardFields& fields) {
    const InstalledCopy copy = FindInstalledCopy(run);
    const std::wstring appName = ExpandVariables(L"<AppName>");
    if (copy.uninstallPath.empty())
        RefuseUpdate(run, FormatAndExpand(Message(25), appName) + L"\r\n\r\n" + ExpandVariables(L"<WebSite>"));
    if (run.SetupConfig.ReadBool(L"Setup", L"CheckVersions", false)) {
        const std::wstring minVersion = SetupText(run, L"CheckMinVer"), maxVersion = SetupText(run, L"CheckMaxVer");
        // A record without a version is older than any minimum.
        const bool outOfRange = (!minVersion.empty() && CompareVersions(minVersion, copy.version, false)) ||
                                (!maxVersion.empty() && CompareVersions(copy.version, maxVersion, false));
        if (outOfRange)
            RefuseUpdate(run, FormatAndExpand(Message(25), appName + L" " + minVersion + L" .. " + maxVersion));
    }
    const std::wstring folder = ExtractFileDir(copy.uninstallPath);
    fields.SetInstallDir(folder);
    run.MainExecutable = ExpandVariables(SetupText(run, L"MainExecutable"));
    fields.SetInstallDirEnabled(false);

    const std::wstring recordPath = JoinPath(folder, kRecordName);
    if (!FileExists(recordPath)) return;
    const IniDocument record = LoadIniFile(recordPath, TextEncoding::Ansi);
    const std::optional<std::wstring> recorded = ReadRecordGeneral(record).programGroupDir;
    if (!recorded) return;
    const std::wstring group = GroupInsideStartMenu(*recorded, ProgramsMenu(run));
    // A group outside the Start menu stays as offered.
    if (group.empty()) return;
    fields.SetProgramGroups({group});
    fields.SetProgramGroupEnabled(false);
    CheckBoxState startMenu = fields.TaskCheck(TaskCheckBox::StartMenu);
    startMenu.enabled = false;
    fields.SetTaskCheck(TaskCheckBox::StartMenu, startMenu);
}

}  // namespace

InstalledCopy FindInstalledCopy(const RunState& run) {
    InstalledCopy copy;
    const HKEY root = run.PerUserInstall ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    const REGSAM access = RegistryReadAccess(run.Setup64Bit);
    const std::wstring guid = ExpandVariables(L"<GUID>");
    RegistryKey key;
    // Without a GUID the path would name the list of all products itself.
    if (guid.empty() || !key.Open(root, kUninstallKeys + guid, access))
        (void)key.Open(root, kUninstallKeys + ExpandVariables(L"<AppName>"), access);  // IsOpen() tells
    // Quoted since the entry quotes it; older setups wrote the plain path.
    if (key.IsOpen()) copy.uninstallPath = ProgramOfCommand(key.ReadString(L"UninstallString").value_or(L""));
    ProcessMessages();
    if (copy.uninstallPath.empty()) return copy;
    const std::wstring recordPath = JoinPath(ExtractFileDir(copy.uninstallPath), kRecordName);
    // The uninstaller refuses to run without its record, and a missing one cannot run at all.
    if (!FileExists(copy.uninstallPath) || !FileExists(recordPath)) {
        Run().Log.AddLogLine(L"Add/Remove Programs entry without its uninstaller or record, taken as not installed: " +
                             copy.uninstallPath);
        return {};
    }
    copy.version = ReadRecordGeneral(LoadIniFile(recordPath, TextEncoding::Ansi)).appVersion;
    return copy;
}

void HandleExistingInstallation(RunState& run, WizardFields& fields) {
    const int32_t mode = run.SetupConfig.ReadInteger(L"Setup", L"InstallMode", 0);
    if (mode == 0) RemoveInstalledCopies(run);
    else if (mode == 1) BindToInstalledCopy(run, fields);
}

}  // namespace qz
