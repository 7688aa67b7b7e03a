// The shell's entry points for starting programs and opening documents and web addresses, and
// the notices that tell the shell and the running programs about changed settings.
// shell32 is loaded from the system folder on first use and kept for the rest of the run: the
// engine imports only the DLLs every process has, and most runs never need the shell.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace qz {

// shell32, loaded on the first call; null when it cannot be loaded.
HMODULE Shell32();

// ShellExecuteExW; false when the shell did not start anything (or shell32 is missing).
[[nodiscard]] bool ShellExecuteWith(SHELLEXECUTEINFOW& info);

// ShellExecuteW with verb "open"; `parameters` and `folder` may be empty (none). True when the
// shell reports success (a result above 32).
[[nodiscard]] bool ShellOpen(HWND owner, const std::wstring& file, const std::wstring& parameters,
               const std::wstring& folder, int showCommand);

// Tells the shell that file associations changed (SHChangeNotify, SHCNE_ASSOCCHANGED), so that
// Explorer shows the new icons and verbs without a new logon.
void NotifyAssociationsChanged();

// Tell every top-level window that the fonts (WM_FONTCHANGE) or the environment variables
// (WM_SETTINGCHANGE, "Environment") changed. Each window gets at most 5 seconds, and a hung one
// is passed over, so that no window can stop the run; the answers do not matter.
void BroadcastFontChange();
void BroadcastEnvironmentChange();

}  // namespace qz
