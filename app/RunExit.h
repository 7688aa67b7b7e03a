// The end of every run: the one place that ends the process.
#pragma once
#include <cstdint>

namespace qz {

// Releases the run's documents, runs the cleanup (font, temporary folder, log) and ends the
// process with `exitCode`, its full 32-bit value.
[[noreturn]] void ExitRun(uint32_t exitCode);

}  // namespace qz
