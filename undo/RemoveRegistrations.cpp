/*
 * Undoes what the installation registered with Windows: fonts, ActiveX controls, type libraries,
 * the screen saver and the wallpaper. RemoveRegistrations calls one helper for each, and each
 * helper reads its own part of the install record and changes nothing when that part is empty. The
 * two desktop settings live in the registry, so their helpers also tell Windows about the change.
 */
#include "undo/RemoveRegistrations.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "core/record/InstallRecordDocument.h"
#include "core/record/RecordEntryTexts.h"
#include "core/record/RecordSections.h"
#include "core/text/TextRules.h"
#include "platform/FileIO.h"
#include "platform/RegistryKey.h"
#include "platform/Shell.h"
#include "platform/TypeLibrary.h"
#include "run/ActionFailure.h"
#include "run/MessagePump.h"
#include "run/RunState.h"
#include "system/Programs.h"
#include "system/SettingKeys.h"
#include "undo/RecordEntries.h"

namespace qz {
namespace {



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
    // Announced once after the loop instead of per font, and not at all when no font was taken
    // out.
    if (removed) BroadcastFontChange();
}

void UnregisterActiveX(RunState& run, const IniDocument& record) {
    // Without regsvr32 the whole step is passed over, with no failure reported for the entries.
    if (SystemProgramPath(L"regsvr32.exe").empty()) return;
    for (const std::wstring& path : Reversed(record, kRecordActiveX)) {
        // Unregistering runs code inside the control's own file, so a missing file leaves nothing
        // to call.
        if (!FileExists(path)) continue;
        if (!RunRegsvr32(run, path, Regsvr32::Unregister)) ReportFailure(run, L"Error unregistering activex: " + path);
        // Waiting messages are handled between entries, so that windows can repaint during a long
        // list.
        ProcessMessages();
    }
}

void UnregisterTypeLibraries(RunState& run, const IniDocument& record) {
    for (const std::wstring& path : Reversed(record, kRecordTypeLibraries)) {
        // A missing file is skipped; only a file that is there and does not unregister is a
        // failure.
        if (FileExists(path) && !UnregisterTypeLibraryFile(path))
            ReportFailure(run, L"Error unregistering Type Library: " + path);
        ProcessMessages();
    }
}

// The control panel stores the screen saver by its short name; either form counts as ours.
bool SameFile(const std::wstring& stored, const std::wstring& path) {
    if (SameText(stored, path)) return true;
    std::wstring shortPath(MAX_PATH, L'\0');
    const DWORD n = GetShortPathNameW(path.c_str(), shortPath.data(), MAX_PATH);
    // On success n is the length without the closing null; a buffer that is too small gives the
    // needed size instead, which is not below MAX_PATH, and 0 means failure. In both of those
    // cases the answer is no match.
    return n > 0 && n < MAX_PATH && SameText(stored, shortPath.substr(0, n));
}

void RemoveScreenSaver(const RunState& run, const IniDocument& record) {
    const std::vector<std::wstring> savers = ReadRecordedPaths(record, kRecordScreenSaver);
    if (savers.empty()) return;
    RegistryKey desktop;
    if (!OpenDesktopKey(run, desktop)) return;
    const std::optional<std::wstring> current = desktop.ReadString(L"SCRNSAVE.EXE");
    if (!current) return;
    for (const std::wstring& path : savers) {
        // A screen saver chosen since the installation matches no recorded path and stays.
        if (!SameFile(*current, path)) continue;
        (void)desktop.DeleteValue(L"SCRNSAVE.EXE");  // passed over as before, as a desktop key that does not open
        // Deleting the value changes only the registry; this call switches the screen saver off in
        // the running session and announces it.
        SystemParametersInfoW(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, SPIF_SENDCHANGE);
        return;
    }
}

void RestoreWallpaper(RunState& run, const IniDocument& record) {
    // The setting before the product's first installation (empty: none).
    const std::optional<std::wstring> earlier = ReadEarlierWallpaper(record);
    // No recorded setting leaves the wallpaper alone, whereas a recorded empty one is written back
    // like any other.
    if (!earlier) return;
    const std::wstring& wallpaper = *earlier;
    RegistryKey desktop;
    if (!OpenDesktopKey(run, desktop) || !desktop.WriteString(L"Wallpaper", wallpaper)) {
        ReportFailure(run, L"Error restoring wallpaper: " + wallpaper);
        return;
    }
    desktop.Close();
    // The call passes no picture name, so the setting has to be in the registry before it.
    SystemParametersInfoW(SPI_SETDESKWALLPAPER, 0, nullptr, SPIF_SENDCHANGE);
}

}  // namespace

// Call this while the recorded files are still on disk: ActiveX and type-library entries whose
// file is gone are skipped without a report.
void RemoveRegistrations(RunState& run, const IniDocument& record) {
    RemoveFonts(record);
    UnregisterActiveX(run, record);
    UnregisterTypeLibraries(run, record);
    RemoveScreenSaver(run, record);
    RestoreWallpaper(run, record);
}

}  // namespace qz
