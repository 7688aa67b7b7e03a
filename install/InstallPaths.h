// Path texts of the file phase: the short form the installing page shows, and the folders a
// destination needs. Windows paths ("\" separators), but no Win32 calls.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qz {

// Display form for the file label: up to 60 characters unchanged; a longer path becomes the
// folder three levels up from the file (a drive root stays the root) + "\..\" + the file name.
std::wstring ShortenPathForDisplay(std::wstring_view path);

// The folders of `destination` from the outermost in, each the text before one of its
// backslashes: from the drive ("C:") on for an ordinary path; for "\\server\..." from
// "\\server\share" on, the bare server counting as existing.
std::vector<std::wstring> FolderCandidates(std::wstring_view destination);

}  // namespace qz
