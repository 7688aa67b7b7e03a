/*
 * Holds the single run state and the small rules derived from it: language name, install scope and
 * visible pages. SetPageEnabled reads Languages and SetupConfig, so both must be filled before it
 * is called and not yet released.
 */
#include "run/RunState.h"

namespace qz {

// Created on the first call and shared by all callers.
RunState& Run() {
    static RunState state;
    return state;
}

std::wstring CurrentLanguageName(const RunState& run) {
    const int i = run.LanguageIndex;
    // The sign is tested before the cast, since -1 as size_t would be a huge index.
    return i >= 0 && static_cast<size_t>(i) < run.Languages.size() ? run.Languages[i] : std::wstring();
}

// Level 2 depends on the user's rights; levels other than 0 and 2 give false.
bool PerUserFromInstallLevel(int32_t installLevel, bool isAdmin) {
    return installLevel == 0 || (installLevel == 2 && !isAdmin);
}

void SetPageEnabled(RunState& run) {
    // Indexed by page number, so the order matters. Page 9 has no key and is always enabled; a
    // missing key hides its page.
    static constexpr const wchar_t* kPageKeys[kPageCount + 1] = {
        nullptr, nullptr, L"DialogWelcome", L"DialogLicense", L"DialogReadme", L"DialogUserInfo",
        L"DialogDestinationFolder", L"DialogAdditionalTasks", L"DialogReady", nullptr, L"DialogFinish"};
    run.PageEnabled[1] = run.Languages.size() > 1;
    for (int page = 2; page <= kPageCount; ++page)
        run.PageEnabled[page] = kPageKeys[page] ? run.SetupConfig.ReadBool(L"Setup", kPageKeys[page], false) : true;
}

void ReleaseRunDocuments(RunState& run) {
    run.SetupConfig = IniDocument();
    run.LanguageStrings = IniDocument();
    run.InstallRecord = InstallRecordDocument{};
    run.UserVariables.clear();
}

}  // namespace qz
