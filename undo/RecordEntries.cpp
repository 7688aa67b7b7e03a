/*
 * Turns an install-record entry into what the Windows registry functions take: a root key, a path,
 * a value name and a view flag. Reading the text is left to ParseRecordedRegistryText, whose
 * refusal is passed on as nullopt.
 */
#include "undo/RecordEntries.h"

#include "platform/RegistryKey.h"

namespace qz {

std::optional<RecordedRegistryEntry> ParseRecordedRegistryEntry(std::wstring_view entry, RecordedRegistryKind kind,
                                                                bool setup64Bit) {
    const std::optional<RecordedRegistryName> name = ParseRecordedRegistryText(entry, kind);
    if (!name) return std::nullopt;
    RecordedRegistryEntry parsed;
    parsed.root = RegistryRootKey(name->root);
    parsed.path = name->path;
    parsed.valueName = name->valueName.value_or(std::wstring());
    // An explicit 64-bit or 32-bit choice in the entry wins; setup64Bit decides only when the
    // entry names neither.
    parsed.view = name->view == RegistryViewChoice::Bits64   ? KEY_WOW64_64KEY
                  : name->view == RegistryViewChoice::Bits32 ? KEY_WOW64_32KEY
                                                             : RegistrySetupView(setup64Bit);
    return parsed;
}

}  // namespace qz
