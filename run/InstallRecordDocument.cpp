/*
 * Hands out the keys of the install record. Numbered sections draw them from counters, which
 * Continue derives from an earlier record; other sections use their key count, after a search for
 * the value.
 */
#include "run/InstallRecordDocument.h"
#include "core/text/TextRules.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace qz {
namespace {

std::optional<size_t> NumberedIndex(std::wstring_view section) {
    for (size_t i = 0; i < kNumberedRecordSections.size(); ++i)
        if (kNumberedRecordSections[i] == section) return i;
    return std::nullopt;
}

}  // namespace

InstallRecordDocument InstallRecordDocument::Continue(IniDocument earlier) {
    InstallRecordDocument record;
    record.Document = std::move(earlier);
    // Keys count from 0: a section with keys 0 to 2 gives a counter of 3, so the next entry
    // becomes key 3 and overwrites nothing.
    for (size_t i = 0; i < kNumberedRecordSections.size(); ++i)
        record.Counters[i] = static_cast<int32_t>(record.Document.Keys(kNumberedRecordSections[i]).size());
    return record;
}

void InstallRecordDocument::Add(std::wstring_view section, std::wstring_view value) {
    if (auto index = NumberedIndex(section)) {
        Document.WriteString(section, std::to_wstring(Counters[*index]++), value);
        return;
    }
    const auto keys = Document.Keys(section);
    for (const auto& key : keys)
        if (SameTextAscii(Document.ReadString(section, key), value)) return;
    Document.WriteString(section, std::to_wstring(keys.size()), value);
}

}  // namespace qz
