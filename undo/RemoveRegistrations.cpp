#include "undo/RemoveRegistrations.h"

#include <windows.h>
#include <oleauto.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/Variables.h"
#include "core/record/InstallRecordDocument.h"
#include "core/record/RecordEntryTexts.h"
#include "core/record/RecordSections.h"
#include "core/text/TextRules.h"
#include "platform/FileIO.h"
#include "platform/FsRedirection.h"
#include "platform/RegistryKey.h"
#include "platform/SystemLibrary.h"
#include "run/ActionFailure.h"
#include "run/MessagePump.h"
#include "run/RunState.h"
#include "system/Programs.h"
#include "undo/RecordEntries.h"

namespace qz {
namespace {

constexpr UINT kBroadcastTimeoutMs = 5000;

// Entries of `section`, last recorded first.
std::vector<std::wstring> Reversed(const IniDocument& record, std::wstring_view section) {
    std::vector<std::wstring> entries = ReadRecordedPaths(record, section);
    return {entries.rbegin(), entries.rend()};
}

void RemoveFonts(const IniDocument& record) {
    bool removed = false;
    for (const std::wstring& path : Reversed(record, kRecordFonts)) {
        // Added until Windows restarts: nothing to take back when it has restarted since.
        if (RemoveFontResourceW(path.c_str())) removed = true;
    }
    DWORD_PTR result = 0;
    if (removed) SendMessageTimeoutW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG, kBroadcastTimeoutMs, &result);
}

void UnregisterActiveX(const IniDocument& record) {
    const std::optional<std::wstring> folder = ResolveBuiltInVariable(L"<SystemDir>");
    if (!folder || folder->empty()) return;
    const std::wstring tool = JoinPath(*folder, L"regsvr32.exe");
    for (const std::wstring& path : Reversed(record, kRecordActiveX)) {
        if (!FileExists(path)) continue;
        // A 64-bit product's libraries were registered by the native tool of 64-bit Windows.
        const FsRedirectionOff redirection(Run().Setup64Bit);
        if (!RunProgram(nullptr, tool, L"/u /s \"" + path + L"\"", SW_SHOWNORMAL, true, false) ||
            Run().LastExitCode != L"0")
            ReportFailure(Run(), L"Error unregistering activex: " + path);
        ProcessMessages();
    }
}

struct ReleaseTypeLib {
    void operator()(ITypeLib* library) const { library->Release(); }
};
using TypeLibPtr = std::unique_ptr<ITypeLib, ReleaseTypeLib>;

using LoadTypeLibFn = HRESULT(WINAPI*)(LPCOLESTR, ITypeLib**);
using UnRegisterTypeLibFn = HRESULT(WINAPI*)(REFGUID, WORD, WORD, LCID, SYSKIND);

// Unregisters the library by the identity it carries; false when it cannot be read or removed.
bool UnregisterTypeLibrary(const std::wstring& path) {
    static const ModuleHandle oleaut32 = LoadSystemLibrary(L"oleaut32.dll");
    static const auto load = ProcAddress<LoadTypeLibFn>(oleaut32.Get(), "LoadTypeLib");
    static const auto unregister = ProcAddress<UnRegisterTypeLibFn>(oleaut32.Get(), "UnRegisterTypeLib");
    if (!load || !unregister) return false;
    ITypeLib* loaded = nullptr;
    if (FAILED(load(path.c_str(), &loaded)) || !loaded) return false;
    const TypeLibPtr library(loaded);
    TLIBATTR* attributes = nullptr;
    if (FAILED(library->GetLibAttr(&attributes)) || !attributes) return false;
    const HRESULT result = unregister(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum,
                                      attributes->lcid, attributes->syskind);
    library->ReleaseTLibAttr(attributes);
    return SUCCEEDED(result);
}

void UnregisterTypeLibraries(const IniDocument& record) {
    for (const std::wstring& path : Reversed(record, kRecordTypeLibraries)) {
        if (FileExists(path) && !UnregisterTypeLibrary(path))
            ReportFailure(Run(), L"Error unregistering Type Library: " + path);
        ProcessMessages();
    }
}

bool OpenDesktopKey(RegistryKey& key) {
    return key.Open(HKEY_CURRENT_USER, L"Control Panel\\Desktop", KEY_ALL_ACCESS | SetupView(Run().Setup64Bit));
}

// The control panel stores the screen saver by its short name; either form counts as ours.
bool SameFile(const std::wstring& stored, const std::wstring& path) {
    if (SameText(stored, path)) return true;
    std::wstring shortPath(MAX_PATH, L'\0');
    const DWORD n = GetShortPathNameW(path.c_str(), shortPath.data(), MAX_PATH);
    return n > 0 && n < MAX_PATH && SameText(stored, shortPath.substr(0, n));
}

void RemoveScreenSaver(const IniDocument& record) {
    const std::vector<std::wstring> savers = ReadRecordedPaths(record, kRecordScreenSaver);
    if (savers.empty()) return;
    RegistryKey desktop;
    if (!OpenDesktopKey(desktop)) return;
    const std::optional<std::wstring> current = desktop.ReadString(L"SCRNSAVE.EXE");
    if (!current) return;
    for (const std::wstring& path : savers) {
        if (!SameFile(*current, path)) continue;
        desktop.DeleteValue(L"SCRNSAVE.EXE");
        SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, SPIF_SENDCHANGE);
        return;
    }
}

void RestoreWallpaper(const IniDocument& record) {
    // The setting before the product's first installation (empty: none).
    const std::optional<std::wstring> earlier = ReadEarlierWallpaper(record);
    if (!earlier) return;
    const std::wstring& wallpaper = *earlier;
    RegistryKey desktop;
    if (!OpenDesktopKey(desktop) || !desktop.WriteString(L"Wallpaper", wallpaper)) {
        ReportFailure(Run(), L"Error restoring wallpaper: " + wallpaper);
        return;
    }
    desktop.Close();
    SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, nullptr, SPIF_SENDCHANGE);
}

}  // namespace

void RemoveRegistrations(const IniDocument& record) {
    RemoveFonts(record);
    UnregisterActiveX(record);
    UnregisterTypeLibraries(record);
    RemoveScreenSaver(record);
    RestoreWallpaper(record);
}

}  // namespace qz
