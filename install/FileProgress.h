// The installing page's progress bar during the file phase (range 0 to 100).
#pragma once
#include <cstdint>

namespace qz {

// Position after `copied` bytes of the archive of entry `index` (of `total` entries) whose size
// is `size`: round(index*100/total) + round(copied * round(100/total) / (size + 1)), every
// division real, every rounding to the nearest integer with halves to even.
int FileProgressPosition(int64_t index, int64_t total, uint64_t copied, uint64_t size);

}  // namespace qz
