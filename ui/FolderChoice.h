// The path arithmetic of the destination folder page: what the Browse button starts from and
// what it puts into the folder box, and how sizes are shown. No Win32 calls, so it is tested
// natively; paths are Windows paths ("\" and ":" are the only delimiters on every platform).
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qz {

// What [Setup] SelectFolderMode asks the Browse button to put into the folder box.
inline constexpr int kSelectFolderAppendName = 0;  // the chosen folder + the previous last name
inline constexpr int kSelectFolderAsChosen = 1;    // the chosen folder itself
inline constexpr int kSelectFolderDriveRoot = 2;   // the root of the chosen folder's drive

// The folder part of a path, as the folder box's text is cut: the text before the last "\"
// (or up to a drive's ":"), keeping the "\" of a root such as "C:\"; empty without either.
std::wstring FolderPart(std::wstring_view path);

// The last name of the folder text after removing one trailing backslash (the text after the
// last "\" or ":"); empty for a drive root.
std::wstring LastFolderName(std::wstring_view folder);

// Where browsing starts: the folder part of `folder`, going up at most two steps while `exists`
// says no; the last step is taken whether it exists or not.
std::wstring BrowseStartFolder(std::wstring_view folder,
                               const std::function<bool(const std::wstring&)>& exists);

// What the folder box holds after browsing to `browsed` with SelectFolderMode `mode`,
// `previous` being the box's trimmed text before. Nullopt when `browsed` is shorter than two
// characters: the box is left alone. A bare drive ("D:") always gets its backslash.
std::optional<std::wstring> BrowsedFolder(std::wstring_view previous, std::wstring_view browsed, int mode);

// A size for the page's space lines: "1.50 GB", "1023.99 MB", "1.50 KB" (two decimals, rounded
// half up, `decimalSeparator` between), "1023 bytes", "0 byte". The unit changes at 1024 of the
// smaller one, so 1073741823 bytes shows as "1024.00 MB". Negative sizes show as bytes.
std::wstring FormatSize(int64_t bytes, wchar_t decimalSeparator);

}  // namespace qz
