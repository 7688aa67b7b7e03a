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

std::optional<RegistryLocation> ParseRegistryLocation(std::wstring_view keyField) {
    if (keyField.size() <= 1) return std::nullopt;
    const size_t slash = keyField.find(L'\\');
    if (slash == std::wstring_view::npos) return std::nullopt;
    const std::wstring root = UpperCase(keyField.substr(0, slash));
    const std::wstring subKey(keyField.substr(slash + 1));
    if (root == L"HKEY_CLASSES_ROOT" || root == L"HKCR") return RegistryLocation{RegistryRoot::ClassesRoot, subKey};
    if (root == L"HKEY_CURRENT_USER" || root == L"HKCU") return RegistryLocation{RegistryRoot::CurrentUser, subKey};
    if (root == L"HKEY_LOCAL_MACHINE" || root == L"HKLM") return RegistryLocation{RegistryRoot::LocalMachine, subKey};
    if (root == L"HKEY_USERS" || root == L"HKU") return RegistryLocation{RegistryRoot::Users, subKey};
    return std::nullopt;
}

RegistryViewChoice ParseRegistryViewChoice(std::wstring_view field) {
    const std::wstring upper = UpperCase(field);
    if (upper == L"DEFAULT") return RegistryViewChoice::Default;
    if (upper == L"32-BIT") return RegistryViewChoice::Bits32;
    if (upper == L"64-BIT") return RegistryViewChoice::Bits64;
    return RegistryViewChoice::OwnViewFullAccess;
}

bool IsStringVariableType(std::wstring_view type) {
    return UpperCase(type) == L"STRING";
}

SpecialDefault ClassifyDefault(std::wstring_view defaultValue) {
    if (defaultValue.size() <= 5) return {};
    if (UpperCase(defaultValue.substr(0, 4)) == L"MSG(")
        return {DefaultAction::Message, std::wstring(defaultValue.substr(4, defaultValue.size() - 5))};
    if (UpperCase(defaultValue.substr(0, 5)) == L"HALT(")
        return {DefaultAction::Halt, std::wstring(defaultValue.substr(5, defaultValue.size() - 6))};
    return {};
}

}  // namespace qz
