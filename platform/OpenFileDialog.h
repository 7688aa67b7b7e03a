// The system's dialog for choosing an existing file.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace qz {

// Asks for an existing file (the read-only box hidden, the dialog resizable) over `owner`,
// which may be null. `filter` pairs a description with its patterns, separated by "|", as in
// "Archive File (*.zip)|*.zip". The chosen path; nullopt when the user cancelled or the
// dialog could not be shown.
[[nodiscard]] std::optional<std::wstring> AskForExistingFile(HWND owner, std::wstring_view filter);

}  // namespace qz
