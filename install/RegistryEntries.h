// The [Registry] entries: one value written into the registry, what it creates recorded for the
// uninstaller.
#pragma once
#include <string_view>

namespace qz {

// Writes the value of one entry (key, value name, type, data, overwrite, uninstall, view; "*?"
// between them). An entry of another length, with an unknown root or a key without "\" is passed
// over. An existing value is kept unless the entry may overwrite it. With UninstallEnabled and
// the uninstall field "YES", the entry's key, when it creates it, goes into "RegistryKeys" and
// the levels it creates above it into "RegistryParentKeys" (outer first), or, in a key that
// existed, the value into "RegistryValues". A key that cannot be
// created or a value that cannot be written or converted is logged, reported (unless silent)
// and passed over; a value of an unknown type is not written and logged.
void WriteRegistryEntry(std::wstring_view entry);

}  // namespace qz
