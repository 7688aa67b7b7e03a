// The end of a run before its normal end. Whatever decides that the run is over (a damaged
// setup, a refused requirement, a halting variable, an aborted installation) raises RunEnd with
// the exit code; the program entry catches it, releases the run's documents, cleans up and ends
// the process. Nothing below the entry ends the process itself, so every such path can be
// tested in one process, and scope guards (file-system redirection, open files) are undone on
// the way out.
#pragma once
#include <cstdint>

namespace qz {

struct RunEnd {
    uint32_t exitCode;
};

// Exit codes of the process.
inline constexpr uint32_t kExitNormal = 0;       // normal end, silent end, every quiet stop
inline constexpr uint32_t kExitAborted = 1;      // no payload trailer; installation aborted
inline constexpr uint32_t kExitNoLanguage = 4;   // no language file
inline constexpr uint32_t kExitRequirement = 5;  // a requirement or prerequisite not met

[[noreturn]] inline void EndRun(uint32_t exitCode) { throw RunEnd{exitCode}; }

// The user declined to go on during start-up, or a "HALT(" variable refused the installation.
[[noreturn]] inline void QuitSetup() { EndRun(kExitNormal); }
// A requirement is not met.
[[noreturn]] inline void AbortSetup() { EndRun(kExitRequirement); }
// The fatal end of an installation: RunInstallation rolls back what the run did, no record stays.
[[noreturn]] inline void AbortInstallation() { EndRun(kExitAborted); }

// "The setup file is corrupted." with the error code (a box unless silent), then the end of the
// run with that code (its full 32-bit value).
[[noreturn]] void ReportCorruptSetup(int32_t code);

}  // namespace qz
