// What the installing page shows while RunInstallation works: the task label, the file label
// and the progress bar (0 to 100). The page implements it and hangs
// it in Run().Progress; without one (a silent run) nothing is shown.
#pragma once
#include <string>

#include "run/RunState.h"

namespace qz {

class InstallProgress {
public:
    virtual ~InstallProgress() = default;
    virtual void SetTask(const std::wstring& text) = 0;
    virtual void SetFile(const std::wstring& text) = 0;
    // The file phase calls it only when the position changes.
    virtual void SetPosition(int percent) = 0;
};

// The same on the run's page, when there is one.
inline void ShowInstallTask(const std::wstring& text) {
    if (InstallProgress* page = Run().Progress) page->SetTask(text);
}
inline void ShowInstallFile(const std::wstring& text) {
    if (InstallProgress* page = Run().Progress) page->SetFile(text);
}
inline void ShowInstallPosition(int percent) {
    if (InstallProgress* page = Run().Progress) page->SetPosition(percent);
}

}  // namespace qz
