// The install record as a document: numbered sections whose keys come from counters, and list
// sections that never hold the same value twice; and the record read back, as the uninstaller
// reads it. The texts of its entries are RecordEntryTexts.h; the file side is
// install/InstallRecord.h.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ini/IniDocument.h"
#include "core/record/RecordSections.h"

namespace qz {

// The next key of each numbered section, in the order of kNumberedRecordSections.
using RecordCounters = std::array<int64_t, kNumberedRecordSections.size()>;

struct InstallRecordDocument {
    IniDocument Document{TextEncoding::Utf8Bom};  // a new record is UTF-8 with byte-order mark
    RecordCounters Counters{};

    // Continues an earlier record: its encoding stays, each counter starts after the highest
    // number its section (and the section's companion) uses as a key; without gaps in the
    // numbering, the number of keys the section already has.
    static InstallRecordDocument Continue(IniDocument earlier);

    // Numbered section: the value under the next number, duplicates allowed. Any other section:
    // the value under the number after the highest the section uses (its key count when there
    // is no gap), unless a key already holds it (ASCII letters compared without regard to case).
    // False, and nothing added, for a value that does not fit on one line (FitsOnOneLine): it
    // would add lines, or whole sections, to the record.
    [[nodiscard]] bool Add(std::wstring_view section, std::wstring_view value);

    // A value written over earlier data: `value` added to the numbered `section`
    // ("RegistryValues" or "INIValues") and `earlier` under the same key in its companion. Both
    // or neither: false, and nothing added, when either does not fit on one line.
    [[nodiscard]] bool AddOverwritten(std::wstring_view section, std::wstring_view value, std::wstring_view earlier);

    // The record's file: in its encoding, but UTF-8 with byte-order mark where the earlier
    // record's ANSI code page cannot hold what it holds now.
    std::string Bytes() const;
};

// The values of `section` in the order of their keys in the file; empty values left out.
std::vector<std::wstring> RecordEntries(const IniDocument& record, std::wstring_view section);

// An entry with its key, which names its earlier data in a companion section.
struct KeyedRecordEntry {
    std::wstring key;
    std::wstring value;
    bool operator==(const KeyedRecordEntry&) const = default;
};
// As RecordEntries, last recorded first.
std::vector<KeyedRecordEntry> KeyedRecordEntriesLastFirst(const IniDocument& record, std::wstring_view section);

}  // namespace qz
