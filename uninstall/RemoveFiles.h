// Removing what the installation put on disk: its INI values, its files, its folders.
#pragma once
#include <string>
#include <vector>

#include "core/ini/IniDocument.h"

namespace qz {

// Deletes the key of each "INIValues" entry (file, section, key) from its file, keeping the
// rest of the file and its encoding; last recorded first.
void RemoveIniValues(const IniDocument& record);

// Deletes the "Files" entries, last recorded first; returns those that are in use (the
// uninstaller that was started, on Windows), for RemoveLeftovers.
std::vector<std::wstring> RemoveFiles(const IniDocument& record);

// Removes the "Folders" entries that are empty, innermost first (the record lists outer
// folders before inner ones); a folder that still holds anything stays.
void RemoveFolders(const IniDocument& record);

// Once the files in use may be free: deletes them, marks those still in use for deletion when
// Windows restarts, and removes the folders again; a folder that holds a marked file is marked
// as well (Windows leaves it then if it is not empty by that time).
void RemoveLeftovers(const IniDocument& record, const std::vector<std::wstring>& filesInUse);

}  // namespace qz
