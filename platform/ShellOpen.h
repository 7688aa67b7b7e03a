// Handing a file, folder or web address to the shell.
#pragma once
#include <windows.h>

#include <string>

namespace qz {

// ShellExecuteW with the "open" verb, shown normally; false when the shell refused. shell32 is
// loaded from the system folder when first needed.
bool ShellOpen(HWND owner, const std::wstring& target, const std::wstring& parameters = {},
               const std::wstring& folder = {});

}  // namespace qz
