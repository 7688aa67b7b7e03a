/*
 * Takes back the INI values, files and folders listed in the install record, walking its lists
 * backwards so that later work is undone first. Files that RemoveFiles cannot delete are returned
 * to the caller for RemoveFilesInUse, which tries again or marks them for the next restart. The
 * marked list then tells RemoveLeftoverFolders which remaining folders to mark too. Folders come
 * after files, because only an empty folder can go.
 */
#include "undo/RemoveFiles.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/ini/IniTextEdit.h"
#include "core/record/RecordEntryTexts.h"
#include "core/record/RecordSections.h"
#include "core/text/PathRules.h"
#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"
#include "platform/FileIO.h"
#include "platform/TextFile.h"
#include "core/record/InstallRecordDocument.h"
#include "run/ActionFailure.h"
#include "run/RunState.h"
#include "undo/RecordEntries.h"

namespace qz {
namespace {

// Takes the key out of the file, or puts back its `earlierLine`; writes beside the file and
// renames over it, as the installation's edit does, so that a failure leaves the file as it was.
bool UndoIniValue(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                  const std::optional<std::wstring>& earlierLine) {
    const std::optional<DecodedText> file = ReadTextFile(path);
    if (!file) return false;
    std::optional<std::wstring> edited;
    if (earlierLine) edited = RestoreIniKeyLineInText(file->text, section, key, *earlierLine);
    // Reached without a result in two cases: no earlier line was recorded, or it could not be put
    // back. Either way the key is removed.
    if (!edited) edited = RemoveIniValueInText(file->text, section, key);
    // An unchanged text counts as success, and the file is not rewritten.
    if (*edited == file->text) return true;
    return ReplaceTextFile(path, {*edited, file->encoding});
}

// Deletes an INI file the installation created once its values are out, unless anything else
// is in it now (another product's values, the user's comments): that stays, with the file.
void RemoveCreatedIniFile(RunState& run, const std::wstring& path) {
    // A file that is already gone is no failure.
    if (!FileExists(path)) return;
    const std::optional<DecodedText> file = ReadTextFile(path);
    if (!file) return ReportFailure(run, L"Error reading INI file: " + path);
    if (!HoldsOnlySections(file->text)) {
        run.Log.AddLogLine(L"INI file kept, it holds values the installation did not write: " + path);
        return;
    }
    if (!DeleteFileAt(path)) ReportFailure(run, L"Error removing file: " + path);
}

}  // namespace

void RemoveIniValues(RunState& run, const IniDocument& record) {
    // If one key was recorded twice, with earlier lines `a=1` and then `a=2`, this order restores
    // `a=2` first and ends with `a=1`, the oldest.
    for (const KeyedRecordEntry& entry : KeyedRecordEntriesLastFirst(record, kRecordIniValues)) {
        const std::optional<RecordedIniValue> value = ParseRecordedIniValue(entry.value);
        if (!value || !FileExists(value->path)) continue;
        // The companion section uses the same key as the entry, so the two are matched by
        // entry.key, not by the recorded value.
        const std::optional<std::wstring> earlierLine = record.Find(kEarlierIniValues, entry.key);
        if (!UndoIniValue(value->path, value->section, value->key, earlierLine))
            ReportFailure(run, L"Error editing INI file: " + value->path);
    }
    // Runs after the loop above, since a created file can be judged empty only once all the
    // recorded values are out.
    const std::vector<std::wstring> files = RecordEntries(record, kRecordIniFiles);
    for (auto file = files.rbegin(); file != files.rend(); ++file)
        if (const std::optional<std::wstring> path = ParseRecordedIniFile(*file)) RemoveCreatedIniFile(run, *path);
}

std::vector<std::wstring> RemoveFiles(const IniDocument& record, const std::vector<std::wstring>& kept) {
    std::vector<std::wstring> inUse;
    const std::vector<std::wstring> files = ReadRecordedPaths(record, kRecordFiles);
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        const bool keep = std::any_of(kept.begin(), kept.end(), [&](const std::wstring& k) { return SameText(k, *file); });
        // Nothing more to do for a file that is kept, already gone or deleted at the first try.
        if (keep || !FileExists(*file) || DeleteFileAt(*file)) continue;
        // A read-only file is the installation's all the same.
        SetFileAttributesW(file->c_str(), FILE_ATTRIBUTE_NORMAL);
        // Not reported as a failure here: the file may be free by the time RemoveFilesInUse tries
        // it.
        if (!DeleteFileAt(*file)) inUse.push_back(*file);
    }
    return inUse;
}

void RemoveFolders(const IniDocument& record) {
    const std::vector<std::wstring> folders = ReadRecordedPaths(record, kRecordFolders);
    // With `C:\A` recorded before `C:\A\B`, the inner folder goes first, which may leave the outer
    // one empty for its turn.
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
        if (DirectoryExists(*folder)) (void)RemoveDir(*folder);  // one the user filled stays
}

std::vector<std::wstring> RemoveFilesInUse(RunState& run, const std::vector<std::wstring>& files) {
    std::vector<std::wstring> marked;
    for (const std::wstring& file : files) {
        if (!FileExists(file) || DeleteFileAt(file)) continue;
        // A null target with this flag means deletion at the next restart. Windows keeps these
        // requests in a machine-wide list, so the call needs administrator rights, and works
        // through them in order: files have to be marked before their folders.
        if (MoveFileExW(file.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
            run.Log.AddLogLine(L"File in use, removed when Windows restarts: " + file);
            marked.push_back(file);
        } else {
            ReportFailure(run, L"Error removing file: " + file);
        }
    }
    return marked;
}

void RemoveLeftoverFolders(RunState& run, const IniDocument& record, const std::vector<std::wstring>& marked) {
    const std::vector<std::wstring> folders = ReadRecordedPaths(record, kRecordFolders);
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        // A folder that is gone, or empty enough to remove now, needs neither mark nor log line.
        if (!DirectoryExists(*folder) || RemoveDir(*folder)) continue;
        const bool holdsMarked = std::any_of(marked.begin(), marked.end(),
                                             [&](const std::wstring& file) { return IsInside(file, *folder); });
        // Inner folders are marked before outer ones, as Windows will delete them in that order.
        // If marking fails, the folder is logged as kept.
        if (holdsMarked && MoveFileExW(folder->c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
            run.Log.AddLogLine(L"Folder removed when Windows restarts: " + *folder);
        else
            run.Log.AddLogLine(L"Folder not empty, kept: " + *folder);
    }
}

}  // namespace qz
