// The install record as a document: numbered sections whose keys come from counters, and list
// sections that never hold the same value twice; and the record read back, as the uninstaller
// reads it. No Win32 calls; the file side is install/InstallRecord.h.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ini/IniDocument.h"
#include "core/lists/RegistryNames.h"
#include "core/record/RecordSections.h"

namespace qz {

// An earlier registry value: its type (REG_SZ, REG_DWORD, ...) and its bytes as stored.
struct EarlierRegistryData {
    uint32_t type = 0;
    std::vector<uint8_t> data;
    bool operator==(const EarlierRegistryData&) const = default;
};

// "type*?hex": the type in decimal, the bytes as pairs of hexadecimal digits (any data, line
// breaks and all, fits on the record's line).
std::wstring EarlierRegistryDataText(const EarlierRegistryData& earlier);
// Nullopt for a text not of that form.
std::optional<EarlierRegistryData> ParseEarlierRegistryData(std::wstring_view text);

// The record entry of `fields` joined by "*?", as the uninstaller splits it again; nullopt when it
// would not read back as these fields: a field that does not fit on one line, or holds "*?" (an
// [Environments] name "PATH*?x" would be read back as "PATH"). An action that needs such an entry
// is passed over before it is done, so that the uninstaller can take back whatever was done.
std::optional<std::wstring> RecordEntryOf(std::initializer_list<std::wstring_view> fields);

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
    bool Add(std::wstring_view section, std::wstring_view value);

    // A value written over earlier data: `value` added to the numbered `section`
    // ("RegistryValues" or "INIValues") and `earlier` under the same key in its companion. Both
    // or neither: false, and nothing added, when either does not fit on one line.
    bool AddOverwritten(std::wstring_view section, std::wstring_view value, std::wstring_view earlier);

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

// Whether the record's line gives `text` back as the value it was written as: no line break
// ends it early, and no blank or control character at its ends is trimmed away by the reading
// rules (the uninstaller would then name another variable, key or value).
bool RecordLineHolds(std::wstring_view text);

// A registry key ("RegistryKeys") or value ("RegistryValues") as the record names it: the view's
// letter "D", "3" or "6", the root's long name, "\" and the key path, and for a value "*?" and
// its name.
struct RecordedRegistryName {
    RegistryViewChoice view = RegistryViewChoice::Default;  // Default, Bits32 or Bits64
    RegistryRoot root = RegistryRoot::CurrentUser;
    std::wstring path;                      // the key below the root
    std::optional<std::wstring> valueName;  // nullopt for a key
    bool operator==(const RecordedRegistryName&) const = default;
};

// Nullopt when the record could not give the name back: a line that does not hold it
// (RecordLineHolds), or a key path or value name holding "*?", where readers split an entry.
std::optional<std::wstring> RecordedRegistryText(const RecordedRegistryName& name);
// A key's entry is all path after the root; a value's name begins after the first "*?". Nullopt
// for an entry with an unknown view letter or root, or without a key path.
enum class RecordedRegistryKind { Key, Value };
std::optional<RecordedRegistryName> ParseRecordedRegistryText(std::wstring_view entry, RecordedRegistryKind kind);

// An "Environment" entry: "D" + name for a variable created, "U" + name + "*?" + text for a text
// appended or prepended, "W" + name + "*?" + value for a value written over.
struct EnvironmentChange {
    enum class Kind { Created, Added, Overwritten };
    Kind kind = Kind::Created;
    std::wstring name;
    std::wstring text;  // empty for Created
    bool operator==(const EnvironmentChange&) const = default;
};

// Nullopt when the record could not give the change back: a line that does not hold it, or a
// name holding "*?" (the text after the name may hold it: it is all the rest of the entry).
std::optional<std::wstring> EnvironmentChangeText(const EnvironmentChange& change);
// Nullopt for an entry of another letter.
std::optional<EnvironmentChange> ParseEnvironmentChange(std::wstring_view entry);

}  // namespace qz
