// The report of a failure that an action of the run passes over: the installation and the
// uninstallation go on, and the run remembers that something went wrong.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace qz {

struct RunState;

// The box of a failure: its text, and whether it stands without the wizard as owner.
struct FailureBox {
    std::wstring text;
    bool ownerless = false;
};

// Adds `logLine` to the run's log; shows `box` (caption "Setup", OK, error icon) unless the run
// is silent or there is none; sets ErrorsOccurred.
void ReportFailure(RunState& run, std::wstring_view logLine, const std::optional<FailureBox>& box = std::nullopt);

}  // namespace qz
