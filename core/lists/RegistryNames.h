// The registry roots and views as list entries name them ([Registry], [Variables]).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace qz {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users };

struct RegistryLocation {
    RegistryRoot root;
    std::wstring subKey;  // the text after the first "\"
};

// The root and key of a key field: the text before the first "\" names the root, long or short
// form in any case. nullopt when the field has fewer than two characters, holds no "\", or
// names no root.
[[nodiscard]] std::optional<RegistryLocation> ParseRegistryLocation(std::wstring_view keyField);

// The long form, as records, messages and the log write it: "HKEY_CURRENT_USER", ...
[[nodiscard]] std::wstring_view RegistryRootName(RegistryRoot root);

enum class RegistryViewChoice {
    Default,           // the 64-bit view for a 64-bit setup, else the 32-bit view
    Bits32,
    Bits64,
    OwnViewFullAccess  // any other text: the engine's own view
};
[[nodiscard]] RegistryViewChoice ParseRegistryViewChoice(std::wstring_view field);

}  // namespace qz
