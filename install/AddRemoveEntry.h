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

// Records the entry's key under "RegistryKeys", before the record is saved (and journals it when
// this run creates the key); nothing without a [Setup] GUID.
void RecordAddRemoveEntry();

// Writes the entry's values, once the record it points at is saved; a failure is reported (log
// line, box unless silent, ErrorsOccurred): the recorded key is then missing, which the
// uninstaller passes over. The uninstaller's
// path stands in quotes in "UninstallString" and, followed by " /S", in "QuietUninstallString":
// Windows runs them as command lines, where an unquoted path with blanks would be tried piece by
// piece. "DisplayIcon" is the main program's path unquoted: it is only read for its icon, by its
// exact name, and Wine's Add/Remove Programs finds no icon in a quoted path (measured).
void WriteAddRemoveEntry();

}  // namespace qz
