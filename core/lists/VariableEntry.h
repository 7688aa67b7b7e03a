// The fields of a [Variables] entry and what they say, before any registry access.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/lists/RegistryNames.h"

namespace qz {

// name*?key*?value name*?type*?default*?view
struct VariableEntry {
    std::wstring name;          // taken literally
    std::wstring key;           // root "\" path; expanded before use
    std::wstring valueName;     // expanded before use
    std::wstring type;          // "STRING" (any case) or anything else for a 32-bit integer
    std::wstring defaultValue;  // expanded before use
    std::wstring view;          // "DEFAULT", "32-BIT", "64-BIT" or other
};

// The six fields of an entry; nullopt when the entry has any other number of fields.
[[nodiscard]] std::optional<VariableEntry> SplitVariableEntry(std::wstring_view entry);

[[nodiscard]] bool IsStringVariableType(std::wstring_view type);

// Defaults that act in the second pass when no registry value was read: "MSG(text)" shows a note
// and goes on, "HALT(text)" shows a warning and ends the run. Only defaults of more than five
// characters count; `text` is the default without its opening word and its last character.
enum class DefaultAction { None, Message, Halt };
struct SpecialDefault {
    DefaultAction action = DefaultAction::None;
    std::wstring text;
};
[[nodiscard]] SpecialDefault ClassifyDefault(std::wstring_view defaultValue);

}  // namespace qz
