// Files that the installation replaces: each is renamed aside (a fresh name beside it, so its
// bytes and times stay) instead of being deleted, journaled first, so that a rollback can put it
// back (undo/RestoreReplacedFiles.h); the asides go once the run has ended well.
#pragma once
#include <string>

namespace qz {

// Journals `destination` with a fresh name beside it under "ReplacedFiles" and renames the file
// there. False when it could not be renamed (in use, no rights): the file is where it was.
[[nodiscard]] bool MoveAsideForReplacement(const std::wstring& destination);

// At the good end of the run: deletes every aside of the journal; one that cannot be deleted now
// (a running program holds it) is deleted when Windows restarts.
void DiscardReplacedFiles();

}  // namespace qz
