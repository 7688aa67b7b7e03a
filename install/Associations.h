// The [Extensions] entries: a file extension associated with a program.
#pragma once
#include <string_view>

namespace qz {

// Associates one entry's extension (extension, program, description, icon file, icon index;
// "*?" between them): the extension key and its class key with description, icon and open
// command ("program" "%1", the program quoted unless the entry quoted it) under Software\Classes of HKEY_LOCAL_MACHINE for a per-machine installation by an
// administrator, else of HKEY_CURRENT_USER, in the 32-bit view. With UninstallEnabled the two
// keys are recorded. A value that cannot be written is logged, reported (unless silent) and
// passed over. Then the user's own choices that would hide the association are removed. An
// entry of another length is passed over.
void CreateAssociation(std::wstring_view entry);

}  // namespace qz
