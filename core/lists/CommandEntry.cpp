/*
 * Cuts an entry into fields and upper-cases those that hold keywords.
 */
#include "core/lists/CommandEntry.h"

#include <vector>

#include "core/lists/EntryList.h"
#include "core/text/TextRules.h"

namespace qz {

std::optional<CommandEntry> ParseCommandEntry(std::wstring_view entry) {
    std::vector<std::wstring> fields = SplitEntry(entry, kEntrySeparator);
    // An empty seventh field after a final separator is dropped by SplitEntry, leaving six:
    // refused.
    if (fields.size() != 7) return std::nullopt;
    return CommandEntry{std::move(fields[0]), std::move(fields[1]), UpperCase(fields[2]), UpperCase(fields[3]),
                        UpperCase(fields[4]), UpperCase(fields[5]), UpperCase(fields[6])};
}

}  // namespace qz
