// String values of the registry as bytes: the text a REG_SZ or REG_EXPAND_SZ value holds, and
// the bytes that store a text (UTF-16 little-endian with its terminator, as Windows keeps it).
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qz {

// The value types of Windows that hold text.
inline constexpr uint32_t kRegistryString = 1;            // REG_SZ
inline constexpr uint32_t kRegistryExpandableString = 2;  // REG_EXPAND_SZ

// The text of a string or expandable-string value, up to its first terminator (all of it when
// it has none; an odd last byte is no character); nullopt for a value of another type.
[[nodiscard]] std::optional<std::wstring> RegistryStringText(uint32_t type, std::span<const uint8_t> data);

// The bytes that store `text` as a string value: its UTF-16 units, then the terminator.
[[nodiscard]] std::vector<uint8_t> RegistryStringData(std::wstring_view text);

}  // namespace qz
