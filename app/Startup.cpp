#include "app/Startup.h"

#include <windows.h>

#include <random>
#include <stdexcept>

#include "app/CommandLine.h"
#include "app/EarlyStop.h"
#include "app/Payload.h"
#include "app/RunState.h"
#include "config/Language.h"
#include "config/SetupTempDir.h"
#include "config/UserVariables.h"
#include "config/Variables.h"
#include "install/Installation.h"
#include "platform/FileIO.h"
#include "system/SystemInfo.h"
#include "ui/Unit1.h"

namespace qz {

void InitRunEnvironment() {
    RunState& run = Run();

    std::wstring exe(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
        if (n < exe.size()) {
            exe.resize(n);
            break;
        }
        exe.resize(exe.size() * 2);
    }
    run.ExePath = exe;

    auto args = SplitCommandLine(GetCommandLineW());
    if (!args.empty()) args.erase(args.begin());  // the program itself
    run.Args = std::move(args);

    wchar_t temp[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    std::wstring tempDir(temp, n <= MAX_PATH ? n : 0);
    while (tempDir.size() > 3 && (tempDir.back() == L'\\' || tempDir.back() == L'/')) tempDir.pop_back();
    run.TempDir = tempDir;
}

std::wstring CurrentDateTimeText() {
    wchar_t date[128] = {}, time[128] = {};
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, date, 128);
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, time, 128);
    return std::wstring(date) + L" " + time;
}

namespace {

// WOW64 as the start-up sequence needs it: a failing probe counts as no WOW64.
bool IsWow64Quietly() {
    try {
        return TOSInfo::IsWOW64();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

void SetInitialInstallDir(RunState& run) {
    WizardFields& fields = *run.Fields;
    fields.SetInstallDir(ExpandVariables(run.SetupConfig.ReadString(L"Setup", L"InstallationPath")));
    if (size_t p = FindSwitch(run.Args, L"/P")) fields.SetInstallDir(ExpandVariables(SwitchValue(run.Args, p)));
    if (size_t d = FindSwitch(run.Args, L"/D")) fields.SetInstallDir(SwitchValue(run.Args, d));
}

void ApplyUserInfoDefaults(WizardFields& fields) {
    if (std::wstring name = ExpandVariables(L"<UserNameVar>"); name != L"<UserNameVar>")
        fields.SetUserName(name);
    if (std::wstring company = ExpandVariables(L"<CompanyNameVar>"); company != L"<CompanyNameVar>")
        fields.SetUserCompany(company);
    std::wstring custom = ExpandVariables(L"<CustomUserInfoVar>");
    fields.SetCustomUserInfo(custom == L"<CustomUserInfoVar>" ? std::wstring() : custom);
}

void ShowShortcutCheckBoxes(const IniDocument& config, TForm1& form) {
    for (const auto& key : config.Keys(L"Shortcuts")) {
        std::wstring entry = UpperCase(config.ReadString(L"Shortcuts", key));
        // "<Desktop>" and "<CommonDesktop>" alike.
        if (entry.find(L"DESKTOP>") != std::wstring::npos)
            form.CheckDesktop.visible = form.CheckDesktop.checked = true;
        if (entry.find(L"<QUICKLAUNCH>") != std::wstring::npos)
            form.CheckQuick.visible = form.CheckQuick.checked = true;
    }
}

void FormCreate(TForm1& form) {
    RunState& run = Run();

    // 1. Flags, and the name of the private working folder.
    run.FirstActivation = true;
    run.SilentMode = false;
    run.LogEnabled = false;
    std::mt19937 random(static_cast<unsigned>(GetTickCount()) ^
                        static_cast<unsigned>(GetCurrentProcessId() << 16));
    std::uniform_int_distribution<int> digit(0, 9);
    run.SetupTempDir = NameSetupTempDir(run.TempDir, [&] { return digit(random); });

    // 2. The payload header, the wizard pictures and the font.
    {
        InFile setupFile(run.ExePath);
        HeaderUnpackResult unpacked = UnpackHeaderArchive(setupFile, run.SetupTempDir, ProcessMessages);
        run.SetupTempDirCreated = unpacked.createdTempDir;
        if (!unpacked.ok) ReportCorruptSetup(unpacked.errorCode);
        if (!form.LoadWizardBitmaps(JoinPath(run.SetupTempDir, L"qzwizard.bmp"),
                                    JoinPath(run.SetupTempDir, L"qzheader.bmp")))
            ReportCorruptSetup(2);
        if (!ApplyCustomFont()) ReportCorruptSetup(3);
    }

    // 3. The configuration.
    run.SetupConfig = IniDocument::Load(JoinPath(run.SetupTempDir, L"qzsetup.ini"), TextEncoding::Utf8);
    const IniDocument& config = run.SetupConfig;

    // 4.
    run.AppNameVersion = config.ReadString(L"Setup", L"AppName") + L" " +
                         config.ReadString(L"Setup", L"AppVersion");

    // 5.
    run.Setup64Bit = config.ReadBool(L"Setup", L"64-bit", false);
    run.UninstallEnabled = config.ReadBool(L"Setup", L"Uninstall", false);
    run.ArchiveOffset = config.ReadInteger(L"Setup", L"EngineSize", 0);
    run.IsAdmin = HasAdminRights();
    run.PerUserInstall = PerUserFromInstallLevel(config.ReadInteger(L"Setup", L"InstallLevel", 1), run.IsAdmin);

    // 6.
    run.SilentMode = config.ReadBool(L"Setup", L"SilentInstall", false) || FindSwitch(run.Args, L"/S") != 0;

    // 7.
    WindowsInfo windows = DetectWindows(run.Setup64Bit);
    run.WindowsName = windows.windowsName;
    run.WindowsVersion = windows.windowsVersion;
    run.RegisteredOwner = windows.registeredOwner;
    run.RegisteredOrganization = windows.registeredOrganization;
    form.SetUserName(run.RegisteredOwner);
    form.SetUserCompany(run.RegisteredOrganization);
    run.LastExitCode = L"0";

    // 8.
    if (FindSwitch(run.Args, L"/L") != 0) {
        run.LogEnabled = true;
        run.Log.AddLogLine(run.ExePath);
        run.Log.AddLogLine(run.AppNameVersion);
        run.Log.AddLogLine(CurrentDateTimeText());
        run.Log.AddLogLine(run.WindowsName);
        run.Log.AddLogLine(run.IsAdmin ? L"Admin" : L"NotAdmin");
    }

    // 9. First variable pass, without messages.
    EvaluateUserVariables(1);

    // 10. The language; from here on every text comes from the language file.
    SelectLanguage();

    // 11.
    SetInitialInstallDir(run);

    // 12.
    run.MainExecutable = ExpandVariables(config.ReadString(L"Setup", L"MainExecutable"));

    // 13. A 64-bit product is checked and prepared with the real system folders.
    const bool redirectionOff = run.Setup64Bit && IsWow64Quietly();
    if (redirectionOff) DisableFsRedirection();

    // 14 to 16: requirement checks (unless "/N") and the start-up commands join here.

    // 17. Second variable pass: registry values written by the start-up commands are seen now,
    // and "MSG(" and "HALT(" act.
    ProcessMessages();
    EvaluateUserVariables(2);

    // 18.
    if (redirectionOff) RevertFsRedirection();

    // 19.
    ApplyUserInfoDefaults(*run.Fields);

    // 20: the program-group list joins here.

    // 21.
    SetPageEnabled(run, LanguageCount());

    // 22: the handling of an installed copy joins here.

    // 23.
    ShowShortcutCheckBoxes(config, form);

    // 24.
    if (config.SectionExists(L"Extensions")) UpdateAssociateCheckBox();

    // 25. A silent run installs at once and ends; its temporary folder goes with it.
    if (run.SilentMode) {
        RunInstallation();
        CleanupSetupTempDir();
        EndProcess(0);
    }
}

}  // namespace qz
