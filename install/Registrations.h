// The [Others] entries: a font added, an ActiveX library or a type library registered, a screen
// saver installed or the wallpaper set, each recorded for the uninstaller.
#pragma once
#include <string>
#include <string_view>

namespace qz {

// One entry (kind, file, uninstall; "*?" between them): FONT, DLL/ACTIVEX, TYPE LIBRARY,
// SCREENSAVER or WALLPAPER in any case, with the page's task text of the first three. A blank
// entry (a file the file phase did not install), an entry of another length or of another kind
// does nothing.
void ProcessOtherEntry(std::wstring_view entry);

// Each action reports a missing file (log line, box unless silent, ErrorsOccurred) and a failed
// registration; only what took effect is recorded, with UninstallEnabled and `record`.

// Adds the font until Windows restarts and tells the running programs.
void RegisterFont(const std::wstring& path, bool record);
// Registers the library with regsvr32 of the system folder, waiting for it; whether it registered.
bool RegisterActiveX(const std::wstring& path, bool record);
// Registers the type library, its own folder as help folder.
void RegisterTypeLibrary(const std::wstring& path, bool record);
// Starts the control panel's installation of the screen saver, without waiting; recorded
// whatever the entry's uninstall flag says.
void SetScreenSaver(const std::wstring& path);
// Writes the user's wallpaper setting (not tiled) and has the desktop take it; the setting
// before is recorded whatever the entry's uninstall flag says. Failures are not reported.
void SetWallpaper(const std::wstring& path);

// A program of the system folder started by its full path (never found by a name search, which
// would take a program planted beside the setup), and its parameters.
struct SystemProgramStart {
    std::wstring program;
    std::wstring parameters;
};
// How SetScreenSaver starts the control panel for `path`.
SystemProgramStart ScreenSaverStart(const std::wstring& path);

}  // namespace qz
