/*
 * Works on path text and goes to the disk just to test for a folder and to make it. Shortening
 * keeps the root whole, and folder creation walks the candidate list in its order, so a parent is
 * there before its child. Drive and "\\server\share" paths have different roots, hence the
 * separate branches.
 */
#include "install/InstallPaths.h"

#include "platform/FileIO.h"

namespace qz {
namespace {

constexpr size_t kDisplayLimit = 60;

bool IsUnc(std::wstring_view path) { return path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\'; }

// Length of the part of `path` that is never cut: "C:", "\\server\share", or nothing.
size_t RootLength(std::wstring_view path) {
    if (path.size() >= 2 && path[1] == L':') return 2;
    if (IsUnc(path)) {
        // For "\\srv\data\x.txt" the share ends at the backslash at index 10, so the root is
        // "\\srv\data".
        size_t server = path.find(L'\\', 2);
        if (server == std::wstring_view::npos) return path.size();
        size_t share = path.find(L'\\', server + 1);
        return share == std::wstring_view::npos ? path.size() : share;
    }
    return 0;
}

}  // namespace

std::wstring ShortenPathForDisplay(std::wstring_view path) {
    if (path.size() <= kDisplayLimit) return std::wstring(path);
    size_t nameStart = path.rfind(L'\\');
    if (nameStart == std::wstring_view::npos) return std::wstring(path);
    std::wstring_view name = path.substr(nameStart + 1);
    std::wstring_view folder = path.substr(0, nameStart);
    const size_t root = RootLength(path);
    // Cuts at most two folders and stops at the root: "C:\A\B\C\D" becomes "C:\A\B". The file name
    // stays whole, so the result can still exceed the limit.
    for (int up = 0; up < 2 && folder.size() > root; ++up) {
        size_t cut = folder.rfind(L'\\');
        folder = folder.substr(0, cut == std::wstring_view::npos || cut < root ? root : cut);
    }
    return std::wstring(folder) + L"\\..\\" + std::wstring(name);
}

std::vector<std::wstring> FolderCandidates(std::wstring_view destination) {
    std::vector<std::wstring> folders;
    // Index 2 is the backslash after "C:", so "C:\App\a.dll" gives "C:" and "C:\App".
    size_t start = 2;
    if (IsUnc(destination)) {
        // The scan starts at the backslash after the server name; "\\server" itself exists.
        start = destination.find(L'\\', 2);
        if (start == std::wstring_view::npos) return folders;
        ++start;
    }
    for (size_t i = start; i < destination.size(); ++i)
        if (destination[i] == L'\\') folders.emplace_back(destination.substr(0, i));
    return folders;
}

std::optional<std::wstring> CreateMissingFolders(std::wstring_view destination,
                                                 const std::function<void(const std::wstring&)>& created) {
    for (const std::wstring& folder : FolderCandidates(destination)) {
        // Folders already there are not handed to `created`, so they are not recorded as this
        // run's.
        if (DirectoryExists(folder)) continue;
        if (!CreateDir(folder)) return folder;
        created(folder);
    }
    return std::nullopt;
}

}  // namespace qz
