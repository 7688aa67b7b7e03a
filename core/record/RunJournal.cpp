/*
 * Converts a replaced file's two paths to one journal entry and back, destination first in both
 * directions.
 */
#include "core/record/RunJournal.h"

#include <vector>

#include "core/lists/EntryList.h"
#include "core/record/RecordEntryTexts.h"

namespace qz {

std::optional<std::wstring> ReplacedFileText(const ReplacedFile& file) {
    return RecordEntryOf({file.destination, file.aside});
}

std::optional<ReplacedFile> ParseReplacedFile(std::wstring_view entry) {
    const std::vector<std::wstring> fields = SplitEntry(entry, kEntrySeparator);
    // The count is tested first, so that indexing both fields stays in range.
    if (fields.size() != 2 || fields[0].empty() || fields[1].empty()) return std::nullopt;
    return ReplacedFile{fields[0], fields[1]};
}

}  // namespace qz
