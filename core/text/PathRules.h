// How the engine compares Windows path texts ("\" separators, names without regard to case):
// whether a path lies inside a folder, and which program group a recorded group folder names.
// No Win32 calls: the callers pass the folders they looked up.
#pragma once
#include <string>
#include <string_view>

namespace qz {

// True when `path` names something inside `folder` (with or without a "\" at its end): the
// folder, a "\" and names that lead below it, compared without regard to case. A folder is not
// inside itself, and neither is a path that climbs out again with "..", stays with "." or ends
// in a name of dots and blanks (both "\" and "/" separate those names, as for Windows).
[[nodiscard]] bool IsInside(std::wstring_view path, std::wstring_view folder);

// `group` (a program group folder as the install record has it) without the Start menu's
// programs folder `programsMenu` and the "\" after it; empty when the group is no folder inside
// the menu (IsInside), or what remains is two characters or fewer or names a drive.
[[nodiscard]] std::wstring GroupInsideStartMenu(std::wstring_view group, std::wstring_view programsMenu);

}  // namespace qz
