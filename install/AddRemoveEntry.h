// The Add/Remove Programs entry: the product's key under "...\CurrentVersion\Uninstall" that
// points Windows at the uninstaller.
#pragma once
#include <windows.h>

#include <string>

namespace qz {

// Where the entry goes for this run: root, key path and the full key text of the record.
struct AddRemoveKey {
    HKEY root;
    std::wstring path;      // below the root
    std::wstring fullText;  // "HKEY_LOCAL_MACHINE\SOFTWARE\...\Uninstall\" + GUID
    REGSAM access;          // full access in the view the setup's bitness names
};
AddRemoveKey AddRemoveKeyForRun();

// Writes the entry's values and records its key under "RegistryKeys"; a failure is reported
// (log line, box unless silent, ErrorsOccurred) and leaves the key unrecorded.
void WriteAddRemoveEntry();

}  // namespace qz
