#include "app/Startup.h"

#include <windows.h>

#include <stdexcept>

#include "core/text/CommandLine.h"
#include "app/ExistingInstallation.h"
#include "app/HeaderArchive.h"
#include "config/InstallFolder.h"
#include "config/Language.h"
#include "config/SetupTempDir.h"
#include "config/UserVariables.h"
#include "config/Variables.h"
#include "core/text/TextRules.h"
#include "install/Commands.h"
#include "install/Installation.h"
#include "platform/Clock.h"
#include "platform/FileIO.h"
#include "platform/FsRedirection.h"
#include "platform/IniFile.h"
#include "run/Clock.h"
#include "run/MessagePump.h"
#include "run/RunEnd.h"
#include "run/RunState.h"
#include "system/Requirements.h"
#include "system/SystemInfo.h"
#include "ui/WizardForm.h"

namespace qz {

std::wstring CurrentDateTimeText() {
    const CivilTime now = LocalNow();
    return ShortDateText(now) + L" " + LongTimeText(now);
}

namespace {

// The flags start fresh. The command line's "/S" counts from the start: a silent run shows no
// box, also when its setup file turns out to be damaged before the configuration is read.
void ResetFlags(RunState& run) {
    run.FirstActivation = true;
    run.SilentMode = FindSwitch(run.Args, L"/S") != 0;
    run.LogEnabled = false;
}

// The private working folder, the payload's header in it, the wizard's pictures and the
// shipped font; each stage that fails reports the setup as corrupted with its own code.
void UnpackHeader(RunState& run, WizardForm& form) {
    InFile setupFile(run.ExePath);
    const HeaderUnpackResult unpacked =
        UnpackHeaderArchive(setupFile, [&] { return CreateSetupTempDir(run.TempDir); }, ProcessMessages);
    run.SetupTempDir = unpacked.tempDir;
    run.SetupTempDirCreated = !unpacked.tempDir.empty();
    if (!unpacked.ok) ReportCorruptSetup(unpacked.errorCode);
    if (!form.LoadWizardBitmaps(JoinPath(run.SetupTempDir, L"qzwizard.bmp"),
                                JoinPath(run.SetupTempDir, L"qzheader.bmp")))
        ReportCorruptSetup(2);
    if (!ApplyCustomFont()) ReportCorruptSetup(3);
}

// The configuration and the run flags it sets, with the command line's "/S".
void ReadConfiguration(RunState& run) {
    run.SetupConfig = LoadIniFile(JoinPath(run.SetupTempDir, L"qzsetup.ini"), TextEncoding::Utf8);
    const IniDocument& config = run.SetupConfig;
    run.AppNameVersion = config.ReadString(L"Setup", L"AppName") + L" " + config.ReadString(L"Setup", L"AppVersion");
    run.Setup64Bit = config.ReadBool(L"Setup", L"64-bit", false);
    run.UninstallEnabled = config.ReadBool(L"Setup", L"Uninstall", false);
    // Stored as a signed 32-bit number; read as the unsigned offset it stands for.
    run.ArchiveOffset = static_cast<uint32_t>(config.ReadInteger(L"Setup", L"EngineSize", 0));
    run.IsAdmin = HasAdminRights();
    run.PerUserInstall = PerUserFromInstallLevel(config.ReadInteger(L"Setup", L"InstallLevel", 1), run.IsAdmin);
    run.SilentMode = config.ReadBool(L"Setup", L"SilentInstall", false) || FindSwitch(run.Args, L"/S") != 0;
}

// Which Windows this is, and its registered owner as the default user information.
void ProbeSystem(RunState& run, WizardFields& fields) {
    const WindowsInfo windows = DetectWindows(run.Setup64Bit);
    run.WindowsName = windows.windowsName;
    run.WindowsVersion = windows.windowsVersion;
    run.RegisteredOwner = windows.registeredOwner;
    run.RegisteredOrganization = windows.registeredOrganization;
    fields.SetUserName(run.RegisteredOwner);
    fields.SetUserCompany(run.RegisteredOrganization);
    run.LastExitCode = L"0";
}

// With "/L": the log's five opening lines.
void StartLog(RunState& run) {
    if (FindSwitch(run.Args, L"/L") == 0) return;
    run.LogEnabled = true;
    run.Log.AddLogLine(run.ExePath);
    run.Log.AddLogLine(run.AppNameVersion);
    run.Log.AddLogLine(CurrentDateTimeText());
    run.Log.AddLogLine(run.WindowsName);
    run.Log.AddLogLine(run.IsAdmin ? L"Admin" : L"NotAdmin");
}

// The requirement checks and start-up commands, with the second variable pass after them. A
// 64-bit product is checked and prepared with the real system folders.
void CheckAndPrepare(RunState& run) {
    const FsRedirectionOff redirection(run.Setup64Bit && IsWindows64());
    if (FindSwitch(run.Args, L"/N") == 0) CheckRequirements(run);
    RunCommands(CommandTiming::BeforeInstallation);

    // Registry values written by the start-up commands are seen now, and "MSG(" and "HALT(" act.
    ProcessMessages();
    EvaluateUserVariables(2);
}

}  // namespace

void SetInitialInstallDir(RunState& run) {
    if (const std::optional<std::wstring> literal = LiteralInstallDir(run))
        run.Fields->SetInstallDir(*literal);
    else
        run.Fields->SetDefaultInstallDir(DefaultInstallDir(run));
}

void ApplyUserInfoDefaults(WizardFields& fields) {
    if (std::wstring name = ExpandVariables(L"<UserNameVar>"); name != L"<UserNameVar>")
        fields.SetUserName(name);
    if (std::wstring company = ExpandVariables(L"<CompanyNameVar>"); company != L"<CompanyNameVar>")
        fields.SetUserCompany(company);
    std::wstring custom = ExpandVariables(L"<CustomUserInfoVar>");
    fields.SetCustomUserInfo(custom == L"<CustomUserInfoVar>" ? std::wstring() : custom);
}

void ShowShortcutCheckBoxes(const IniDocument& config, WizardFields& fields) {
    const CheckBoxState shownAndTicked{{}, true, true};
    for (const auto& key : config.Keys(L"Shortcuts")) {
        const std::wstring entry = UpperCase(config.ReadString(L"Shortcuts", key));
        // "<Desktop>" and "<CommonDesktop>" alike.
        if (entry.find(L"DESKTOP>") != std::wstring::npos) fields.SetTaskCheck(TaskCheckBox::Desktop, shownAndTicked);
        if (entry.find(L"<QUICKLAUNCH>") != std::wstring::npos)
            fields.SetTaskCheck(TaskCheckBox::QuickLaunch, shownAndTicked);
    }
}

void FormCreate(WizardForm& form) {
    RunState& run = Run();
    ResetFlags(run);
    UnpackHeader(run, form);
    ReadConfiguration(run);
    ProbeSystem(run, form);
    StartLog(run);
    // First variable pass, without messages.
    EvaluateUserVariables(1);
    // From here on every text comes from the language file.
    SelectLanguage();
    SetInitialInstallDir(run);
    run.MainExecutable = ExpandVariables(run.SetupConfig.ReadString(L"Setup", L"MainExecutable"));
    CheckAndPrepare(run);
    ApplyUserInfoDefaults(form);
    form.SetProgramGroups(ProgramGroupChoices(run));
    SetPageEnabled(run);
    HandleExistingInstallation(run, form);
    ShowShortcutCheckBoxes(run.SetupConfig, form);
    if (run.SetupConfig.SectionExists(L"Extensions")) UpdateAssociateCheckBox();
    // A silent run installs at once and ends.
    if (run.SilentMode) {
        RunInstallation();
        EndRun(kExitNormal);
    }
}

}  // namespace qz
