// The fields of an [Extensions] entry: one file extension associated with a program.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace qz {

// extension*?program*?description*?icon file*?icon index
struct ExtensionEntry {
    std::wstring extension;    // without the dot, taken literally
    std::wstring program;      // expanded
    std::wstring description;  // expanded
    std::wstring iconFile;     // expanded; empty: the program's first icon
    std::wstring iconIndex;    // taken literally
};

// The five fields of an entry; nullopt when the entry has any other number of fields.
[[nodiscard]] std::optional<ExtensionEntry> SplitExtensionEntry(std::wstring_view entry);

// Whether the shell can read an icon index: a signed decimal number (negative: a resource id).
[[nodiscard]] bool IsIconIndex(std::wstring_view text);

}  // namespace qz
