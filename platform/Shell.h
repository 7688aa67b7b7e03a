// The shell's entry points for starting programs and opening documents and web addresses.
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
bool ShellExecuteWith(SHELLEXECUTEINFOW& info);

// ShellExecuteW with verb "open"; `parameters` and `folder` may be empty (none). True when the
// shell reports success (a result above 32).
bool ShellOpen(HWND owner, const std::wstring& file, const std::wstring& parameters,
               const std::wstring& folder, int showCommand);

// Tells the shell that file associations changed (SHChangeNotify, SHCNE_ASSOCCHANGED), so that
// Explorer shows the new icons and verbs without a new logon.
void NotifyAssociationsChanged();

}  // namespace qz
