// The run's clock: the local time by which dates are written and compared.
#pragma once
#include "core/versions/Calendar.h"

namespace qz {

// Run().Clock when a test has set one, else the system clock.
CivilTime LocalNow();

}  // namespace qz
