// Message boxes.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace qz {

// MessageBoxW with wide texts; `owner` may be null (a box without owner window), an empty
// caption is the system's own ("Error").
int ShowMessageBox(HWND owner, std::wstring_view text, std::wstring_view caption, UINT flags);

}  // namespace qz
