/*
 * Holds the one run state, built on the first Run() call, and derives install scope and visible
 * pages from configuration.
 */
#include "app/RunState.h"

namespace qz {

RunState& Run() {
    static RunState state;
    return state;
}

bool PerUserFromInstallLevel(int32_t installLevel, bool isAdmin) {
    return installLevel == 0 || (installLevel == 2 && !isAdmin);
}

void SetPageEnabled(RunState& run, size_t languageCount) {
    // Indexed by page number: slot 0 is unused, and the null at 9 makes that page always enabled.
    static constexpr const wchar_t* kPageKeys[kPageCount + 1] = {
        nullptr, nullptr, L"DialogWelcome", L"DialogLicense", L"DialogReadme", L"DialogUserInfo",
        L"DialogDestinationFolder", L"DialogAdditionalTasks", L"DialogReady", nullptr, L"DialogFinish"};
    run.PageEnabled[1] = languageCount > 1;
    for (int page = 2; page <= kPageCount; ++page)
        run.PageEnabled[page] = kPageKeys[page] ? run.SetupConfig.ReadBool(L"Setup", kPageKeys[page], false) : true;
}

}  // namespace qz
