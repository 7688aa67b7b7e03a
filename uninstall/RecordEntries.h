// Reading the install record "Uninstall.ini" back: the entries of a section in the order they
// were recorded, and the registry view an entry's letter names.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ini/IniDocument.h"
#include "core/lists/RegistryNames.h"

namespace qz {

// The values of `section` in the order of their keys in the file; empty values left out.
std::vector<std::wstring> RecordEntries(const IniDocument& record, std::wstring_view section);

// An entry with its key, which names its earlier data in a companion section.
struct KeyedRecordEntry {
    std::wstring key;
    std::wstring value;
};
// As RecordEntries, last recorded first.
std::vector<KeyedRecordEntry> KeyedRecordEntriesLastFirst(const IniDocument& record, std::wstring_view section);

// A recorded registry entry: "D", "3" or "6", the root's long name, "\" and the key path, and
// for a value "*?" and its name.
struct RecordedRegistryEntry {
    HKEY root = nullptr;
    std::wstring path;       // the key below the root
    std::wstring valueName;  // empty for a key
    REGSAM view = 0;         // KEY_WOW64_32KEY or KEY_WOW64_64KEY
};

// Nullopt for an entry with an unknown view letter or root, or without a key path. "D" is the
// setup's default view: the 64-bit one when the record says the setup was 64-bit.
std::optional<RecordedRegistryEntry> ParseRecordedRegistryEntry(std::wstring_view entry, bool setup64Bit);

// The registry view of the setup's own keys (Add/Remove Programs entry, environment, desktop).
REGSAM SetupView(bool setup64Bit);

}  // namespace qz
