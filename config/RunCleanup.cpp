#include "config/RunCleanup.h"

#include "config/Language.h"
#include "config/SetupTempDir.h"
#include "run/RunState.h"

namespace qz {

void CleanupSetupTempDir() {
    // An added font keeps its file locked on Windows, which would keep the folder.
    RemoveCustomFont();
    const RunState& run = Run();
    CleanupSetupTempDir(run.SetupTempDirCreated ? run.SetupTempDir : std::wstring(), run.TempDir,
                        run.LogEnabled, run.Log);
}

}  // namespace qz
