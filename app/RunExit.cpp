/*
 * Releases the documents and cleans up first, since ExitProcess does not return.
 */
#include "app/RunExit.h"

#include <windows.h>

#include "config/RunCleanup.h"
#include "run/RunState.h"

namespace qz {

void ExitRun(uint32_t exitCode) {
    ReleaseRunDocuments(Run());
    CleanupSetupTempDir();
    ExitProcess(exitCode);
}

}  // namespace qz
