/*
 * Finds out which installation folders still hold files besides a given list, and empties folders
 * on request. FoldersWithOtherFiles only looks; RemoveFolderContents deletes in whatever folders
 * it is handed, without checking again where they lie. Both walk down the subfolders, take the
 * same kind of `ours` list and do not enter a link they meet on the way.
 */
#include "uninstall/SettingFiles.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/record/RecordEntryTexts.h"
#include "core/record/RecordHeader.h"
#include "core/record/RecordSections.h"
#include "core/text/PathRules.h"
#include "core/text/TextRules.h"
#include "platform/FileIO.h"
#include "run/RunState.h"
#include "undo/RecordEntries.h"

namespace qz {
namespace {

bool IsOneOf(const std::wstring& path, const std::vector<std::wstring>& paths) {
    return std::any_of(paths.begin(), paths.end(), [&](const std::wstring& other) { return SameText(path, other); });
}

// A link (junction, symbolic link) to a folder elsewhere: removed, never entered.
bool IsLink(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a path that cannot be
    // read would pass for a link.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// True when `folder` holds anything but `ours` and the folders on their way to them.
bool HoldsOtherThan(const std::wstring& folder, const std::vector<std::wstring>& ours) {
    for (const DirEntry& entry : ListDirectory(folder)) {
        const std::wstring path = folder + L"\\" + entry.name;
        if (!entry.isDirectory ? !IsOneOf(path, ours)
                               : IsLink(path) || ListDirectory(path).empty() || HoldsOtherThan(path, ours))
            return true;
    }
    return false;
}

// Deletes what `folder` holds, but `ours`, innermost first; what cannot be deleted is logged.
void EmptyFolder(RunState& run, const std::wstring& folder, const std::vector<std::wstring>& ours) {
    for (const DirEntry& entry : ListDirectory(folder)) {
        const std::wstring path = folder + L"\\" + entry.name;
        if (entry.isDirectory && !IsLink(path)) {
            EmptyFolder(run, path, ours);
            // The subfolder stays when it still holds one of `ours` or something that could not be
            // deleted.
            if (!RemoveDir(path)) run.Log.AddLogLine(L"Folder not empty, kept: " + path);
        } else if (entry.isDirectory) {
            if (!RemoveDir(path)) run.Log.AddLogLine(L"Error removing link: " + path);
        } else if (!IsOneOf(path, ours)) {
            // A read-only file would refuse to be deleted.
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (!DeleteFileAt(path)) run.Log.AddLogLine(L"Error removing file: " + path);
        }
    }
}

}  // namespace

std::vector<std::wstring> FoldersWithOtherFiles(const IniDocument& record, const std::vector<std::wstring>& ours) {
    std::vector<std::wstring> holding;
    const std::wstring installDir = ReadRecordGeneral(record).installDir;
    // Without a known installation folder there is nothing to measure the others against, so none
    // is offered for emptying.
    if (installDir.empty()) return holding;
    for (const std::wstring& folder : ReadRecordedPaths(record, kRecordFolders)) {
        if (!SameText(folder, installDir) && !IsInside(folder, installDir)) continue;
        // The search goes all the way down, so a file in an inner recorded folder puts the outer
        // one on the list as well.
        if (DirectoryExists(folder) && HoldsOtherThan(folder, ours)) holding.push_back(folder);
    }
    return holding;
}

void RemoveFolderContents(RunState& run, const std::vector<std::wstring>& folders,
                          const std::vector<std::wstring>& ours) {
    for (const std::wstring& folder : folders) {
        run.Log.AddLogLine(L"Removing the files left in: " + folder);
        EmptyFolder(run, folder, ours);
    }
}

}  // namespace qz
