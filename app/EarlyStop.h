// The ways a run ends before the wizard's normal end.
#pragma once
#include <cstdint>

namespace qz {

// Deletes SetupTempDir and saves or deletes the setup log, by the run state.
void CleanupSetupTempDir();

// Ends the process with `code` (the full 32-bit value).
[[noreturn]] void EndProcess(uint32_t code);

// "The setup file is corrupted." with the error code, unless silent; cleanup; exit code `code`.
[[noreturn]] void ReportCorruptSetup(int32_t code);

// The user declined to go on during start-up: release, cleanup, exit code 0.
[[noreturn]] void QuitSetup();

// A "HALT(" user variable refuses the installation: release, cleanup, exit code 0.
[[noreturn]] void HaltSetup();

// A requirement is not met: redirection restored, release, cleanup, exit code 5.
[[noreturn]] void AbortSetup();

}  // namespace qz
