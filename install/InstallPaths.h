// Path texts of the file phase: the short form the installing page shows, and the folders a
// destination needs, and their creation. Windows paths ("\" separators), but no Win32 calls.
#pragma once
#include <functional>
#include <optional>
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

// Creates the folders of `destination` (FolderCandidates) that do not exist, outermost first,
// handing each new one to `created` as soon as it is made (to be recorded for the uninstaller).
// Stops at the first folder that cannot be created and returns it, for the caller to report;
// nullopt when all the folders are there.
[[nodiscard]] std::optional<std::wstring> CreateMissingFolders(std::wstring_view destination,
                                                               const std::function<void(const std::wstring&)>& created);

}  // namespace qz
