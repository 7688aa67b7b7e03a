/*
 * Supplies the message boxes and questions of a run that has no wizard. Prompts returns the
 * interface hung in the run state, or else one shared object whose boxes have no owner window.
 */
#include "run/UserPrompts.h"

#include <string>

#include "platform/Dialogs.h"
#include "platform/OpenFileDialog.h"
#include "run/RunState.h"

namespace qz {

std::optional<std::wstring> UserPrompts::ChooseExistingFile(std::wstring_view filter) {
    return AskForExistingFile(nullptr, filter);
}

namespace {

// Ignores the ownerless flag of ShowMessage, because its boxes have no owner in either case.
class OwnerlessPrompts final : public UserPrompts {
public:
    int ShowMessage(std::wstring_view text, std::wstring_view caption, unsigned flags, bool) override {
        return ShowMessageBox(nullptr, text, caption, flags);
    }
    OverwriteAnswer AskOverwrite(std::wstring_view text, std::wstring_view caption) override {
        return AskOverwriteQuestion(nullptr, std::wstring(text), std::wstring(caption));
    }
    bool ConfirmAbortInstallation() override { return false; }
};

}  // namespace

UserPrompts& Prompts() { return Prompts(Run()); }

UserPrompts& Prompts(const RunState& run) {
    // Static, so the returned reference stays valid after the call; the object has no data of its
    // own that runs could mix up.
    static OwnerlessPrompts ownerless;
    return run.Prompts ? *run.Prompts : ownerless;
}

}  // namespace qz
