/*
 * Takes the recorded INI values, files and folders off the disk, last recorded first. RemoveFiles
 * collects what it could not delete, and RemoveLeftovers takes that list later, tries again and
 * leaves the rest to the next start of Windows. Folders are tried in RemoveFolders and once more
 * in RemoveLeftovers, because a file still in use keeps its folder from being empty the first
 * time.
 */
#include "uninstall/RemoveFiles.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/ini/IniTextEdit.h"
#include "core/lists/EntryList.h"
#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"
#include "platform/FileIO.h"
#include "run/RunState.h"
#include "uninstall/RecordEntries.h"

namespace qz {
namespace {

void ReportFailure(const wchar_t* what, const std::wstring& path) {
    RunState& run = Run();
    run.Log.AddLogLine(what + path);
    run.ErrorsOccurred = true;
}

// Writes beside the file and renames over it, as the installation's edit does, so that a
// failure leaves the file as it was.
bool RemoveIniValue(const std::wstring& path, const std::wstring& section, const std::wstring& key) {
    const std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) return false;
    const DecodedText file = DecodeText(*bytes, TextEncoding::Ansi);
    const std::wstring edited = RemoveIniValueInText(file.text, section, key);
    // The key is not there: the file is not rewritten, and this counts as success.
    if (edited == file.text) return true;
    const std::wstring partial = path + L".qztmp";
    if (WriteWholeFile(partial, EncodeText(edited, file.encoding)) && ReplaceFileWith(partial, path)) return true;
    // The write or the rename failed; what was written so far must not stay beside the original.
    DeleteFileAt(partial);
    return false;
}

}  // namespace

void RemoveIniValues(const IniDocument& record) {
    const std::vector<std::wstring> entries = RecordEntries(record, L"INIValues");
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        const std::vector<std::wstring> fields = SplitEntry(*entry, kEntrySeparator);
        // An entry needs exactly a file, a section and a key. A file deleted since has nothing
        // left to edit and is no failure.
        if (fields.size() != 3 || !FileExists(fields[0])) continue;
        if (!RemoveIniValue(fields[0], fields[1], fields[2])) ReportFailure(L"Error editing INI file: ", fields[0]);
    }
}

std::vector<std::wstring> RemoveFiles(const IniDocument& record) {
    std::vector<std::wstring> inUse;
    const std::vector<std::wstring> files = RecordEntries(record, L"Files");
    for (auto file = files.rbegin(); file != files.rend(); ++file) {
        if (!FileExists(*file) || DeleteFileAt(*file)) continue;
        // A read-only file is the installation's all the same.
        SetFileAttributesW(file->c_str(), FILE_ATTRIBUTE_NORMAL);
        // Whatever the reason for the second refusal, the file counts as in use; only
        // RemoveLeftovers decides whether that becomes a reported error.
        if (!DeleteFileAt(*file)) inUse.push_back(*file);
    }
    return inUse;
}

void RemoveFolders(const IniDocument& record) {
    const std::vector<std::wstring> folders = RecordEntries(record, L"Folders");
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
        if (DirectoryExists(*folder)) RemoveDir(*folder);
}

void RemoveLeftovers(const IniDocument& record, const std::vector<std::wstring>& filesInUse) {
    std::vector<std::wstring> marked;
    for (const std::wstring& file : filesInUse) {
        if (!FileExists(file) || DeleteFileAt(file)) continue;
        // With no target and the delay flag, Windows notes the file for deletion at its next
        // start. The note goes into the machine's part of the registry, so this fails without
        // administrator rights.
        if (MoveFileExW(file.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
            Run().Log.AddLogLine(L"File removed when Windows restarts: " + file);
            marked.push_back(file);
        } else {
            ReportFailure(L"Error removing file: ", file);
        }
    }
    // Windows works through the noted deletions in the order they were made, so the files must be
    // marked before their folders, and inner folders before outer ones.
    const std::vector<std::wstring> folders = RecordEntries(record, L"Folders");
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        if (!DirectoryExists(*folder) || RemoveDir(*folder)) continue;
        // The closing backslash keeps "C:\App" from claiming "C:\App2\x.dll", while
        // "C:\App\bin\x.dll" still counts for both "C:\App" and "C:\App\bin".
        const std::wstring prefix = *folder + L"\\";
        const bool holdsMarked = std::any_of(marked.begin(), marked.end(), [&](const std::wstring& file) {
            return file.size() > prefix.size() && SameText(std::wstring_view(file).substr(0, prefix.size()), prefix);
        });
        if (holdsMarked && MoveFileExW(folder->c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
            Run().Log.AddLogLine(L"Folder removed when Windows restarts: " + *folder);
        else
            Run().Log.AddLogLine(L"Folder not empty, kept: " + *folder);
    }
}

}  // namespace qz
