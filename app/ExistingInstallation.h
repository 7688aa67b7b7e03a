// Start-up's handling of an installed copy of the product: found through its Add/Remove
// Programs entry and the install record beside its uninstaller. A new installation warns
// before a downgrade and removes the installed copy through its uninstaller; an update requires
// the installed copy and is bound to its folder and program group.
#pragma once
#include <string>

namespace qz {

class WizardFields;
struct RunState;

struct InstalledCopy {
    // The uninstaller that "UninstallString" of the product's entry names, quoted (arguments after
    // the quotes left out) or, as older setups wrote it, unquoted; empty when none, and when the
    // uninstaller or the record beside it is gone (an uninstallation that ended early, or a
    // folder deleted by hand: nothing could run it).
    std::wstring uninstallPath;
    std::wstring version;        // [General] AppVersion of the record beside it; empty when none
};

// The product's entry under HKCU for a per-user installation, else HKLM, in the product's
// registry view: the key named by the GUID, else the one named by the product name. An entry
// without its uninstaller or record is logged and left as it is (the next installation writes
// over it).
InstalledCopy FindInstalledCopy(const RunState& run);

// The whole handling, from [Setup] InstallMode: 0 removes an installed copy until none is
// left, 1 binds the run to it. A declined question or a failed precondition of an update ends
// the run quietly (exit code 0); an uninstaller run without a question that leaves the copy in
// place twice ends the run with exit code 1.
void HandleExistingInstallation(RunState& run, WizardFields& fields);

}  // namespace qz
