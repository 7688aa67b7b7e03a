// The run's private working folder and the one cleanup that ends every run.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "run/SetupLog.h"

namespace qz {

// The name of the working folder to try at `attempt` (0, 1, ...), from a random number:
// "QZTMP" and three digits for the first tries, the name people and scripts look for; more
// digits after them, for where the three-digit names are taken (by runs that were killed, say).
std::wstring SetupTempDirName(int attempt, uint64_t random);

// Creates the run's working folder in `tempDir` under the first name of SetupTempDirName that
// nothing holds, within a bounded number of tries: a name that a folder, a file or a link holds
// is passed over, never used. Its path; nullopt when no name could be had.
[[nodiscard]] std::optional<std::wstring> CreateSetupTempDir(const std::wstring& tempDir);

// Deletes the files of `setupTempDir` and the folder itself (what cannot be deleted stays),
// then saves the log into `tempDir` when logging is on, or deletes an old log when it is off.
// Every failure is ignored.
void CleanupSetupTempDir(const std::wstring& setupTempDir, const std::wstring& tempDir,
                         bool logEnabled, const SetupLog& log);

}  // namespace qz
