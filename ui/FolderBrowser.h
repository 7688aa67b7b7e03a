// The shell's folder browser behind the Browse button of the destination folder page.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

namespace qz {

// The flags of the browser: file-system folders only, a status line, validation of typed names.
inline constexpr UINT kBrowseFolderFlags = 0x25;  // BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT | BIF_VALIDATE

// Shows the browser over `owner` with the whole shell namespace, `title` above the tree and
// `startFolder` preselected; the status line shows the path of the selected item. The chosen
// folder's path, or nullopt when the user cancelled or chose something without a file-system
// path. The thread must be in a single-threaded COM apartment (platform/ComApartment.h).
std::optional<std::wstring> BrowseForFolder(HWND owner, const std::wstring& title, const std::wstring& startFolder);

}  // namespace qz
