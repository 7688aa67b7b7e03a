#include "install/ReplacedFiles.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "core/record/InstallRecordDocument.h"
#include "core/record/RunJournal.h"
#include "install/InstallRecord.h"
#include "platform/FileIO.h"
#include "platform/FreshFiles.h"
#include "run/RunState.h"

namespace qz {

bool MoveAsideForReplacement(const std::wstring& destination) {
    // A path the journal could not hold is never moved: a rollback could not put it back.
    if (!ReplacedFileText({destination, destination})) return false;
    std::vector<std::wstring> announced;
    const std::optional<std::wstring> aside = MoveFileBeside(destination, [&](const std::wstring& name) {
        announced.push_back(*ReplacedFileText({destination, name}));
        JournalChange(kJournalReplacedFiles, announced.back());
    });
    // A name that was taken holds somebody else's file, which must never be renamed or deleted.
    const std::optional<std::wstring> moved = aside ? ReplacedFileText({destination, *aside}) : std::nullopt;
    for (const std::wstring& entry : announced)
        if (entry != moved) WithdrawJournalChange(kJournalReplacedFiles, entry);
    return aside.has_value();
}

void DiscardReplacedFiles() {
    for (const std::wstring& entry : RecordEntries(Run().InstallJournal.Document, kJournalReplacedFiles)) {
        const std::optional<ReplacedFile> file = ParseReplacedFile(entry);
        if (!file || !FileExists(file->aside)) continue;
        // The old file may have been read-only; it is the setup's to remove all the same.
        SetFileAttributesW(file->aside.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (DeleteFileAt(file->aside)) continue;
        if (MoveFileExW(file->aside.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
            Run().Log.AddLogLine(L"Replaced file in use, removed when Windows restarts: " + file->aside);
        else
            Run().Log.AddLogLine(L"Error removing replaced file: " + file->aside);
    }
}

}  // namespace qz
