// The questions and message boxes of a run. The wizard answers them over its window; a run
// without a wizard shows them without an owner window; tests put in their own.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/OverwriteDialog.h"

namespace qz {

struct RunState;

class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    // A message box with MessageBox flags, returning its result (IDOK, IDRETRY, ...). Over the
    // wizard while it is on screen, unless `ownerless`; kSystemCaption (platform/Dialogs.h) is the
    // system's own caption.
    virtual int ShowMessage(std::wstring_view text, std::wstring_view caption, unsigned flags,
                            bool ownerless = false) = 0;
    // Whether an existing file may be replaced: a warning with Yes, No, No to All, Yes to All.
    // Closed: the box was closed without an answer.
    virtual OverwriteAnswer AskOverwrite(std::wstring_view text, std::wstring_view caption) = 0;
    // The user closed a question of the installation without answering: asks whether to abort
    // the installation, as closing the wizard does while it installs. True (and AbortRequested
    // set) when the user confirmed.
    virtual bool ConfirmAbortInstallation() = 0;
    // An existing file chosen in the system's open dialog (filter as for AskForExistingFile);
    // nullopt when the user cancelled.
    virtual std::optional<std::wstring> ChooseExistingFile(std::wstring_view filter);
};

// The run's prompts: Run().Prompts, else boxes without an owner window that never confirm an
// abort (without a wizard there is nothing to close).
UserPrompts& Prompts();
// The same for `run`.
UserPrompts& Prompts(const RunState& run);

}  // namespace qz
