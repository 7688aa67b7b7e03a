// Where a run is: the program's own path, its arguments and the user's temporary folder.
#pragma once

namespace qz {

// Fills Run().ExePath, Args and TempDir.
void InitRunEnvironment();

}  // namespace qz
