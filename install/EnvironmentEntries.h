// The [Environments] entries: one environment variable created, changed or removed in the
// registry, recorded for the uninstaller. Running programs learn of the change from the
// installation's broadcast after the last entry.
#pragma once
#include <string_view>

namespace qz {

// Applies one entry (name, text, operation, uninstall; "*?" between them) to the machine's
// variables for an administrator, else to the user's (whatever PerUserInstall says). REMOVE
// deletes the value; APPEND and PREPEND join the text to an existing value with ";" and create
// a missing one (recorded so that the uninstaller takes out only that text, and deletes the
// variable only when nothing else is left in it); OVERWRITE replaces it. A value that was
// expandable stays expandable; new values are plain strings. An entry of another length is passed
// over; a failure is logged, reported (unless silent) and passed over.
void SetEnvironmentEntry(std::wstring_view entry);

}  // namespace qz
