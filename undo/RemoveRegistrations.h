// Undoing the system registrations of an installation: fonts, ActiveX libraries, type
// libraries, the screen saver and the wallpaper.
#pragma once
#include "core/ini/IniDocument.h"

namespace qz {

struct RunState;

// "Fonts", "ActiveX" and "TypeLibrary" entries, each last recorded first; then the screen
// saver ("ScreenSaver", taken off when it is still the one in use) and the wallpaper
// ("Wallpaper", the earlier setting put back).
void RemoveRegistrations(RunState& run, const IniDocument& record);

}  // namespace qz
