#include "app/RunState.h"

namespace qz {

RunState& Run() {
    static RunState state;
    return state;
}

bool PerUserFromInstallLevel(int32_t installLevel, bool isAdmin) {
    return installLevel == 0 || (installLevel == 2 && !isAdmin);
}

}  // namespace qz
