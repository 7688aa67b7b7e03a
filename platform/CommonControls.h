// The system's common controls (progress bar and the like), registered once for the process.
#pragma once

namespace qz {

// Loads comctl32 (version 6, which the engine's manifest asks for) and registers its classes;
// false when that is not possible.
[[nodiscard]] bool InitCommonControlsOnce();

}  // namespace qz
