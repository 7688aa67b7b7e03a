// Registering a type library file with the system and taking the registration back, through
// oleaut32 (loaded from the system folder on first use and kept for the rest of the run).
#pragma once
#include <string>

namespace qz {

// Loads the type library `path` and registers it, its folder as the help folder. False when
// oleaut32 or its entry points are missing, the file is no type library, or the registration fails.
[[nodiscard]] bool RegisterTypeLibraryFile(const std::wstring& path);

// Loads the type library `path` and removes the registration of the identity it carries (its
// GUID, version, locale and platform); true when that identity is not registered (any more).
// False when oleaut32 or its entry points are missing, the
// file cannot be read as a type library, or the registration cannot be removed.
[[nodiscard]] bool UnregisterTypeLibraryFile(const std::wstring& path);

}  // namespace qz
