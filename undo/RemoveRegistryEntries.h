// Undoing the registry changes of an installation: the values it wrote into keys that existed,
// the keys it created (its associations and its Add/Remove Programs entry among them).
#pragma once
#include "core/ini/IniDocument.h"

namespace qz {

struct RunState;

// Deletes the values of "RegistryValues", last recorded first; a value that held earlier data
// (its companion section) gets that data back instead.
void RemoveRegistryValues(RunState& run, const IniDocument& record);

// Deletes the keys of "RegistryKeys" with everything below them, last recorded first (inner
// levels before outer ones), except the Add/Remove Programs entry; then those of
// "RegistryParentKeys" that are empty by then, inner first (what others put there stays). When
// any of them was a key of the classes (an association's extension or class), the shell is told
// once, after the last.
void RemoveRegistryKeys(RunState& run, const IniDocument& record);

// Deletes the Add/Remove Programs entry among "RegistryKeys", the last trace of the product.
void RemoveAddRemoveEntry(RunState& run, const IniDocument& record);

}  // namespace qz
