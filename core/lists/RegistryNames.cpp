/*
 * Translates registry roots and views between their names in text and enum values. Roots are read
 * in long or short form but named in the long form only, so "hklm" comes back as
 * "HKEY_LOCAL_MACHINE". An unknown root is refused, while an unknown view gets a value of its own.
 */
#include "core/lists/RegistryNames.h"

#include "core/text/TextRules.h"

namespace qz {

std::optional<RegistryLocation> ParseRegistryLocation(std::wstring_view keyField) {
    if (keyField.size() <= 1) return std::nullopt;
    const size_t slash = keyField.find(L'\\');
    if (slash == std::wstring_view::npos) return std::nullopt;
    const std::wstring root = UpperCase(keyField.substr(0, slash));
    // Later "\" stay in the key: "HKCU\Software\App" gives "Software\App", and "HKCU\" gives an
    // empty subKey.
    const std::wstring subKey(keyField.substr(slash + 1));
    if (root == L"HKEY_CLASSES_ROOT" || root == L"HKCR") return RegistryLocation{RegistryRoot::ClassesRoot, subKey};
    if (root == L"HKEY_CURRENT_USER" || root == L"HKCU") return RegistryLocation{RegistryRoot::CurrentUser, subKey};
    if (root == L"HKEY_LOCAL_MACHINE" || root == L"HKLM") return RegistryLocation{RegistryRoot::LocalMachine, subKey};
    if (root == L"HKEY_USERS" || root == L"HKU") return RegistryLocation{RegistryRoot::Users, subKey};
    return std::nullopt;
}

std::wstring_view RegistryRootName(RegistryRoot root) {
    switch (root) {
        case RegistryRoot::ClassesRoot: return L"HKEY_CLASSES_ROOT";
        case RegistryRoot::CurrentUser: return L"HKEY_CURRENT_USER";
        case RegistryRoot::LocalMachine: return L"HKEY_LOCAL_MACHINE";
        case RegistryRoot::Users: return L"HKEY_USERS";
    }
    // Reached only by a value that is none of the four roots.
    return L"";
}

RegistryViewChoice ParseRegistryViewChoice(std::wstring_view field) {
    const std::wstring upper = UpperCase(field);
    if (upper == L"DEFAULT") return RegistryViewChoice::Default;
    if (upper == L"32-BIT") return RegistryViewChoice::Bits32;
    if (upper == L"64-BIT") return RegistryViewChoice::Bits64;
    return RegistryViewChoice::OwnViewFullAccess;
}

}  // namespace qz
