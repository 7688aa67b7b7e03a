/*
 * Renames the files a run set aside back over their destinations, taking the pairs from the
 * journal and noting failures in the run's log and error flag.
 */
#include "undo/RestoreReplacedFiles.h"

#include <optional>
#include <string>
#include <vector>

#include "core/record/InstallRecordDocument.h"
#include "core/record/RunJournal.h"
#include "platform/FileIO.h"
#include "run/RunState.h"

namespace qz {

void RestoreReplacedFiles(RunState& run, const IniDocument& journal) {
    const std::vector<std::wstring> entries = RecordEntries(journal, kJournalReplacedFiles);
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        const std::optional<ReplacedFile> file = ParseReplacedFile(*entry);
        // An aside already renamed back by an earlier pass is missing too, so the same journal can
        // be worked through again.
        if (!file || !FileExists(file->aside)) continue;
        if (ReplaceFileWith(file->aside, file->destination)) continue;
        run.Log.AddLogLine(L"Error restoring file: " + file->destination + L" from " + file->aside);
        run.ErrorsOccurred = true;
    }
}

}  // namespace qz
