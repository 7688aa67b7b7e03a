// The fields of a [Registry] entry and the conversions of its data, shared by the engine, which
// writes the value, and the builder, which warns about entries the engine would not write.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/lists/RegistryNames.h"

namespace qz {

// key*?value name*?type*?data*?overwrite*?uninstall*?view
struct RegistryEntry {
    std::wstring key;        // root "\" path; the path is expanded before use, the root never
    std::wstring valueName;  // expanded; empty for the key's default value
    std::wstring type;       // "REG_SZ", "REG_EXPAND_SZ", "REG_DWORD", "REG_BINARY", any case
    std::wstring data;       // expanded
    std::wstring overwrite;  // "YES" in any case: an existing value is replaced
    std::wstring uninstall;  // "YES" in any case: what is created is recorded
    std::wstring view;       // "DEFAULT", "32-BIT", "64-BIT"; anything else is the 32-bit view
};

// The seven fields of an entry; nullopt when the entry has any other number of fields.
[[nodiscard]] std::optional<RegistryEntry> SplitRegistryEntry(std::wstring_view entry);

// The root and key of a key field, with one trailing "\" removed first; nullopt for an unknown
// root or a field without "\" (the engine passes such an entry over).
[[nodiscard]] std::optional<RegistryLocation> ParseRegistryKeyField(std::wstring_view keyField);

enum class RegistryValueKind { String, ExpandString, Dword, Binary, Unknown };
[[nodiscard]] RegistryValueKind ParseRegistryValueKind(std::wstring_view type);

// "YES" in any letter case.
[[nodiscard]] bool IsYesField(std::wstring_view field);

// The view an entry is written in, and recorded in: DEFAULT, 32-BIT or 64-BIT (any case); any
// other text is the 32-bit view, where the value goes (so that the uninstaller looks there too).
[[nodiscard]] RegistryViewChoice RegistryWrittenView(std::wstring_view view);

// A REG_DWORD's data: a signed 32-bit decimal number, or "$" and one to eight hexadecimal
// digits (the "0x" form of every INI number is read too); -1 gives 0xFFFFFFFF.
[[nodiscard]] std::optional<uint32_t> ParseDwordData(std::wstring_view text);

// The most bytes a REG_BINARY value may have.
inline constexpr size_t kMaxBinaryBytes = 4096;

// A REG_BINARY's data: two hexadecimal digits per byte, each pair followed by one separator of
// any kind ("0A FF 10", "0A,FF,10"); a lone last character is ignored, an empty text gives no
// bytes. nullopt for a pair that is no hexadecimal number, or more than kMaxBinaryBytes bytes.
[[nodiscard]] std::optional<std::vector<uint8_t>> ParseBinaryData(std::wstring_view text);

}  // namespace qz
