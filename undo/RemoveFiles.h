// Removing what the installation put on disk: its INI values, its files, its folders; the
// reversal that the uninstaller and a rolled-back installation share.
#pragma once
#include <string>
#include <vector>

#include "core/ini/IniDocument.h"

namespace qz {

struct RunState;

// Deletes the key of each "INIValues" entry (file, section, key) from its file, or puts back
// the key's earlier line (its companion section), keeping the rest of the file and its
// encoding; last recorded first. Then deletes each "INIFiles" entry, a file the installation
// created, that holds nothing but sections now; one that holds anything else stays.
void RemoveIniValues(RunState& run, const IniDocument& record);

// Deletes the "Files" entries, last recorded first, but those in `kept` (the record itself,
// which the uninstaller removes last); returns those that are in use (the uninstaller that was
// started, a file a running program keeps open), for RemoveFilesInUse.
std::vector<std::wstring> RemoveFiles(const IniDocument& record, const std::vector<std::wstring>& kept = {});

// Removes the "Folders" entries that are empty, innermost first (the record lists outer
// folders before inner ones); a folder that still holds anything stays.
void RemoveFolders(const IniDocument& record);

// Files that were in use: deleted when they are free by now, else marked for deletion when
// Windows restarts. Returns those marked; one that can be neither is a failure.
std::vector<std::wstring> RemoveFilesInUse(RunState& run, const std::vector<std::wstring>& files);

// Once the files in use are gone or `marked`: removes the "Folders" entries that are empty now;
// a folder that holds a marked file is marked as well (Windows leaves it then if it is not
// empty by that time).
void RemoveLeftoverFolders(RunState& run, const IniDocument& record, const std::vector<std::wstring>& marked);

}  // namespace qz
