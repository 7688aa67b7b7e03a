/*
 * Maps the entry index and the bytes copied to a bar position by adding two separately rounded
 * shares.
 */
#include "install/FileProgress.h"

#include <cmath>

namespace qz {
namespace {

// Halves to even, whatever the floating-point environment says.
double RoundHalfEven(double x) {
    double down = std::floor(x);
    double fraction = x - down;
    if (fraction > 0.5) return down + 1;
    if (fraction < 0.5) return down;
    // 12.5 gives 12, 37.5 gives 38.
    return std::fmod(down, 2.0) == 0 ? down : down + 1;
}

}  // namespace

int FileProgressPosition(int64_t index, int64_t total, uint64_t copied, uint64_t size) {
    if (total <= 0) return 0;
    // From 200 entries on this is 0, so the bar moves only between entries.
    const double perFile = RoundHalfEven(100.0 / static_cast<double>(total));
    const double done = RoundHalfEven(static_cast<double>(index) * 100.0 / static_cast<double>(total));
    // The added 1 keeps the divisor above zero for an empty archive.
    const double part =
        RoundHalfEven(static_cast<double>(copied) * perFile / (static_cast<double>(size) + 1.0));
    return static_cast<int>(done + part);
}

}  // namespace qz
