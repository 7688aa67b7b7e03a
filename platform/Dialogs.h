// Message boxes.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace qz {

// Stands for the system's own caption ("Error" in English Windows): a caption without any text,
// as opposed to an empty one, which shows no caption.
inline constexpr std::wstring_view kSystemCaption{};

// MessageBoxW with wide texts; `owner` may be null (a box without owner window).
int ShowMessageBox(HWND owner, std::wstring_view text, std::wstring_view caption, UINT flags);

}  // namespace qz
