#include "install/Installation.h"

#include <windows.h>

#include "app/RunState.h"
#include "config/Language.h"
#include "config/Variables.h"
#include "install/AddRemoveEntry.h"
#include "install/InstallFiles.h"
#include "install/InstallProgress.h"
#include "install/InstallRecord.h"
#include "system/SystemInfo.h"
#include "ui/Unit1.h"

namespace qz {
namespace {

std::wstring TrimmedFolder(std::wstring folder) {
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    while (!folder.empty() && blank(folder.back())) folder.pop_back();
    size_t start = 0;
    while (start < folder.size() && blank(folder[start])) ++start;
    folder.erase(0, start);
    if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return folder;
}

bool AssociationsChosen() {
    const TForm1* form = Run().Form;
    return form && form->CheckAssociate.visible && form->CheckAssociate.checked;
}

// Tells running programs that the environment changed; the answer does not matter.
void BroadcastEnvironmentChange() {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"),
                        SMTO_ABORTIFHUNG, 5000, &result);
}

}  // namespace

UpdaterSettingEntries MakeUpdaterSettingEntries() {
    const RunState& run = Run();
    const IniDocument& config = run.SetupConfig;
    const std::wstring settings = L"<AppData>\\<AppName>.ini*?Setup*?";
    const std::wstring written = L"*?Yes*?Yes";
    UpdaterSettingEntries entries;
    entries.registryEntry = std::wstring(run.IsAdmin ? L"HKLM" : L"HKCU") +
                            L"\\Software\\Microsoft\\Windows\\CurrentVersion\\Run*?<AppName>*?REG_SZ*?"
                            L"\"<InstallDir>\\Updater.exe\" /X*?Yes*?Yes*?Default";
    entries.iniEntries = {
        settings + L"AutoCheckUpdate*?1" + written,
        settings + L"UpdateDay*?" + config.ReadString(L"Setup", L"UpdateDay", L"1") + written,
        settings + L"AutoSilentUpdate*?" +
            (config.ReadBool(L"Setup", L"AutoSilentUpdate", false) ? L"1" : L"0") + written,
        settings + L"LastCheckDate*?<FormatDate>" + written,
    };
    return entries;
}

void RunInstallation() {
    RunState& run = Run();
    const IniDocument& config = run.SetupConfig;
    WizardFields& fields = *run.Fields;

    // 1.
    run.AbortRequested = false;
    run.ErrorsOccurred = false;

    // 2. From here on this is "<InstallDir>".
    fields.SetInstallDir(TrimmedFolder(fields.InstallDir()));

    // 3. The folder may have changed since start-up.
    run.MainExecutable = ExpandVariables(config.ReadString(L"Setup", L"MainExecutable"));

    // 4.
    ShowInstallPosition(0);
    ShowInstallTask(LanguageText(L"Install", 2));

    // 5.
    OpenInstallRecord();
    WriteRecordHeader();

    // 6. A 64-bit product is installed into the real system folders.
    if (run.Setup64Bit) DisableFsRedirection();

    // 7.
    ProcessMessages();
    if (!InstallFiles()) {
        // A malformed [Files] entry: nothing more, no record.
        if (run.Setup64Bit) RevertFsRedirection();
        return;
    }

    // 8. A new installation lists its own record; an update's record lists it already.
    if (run.UninstallEnabled && fields.InstallDirEnabled())
        AddToInstallRecord(L"Files", fields.InstallDir() + L"\\Uninstall.ini");

    // 9. Shortcuts: CreateShortcutEntry for every entry of [Shortcuts] joins here (the
    // additional-tasks choices are applied inside it).
    ShowInstallTask(LanguageText(L"Install", 3));
    ShowInstallFile(L"");

    // 10. File associations, when the check box is shown and ticked: CreateAssociation for every
    // entry of [Extensions] joins here.
    if (AssociationsChosen()) {
        ShowInstallTask(LanguageText(L"Install", 6));
        ShowInstallFile(L"");
    }

    // 11. Registry entries: a confirmed Cancel skips the rest of them.
    ShowInstallTask(LanguageText(L"Install", 4));
    for ([[maybe_unused]] const std::wstring& key : config.Keys(L"Registry")) {
        if (run.AbortRequested) break;
        // WriteRegistryEntry(config.ReadString(L"Registry", key)) joins here.
    }
    ShowInstallFile(L"");

    // 12. INI edits: WriteIniEntry for every entry of [INI] joins here. Then the updater's
    // settings go through the same two actions.
    ShowInstallTask(LanguageText(L"Install", 5));
    if (config.ReadBool(L"Setup", L"AutoCheckUpdate", false)) {
        [[maybe_unused]] const UpdaterSettingEntries updater = MakeUpdaterSettingEntries();
        // WriteRegistryEntry(updater.registryEntry), then WriteIniEntry for each of
        // updater.iniEntries, join here.
    }
    ShowInstallFile(L"");

    // 13. Environment variables: SetEnvironmentEntry for every entry of [Environments] joins
    // here; then running programs are told.
    ShowInstallTask(LanguageText(L"Install", 4));
    if (!config.Keys(L"Environments").empty()) BroadcastEnvironmentChange();
    ShowInstallFile(L"");

    // 14. System registrations: ProcessOtherEntry for every entry of [Others] joins here (the
    // file phase has blanked the entries of files it did not install). Then the commands:
    // RunCommand with timing 3 for every entry of [Commands].
    ShowInstallTask(LanguageText(L"Install", 10));
    ProcessMessages();
    ShowInstallFile(L"");

    // 15.
    if (run.Setup64Bit) RevertFsRedirection();

    // 16.
    ShowInstallPosition(100);
    ShowInstallTask(LanguageText(L"Install", 10));
    ProcessMessages();

    // 17.
    if (run.UninstallEnabled && config.ReadBool(L"Setup", L"ShowAddRemove", false)) WriteAddRemoveEntry();

    // 18.
    SaveInstallRecord();

    // 19.
    ProcessMessages();
}

}  // namespace qz
