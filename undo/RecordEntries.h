// Reading the install record "Uninstall.ini" back with the system's names: the registry root
// and view an entry names (the entries themselves: core/record/RecordEntryTexts.h).
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/record/RecordEntryTexts.h"

namespace qz {

// A recorded registry entry with its root key and view.
struct RecordedRegistryEntry {
    HKEY root = nullptr;
    std::wstring path;       // the key below the root
    std::wstring valueName;  // empty for a key
    REGSAM view = 0;         // KEY_WOW64_32KEY or KEY_WOW64_64KEY
};

// Nullopt for an entry that ParseRecordedRegistryText refuses. "D" is the setup's default view:
// the 64-bit one when the record says the setup was 64-bit.
std::optional<RecordedRegistryEntry> ParseRecordedRegistryEntry(std::wstring_view entry, RecordedRegistryKind kind,
                                                                bool setup64Bit);

}  // namespace qz
