#include "install/Registrations.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "config/Language.h"
#include "config/Variables.h"
#include "core/lists/EntryList.h"
#include "core/record/RecordEntryTexts.h"
#include "core/record/RecordSections.h"
#include "core/text/TextRules.h"
#include "install/InstallRecord.h"
#include "platform/FileIO.h"
#include "platform/RegistryKey.h"
#include "platform/Shell.h"
#include "platform/SystemLibrary.h"
#include "platform/TypeLibrary.h"
#include "run/ActionFailure.h"
#include "run/InstallProgress.h"
#include "run/MessagePump.h"
#include "run/RunState.h"
#include "system/Programs.h"
#include "system/SettingKeys.h"

namespace qz {
namespace {

// The log texts and the language text of one action's reports.
struct ActionTexts {
    const wchar_t* notFound;  // log line before the path when the file is missing
    const wchar_t* error;     // log line before the path when the registration failed
    int message;              // [Messages] text of the failure, "%s" the path
};
constexpr ActionTexts kFontTexts{L"Font file not found: ", L"Error registering font: ", 21};
constexpr ActionTexts kActiveXTexts{L"Activex file not found: ", L"Error activex: ", 22};
constexpr ActionTexts kTypeLibraryTexts{L"TypeLibrary file not found: ", L"Error registering Type Library: ", 23};
constexpr wchar_t kScreenSaverNotFound[] = L"ScreenSaver file not found: ";

// True when the file is there; else the fixed, untranslated report, its box over no form.
bool FileFound(const std::wstring& path, const wchar_t* notFound) {
    if (FileExists(path)) return true;
    ReportFailure(Run(), notFound + path, FailureBox{FormatAndExpand(L"File not found:<#>%s", path), true});
    return false;
}

// The report of a registration that failed.
void ReportNotRegistered(const ActionTexts& texts, const std::wstring& path) {
    ReportFailure(Run(), texts.error + path, MessageFailureBox(texts.message, path));
}

// Whether the path's record entry, when it gets one, could be read back: checked before the action.
bool Recordable(const std::wstring& path, bool record) {
    return !record || !Run().UninstallEnabled || RecordablePath(path);
}

void Record(std::wstring_view section, const std::wstring& path, bool record) {
    RecordPathChange(section, path, record);
}

}  // namespace

void RegisterFont(const std::wstring& path, bool record) {
    if (!FileFound(path, kFontTexts.notFound)) return;
    if (!Recordable(path, record) || AddFontResourceW(path.c_str()) == 0) {
        ReportNotRegistered(kFontTexts, path);
        return;
    }
    BroadcastFontChange();
    Record(kRecordFonts, path, record);
}

bool RegisterActiveX(const std::wstring& path, bool record) {
    if (!FileFound(path, kActiveXTexts.notFound)) return false;
    if (!Recordable(path, record)) {
        ReportNotRegistered(kActiveXTexts, path);
        return false;
    }
    const bool registered = RunRegsvr32(Run(), path, Regsvr32::Register);
    if (registered)
        Record(kRecordActiveX, path, record);
    else
        ReportNotRegistered(kActiveXTexts, path);
    ProcessMessages();
    return registered;
}

void RegisterTypeLibrary(const std::wstring& path, bool record) {
    if (!FileFound(path, kTypeLibraryTexts.notFound)) return;
    if (Recordable(path, record) && RegisterTypeLibraryFile(path))
        Record(kRecordTypeLibraries, path, record);
    else
        ReportNotRegistered(kTypeLibraryTexts, path);
    ProcessMessages();
}

SystemProgramStart ScreenSaverStart(const std::wstring& path) {
    // Quoted, so that a path with blanks reaches the control panel whole.
    return {SystemProgramPath(L"rundll32.exe"), L"desk.cpl,InstallScreenSaver \"" + path + L"\""};
}

void SetScreenSaver(const std::wstring& path) {
    if (!FileFound(path, kScreenSaverNotFound)) return;
    if (!Recordable(path, true)) {
        Run().ErrorsOccurred = true;
        return;
    }
    const SystemProgramStart start = ScreenSaverStart(path);
    if (!start.program.empty()) (void)ShellOpen(nullptr, start.program, start.parameters, {}, SW_SHOWNORMAL);  // not waited for, not judged
    Record(kRecordScreenSaver, path, true);
}

void SetWallpaper(const std::wstring& path) {
    const RunState& run = Run();
    RegistryKey desktop;
    if (OpenDesktopKey(run, desktop)) {
        const std::wstring earlier = desktop.ReadString(L"Wallpaper").value_or(L"");
        // The earlier wallpaper is the uninstaller's to put back: kept when the record cannot hold it.
        // A rollback puts it back as well.
        const std::optional<std::wstring> text = EarlierWallpaperText(earlier);
        if (run.UninstallEnabled && !RecordableEntry(text, earlier)) return;
        if (text) RecordChange(kRecordWallpaper, *text, true);
        // Passed over as before: a wallpaper that cannot be set is no failure of the installation.
        (void)desktop.WriteString(L"Wallpaper", path);
        (void)desktop.WriteString(L"TileWallpaper", L"0");
        desktop.Close();
    }
    // Without a path the desktop takes the setting from the registry and tells the programs.
    SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, nullptr, SPIF_SENDCHANGE);
}

void ProcessOtherEntry(std::wstring_view entry) {
    if (entry.empty()) return;
    const std::vector<std::wstring> fields = SplitEntry(entry, kEntrySeparator);
    if (fields.size() != 3) return;
    const std::wstring kind = UpperCase(fields[0]);
    const std::wstring path = ExpandVariables(fields[1]);
    const bool record = UpperCase(fields[2]) == L"YES";

    if (kind == L"FONT") {
        ShowInstallTask(LanguageText(L"Install", 7));
        RegisterFont(path, record);
    } else if (kind == L"DLL/ACTIVEX") {
        ShowInstallTask(LanguageText(L"Install", 8));
        RegisterActiveX(path, record);
    } else if (kind == L"TYPE LIBRARY") {
        ShowInstallTask(LanguageText(L"Install", 9));
        RegisterTypeLibrary(path, record);
    } else if (kind == L"SCREENSAVER") {
        SetScreenSaver(path);
    } else if (kind == L"WALLPAPER") {
        SetWallpaper(path);
    }
    ProcessMessages();
}

}  // namespace qz
