/*
 * Cuts an entry into seven fields and turns the texts of its key, type, flags, view and data into
 * values. The conversions share no state, and each takes the text of one field. Keys and data that
 * cannot be read give nullopt, while an unknown type or view still gets a value.
 */
#include "core/lists/RegistryEntry.h"

#include "core/ini/IniDocument.h"
#include "core/lists/EntryList.h"
#include "core/text/TextRules.h"

namespace qz {

std::optional<RegistryEntry> SplitRegistryEntry(std::wstring_view entry) {
    std::vector<std::wstring> f = SplitEntry(entry, kEntrySeparator);
    if (f.size() != 7) return std::nullopt;
    return RegistryEntry{std::move(f[0]), std::move(f[1]), std::move(f[2]), std::move(f[3]),
                         std::move(f[4]), std::move(f[5]), std::move(f[6])};
}

std::optional<RegistryLocation> ParseRegistryKeyField(std::wstring_view keyField) {
    // "HKCU\" loses its only "\" here and is then refused, so a bare root is no key.
    if (keyField.ends_with(L'\\')) keyField.remove_suffix(1);
    return ParseRegistryLocation(keyField);
}

RegistryValueKind ParseRegistryValueKind(std::wstring_view type) {
    const std::wstring upper = UpperCase(type);
    if (upper == L"REG_SZ") return RegistryValueKind::String;
    if (upper == L"REG_EXPAND_SZ") return RegistryValueKind::ExpandString;
    if (upper == L"REG_DWORD") return RegistryValueKind::Dword;
    if (upper == L"REG_BINARY") return RegistryValueKind::Binary;
    return RegistryValueKind::Unknown;
}

bool IsYesField(std::wstring_view field) {
    return UpperCase(field) == L"YES";
}

RegistryViewChoice RegistryWrittenView(std::wstring_view view) {
    const RegistryViewChoice choice = ParseRegistryViewChoice(view);
    return choice == RegistryViewChoice::OwnViewFullAccess ? RegistryViewChoice::Bits32 : choice;
}

std::optional<uint32_t> ParseDwordData(std::wstring_view text) {
    if (text.starts_with(L'$')) {
        const std::wstring_view digits = text.substr(1);
        // Eight digits fill the 32 bits; a ninth would push the first one out.
        if (digits.empty() || digits.size() > 8) return std::nullopt;
        uint32_t value = 0;
        for (wchar_t c : digits) {
            const int digit = HexDigit(c);
            if (digit < 0) return std::nullopt;
            // Each digit moves the earlier ones up four bits: "$1F" gives 1, then 31.
            value = (value << 4) | static_cast<uint32_t>(digit);
        }
        return value;
    }
    const std::optional<int32_t> number = ParseInt32(text);
    if (!number) return std::nullopt;
    return static_cast<uint32_t>(*number);
}

std::optional<std::vector<uint8_t>> ParseBinaryData(std::wstring_view text) {
    std::vector<uint8_t> bytes;
    // Steps over a pair and its separator, or over the pair alone at the end. The separator is
    // skipped unseen, so "0AFF10" gives 0A and F1.
    for (; text.size() >= 2; text.remove_prefix(text.size() >= 3 ? 3 : 2)) {
        const int high = HexDigit(text[0]), low = HexDigit(text[1]);
        // Tested before the byte is added, so exactly kMaxBinaryBytes bytes still pass.
        if (high < 0 || low < 0 || bytes.size() == kMaxBinaryBytes) return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return bytes;
}

}  // namespace qz
