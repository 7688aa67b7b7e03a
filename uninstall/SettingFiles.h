// What the uninstaller does with the files it did not install: the product's settings and the
// user's own files left in the installation's folders, which it removes only when asked.
#pragma once
#include <string>
#include <vector>

#include "core/ini/IniDocument.h"

namespace qz {

struct RunState;

// The "Folders" entries still there that hold anything but `ours` (the installation's files
// still in use): files the installation did not put there, such as the product's settings or
// the user's own files. Only the installation folder and the folders inside it: a folder it
// created around it (a company's folder, a menu group's parent) may hold other products.
std::vector<std::wstring> FoldersWithOtherFiles(const IniDocument& record, const std::vector<std::wstring>& ours);

// Deletes everything inside `folders` but `ours`; a link inside is removed, never followed.
// RemoveFolders then takes the folders.
void RemoveFolderContents(RunState& run, const std::vector<std::wstring>& folders,
                          const std::vector<std::wstring>& ours);

}  // namespace qz
