// The file phase of the installation: every [Files] entry's archive read out of the setup file,
// unpacked and put in place, with its folders, its record entries and the installing page's
// file label and progress bar.
#pragma once
#include <string>

#include "install/InstallPaths.h"

namespace qz {

// Installs the entries "0" to [Setup] TotalFiles - 1 from Run().ArchiveOffset on. False when an
// entry without exactly four fields ends the whole installation procedure (silently). A fatal
// failure or a confirmed Cancel ends the process through AbortInstallation. A file found at a
// destination is never loaded or run: one that a program holds open is replaced when Windows
// restarts (in a silent run, and a library's in every run; Run().RestartNeeded is set), else the
// failed move is put to the user.
bool InstallFiles();

// For a file that is not installed: blanks every "Others" entry of the configuration whose
// expanded text names the path (upper case compared), so that it is not registered either.
void CancelOtherEntriesFor(const std::wstring& path);

}  // namespace qz
