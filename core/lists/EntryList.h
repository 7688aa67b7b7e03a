// Splitting of list-section entries into fields.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qz {

inline constexpr std::wstring_view kEntrySeparator = L"*?";  // every list section but [Files]
inline constexpr std::wstring_view kFilesSeparator = L"?";   // [Files]

// Every separator becomes a line break and the text is cut into lines: fields may be empty,
// an entry ending with a separator loses its empty last field, an empty entry has no field.
[[nodiscard]] std::vector<std::wstring> SplitEntry(std::wstring_view entry, std::wstring_view separator);

}  // namespace qz
