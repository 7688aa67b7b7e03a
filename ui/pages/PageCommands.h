// The commands that run when the user leaves the user information or the folder page.
#pragma once
#include "install/Commands.h"
#include "platform/FsRedirection.h"
#include "run/RunState.h"

namespace qz::pages {

// True when a command asks the wizard to stay on the page. A 64-bit product's commands see
// the real system folders.
inline bool RunPageCommands(CommandTiming timing) {
    const RunState& run = Run();
    if (!run.SetupConfig.SectionExists(L"Commands")) return false;
    const FsRedirectionOff redirection(run.Setup64Bit);
    return RunCommands(timing);
}

}  // namespace qz::pages
