// The run's private working folder and the one cleanup that ends every run.
#pragma once
#include <functional>
#include <string>

#include "run/SetupLog.h"

namespace qz {

// "<tempDir>\QZTMP" followed by three digits, each drawn from `digit` (0 to 9).
std::wstring NameSetupTempDir(const std::wstring& tempDir, const std::function<int()>& digit);

// Deletes the files of `setupTempDir` and the folder itself (what cannot be deleted stays),
// then saves the log into `tempDir` when logging is on, or deletes an old log when it is off.
// Every failure is ignored.
void CleanupSetupTempDir(const std::wstring& setupTempDir, const std::wstring& tempDir,
                         bool logEnabled, const SetupLog& log);

}  // namespace qz
