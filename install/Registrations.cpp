#include "install/Registrations.h"

#include <windows.h>
#include <oleauto.h>

#include <memory>
#include <optional>
#include <vector>

#include "config/Language.h"
#include "config/Variables.h"
#include "core/lists/EntryList.h"
#include "core/record/RecordSections.h"
#include "core/text/TextRules.h"
#include "install/InstallRecord.h"
#include "platform/FileIO.h"
#include "platform/RegistryKey.h"
#include "platform/Shell.h"
#include "platform/SystemLibrary.h"
#include "run/InstallProgress.h"
#include "run/MessagePump.h"
#include "run/RunState.h"
#include "run/UserPrompts.h"
#include "system/Programs.h"

namespace qz {
namespace {

// A broadcast waits at most this long for each window, so that a hung one cannot stop the setup.
constexpr UINT kBroadcastTimeoutMs = 5000;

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
    RunState& run = Run();
    run.Log.AddLogLine(notFound + path);
    if (!run.SilentMode)
        Prompts().ShowMessage(FormatAndExpand(L"File not found:<#>%s", path), L"Setup", MB_OK | MB_ICONERROR, true);
    run.ErrorsOccurred = true;
    return false;
}

void ReportFailure(const ActionTexts& texts, const std::wstring& path) {
    RunState& run = Run();
    run.Log.AddLogLine(texts.error + path);
    if (!run.SilentMode)
        Prompts().ShowMessage(FormattedLanguageText(L"Messages", texts.message, path), L"Setup", MB_OK | MB_ICONERROR);
    run.ErrorsOccurred = true;
}

void Record(std::wstring_view section, const std::wstring& value, bool record) {
    RecordChange(section, value, record);
}

// `fileName` in the system folder; empty when the folder is unknown.
std::wstring SystemProgram(const wchar_t* fileName) {
    const std::optional<std::wstring> folder = ResolveBuiltInVariable(L"<SystemDir>");
    return folder && !folder->empty() ? JoinPath(*folder, fileName) : std::wstring();
}

struct ReleaseTypeLib {
    void operator()(ITypeLib* library) const { library->Release(); }
};
using TypeLibPtr = std::unique_ptr<ITypeLib, ReleaseTypeLib>;

using LoadTypeLibFn = HRESULT(WINAPI*)(LPCOLESTR, ITypeLib**);
using RegisterTypeLibFn = HRESULT(WINAPI*)(ITypeLib*, LPCOLESTR, LPCOLESTR);

// Loads and registers the type library; false when either fails.
bool LoadAndRegister(const std::wstring& path) {
    static const ModuleHandle oleaut32 = LoadSystemLibrary(L"oleaut32.dll");
    static const auto load = ProcAddress<LoadTypeLibFn>(oleaut32.Get(), "LoadTypeLib");
    static const auto registerLibrary = ProcAddress<RegisterTypeLibFn>(oleaut32.Get(), "RegisterTypeLib");
    if (!load || !registerLibrary) return false;
    ITypeLib* loaded = nullptr;
    if (FAILED(load(path.c_str(), &loaded)) || !loaded) return false;
    const TypeLibPtr library(loaded);
    const std::wstring helpFolder = ExtractFileDir(path);
    return SUCCEEDED(registerLibrary(library.get(), path.c_str(), helpFolder.c_str()));
}

}  // namespace

void RegisterFont(const std::wstring& path, bool record) {
    if (!FileFound(path, kFontTexts.notFound)) return;
    if (AddFontResourceW(path.c_str()) == 0) {
        ReportFailure(kFontTexts, path);
        return;
    }
    DWORD_PTR result = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG, kBroadcastTimeoutMs, &result);
    Record(kRecordFonts, path, record);
}

bool RegisterActiveX(const std::wstring& path, bool record) {
    if (!FileFound(path, kActiveXTexts.notFound)) return false;
    const std::wstring tool = SystemProgram(L"regsvr32.exe");
    // With a 64-bit setup redirection is off here, so the native tool of 64-bit Windows runs.
    const bool started = !tool.empty() && RunProgram(nullptr, tool, L"/s \"" + path + L"\"", SW_SHOWNORMAL, true, false);
    // The tool ends with 0 only when the library registered itself.
    if (started && Run().LastExitCode == L"0")
        Record(kRecordActiveX, path, record);
    else
        ReportFailure(kActiveXTexts, path);
    ProcessMessages();
    return started;
}

void RegisterTypeLibrary(const std::wstring& path, bool record) {
    if (!FileFound(path, kTypeLibraryTexts.notFound)) return;
    if (LoadAndRegister(path))
        Record(kRecordTypeLibraries, path, record);
    else
        ReportFailure(kTypeLibraryTexts, path);
    ProcessMessages();
}

SystemProgramStart ScreenSaverStart(const std::wstring& path) {
    // Quoted, so that a path with blanks reaches the control panel whole.
    return {SystemProgram(L"rundll32.exe"), L"desk.cpl,InstallScreenSaver \"" + path + L"\""};
}

void SetScreenSaver(const std::wstring& path) {
    if (!FileFound(path, kScreenSaverNotFound)) return;
    const SystemProgramStart start = ScreenSaverStart(path);
    if (!start.program.empty()) ShellOpen(nullptr, start.program, start.parameters, {}, SW_SHOWNORMAL);
    Record(kRecordScreenSaver, path, true);
}

void SetWallpaper(const std::wstring& path) {
    const RunState& run = Run();
    RegistryKey desktop;
    const REGSAM access = KEY_ALL_ACCESS | (run.Setup64Bit ? KEY_WOW64_64KEY : KEY_WOW64_32KEY);
    if (desktop.Open(HKEY_CURRENT_USER, L"Control Panel\\Desktop", access)) {
        const std::wstring earlier = desktop.ReadString(L"Wallpaper").value_or(L"");
        // The earlier wallpaper is the uninstaller's to put back: kept when the record cannot hold it.
        if (run.UninstallEnabled && !RecordableEntry({earlier})) return;
        Record(kRecordWallpaper, earlier, true);
        desktop.WriteString(L"Wallpaper", path);
        desktop.WriteString(L"TileWallpaper", L"0");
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
