/*
 * Splits an entry into six fields and tells defaults that carry a message or halt text from plain
 * ones.
 */
#include "core/lists/VariableEntry.h"

#include <vector>

#include "core/lists/EntryList.h"
#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"

namespace qz {

std::optional<VariableEntry> SplitVariableEntry(std::wstring_view entry) {
    std::vector<std::wstring> fields = SplitEntry(entry, kEntrySeparator);
    if (fields.size() != 6) return std::nullopt;
    return VariableEntry{std::move(fields[0]), std::move(fields[1]), std::move(fields[2]),
                         std::move(fields[3]), std::move(fields[4]), std::move(fields[5])};
}

bool IsStringVariableType(std::wstring_view type) {
    return UpperCase(type) == L"STRING";
}

SpecialDefault ClassifyDefault(std::wstring_view defaultValue) {
    // Keeps the lengths below from wrapping; "MSG()" with its five characters therefore stays a
    // plain default.
    if (defaultValue.size() <= 5) return {};
    // Leaves out the four characters of the prefix and the last one: "MSG(Hi)" has 7, so 2 remain.
    if (UpperCase(defaultValue.substr(0, 4)) == L"MSG(")
        return {DefaultAction::Message, std::wstring(defaultValue.substr(4, defaultValue.size() - 5))};
    if (UpperCase(defaultValue.substr(0, 5)) == L"HALT(")
        return {DefaultAction::Halt, std::wstring(defaultValue.substr(5, defaultValue.size() - 6))};
    return {};
}

}  // namespace qz
