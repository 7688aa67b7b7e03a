/*
 * Chooses the time source anew on each call, so a replaced Clock takes effect at once.
 */
#include "run/Clock.h"

#include "platform/Clock.h"
#include "run/RunState.h"

namespace qz {

CivilTime LocalNow() {
    const RunState& run = Run();
    return run.Clock ? run.Clock() : LocalTimeNow();
}

}  // namespace qz
