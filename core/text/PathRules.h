// How the engine compares Windows path texts ("\" separators, names without regard to case):
// whether a path lies inside a folder, and which program group a recorded group folder names.
// No Win32 calls: the callers pass the folders they looked up.
#pragma once
#include <string>
#include <string_view>

namespace qz {

// True when `path` names something inside `folder`: `folder`, a "\" and more, compared without
// regard to case. A folder is not inside itself.
bool IsInside(std::wstring_view path, std::wstring_view folder);

// `group` (a program group folder as the install record has it) without the Start menu's
// programs folder `programsMenu` and its "\" in front; empty when what remains is not a folder
// inside it.
std::wstring GroupInsideStartMenu(std::wstring_view group, std::wstring_view programsMenu);

}  // namespace qz
