// Letting the window work while the run works: the message queue is emptied at fixed points of
// long steps, so that the page repaints and its Cancel button stays live.
#pragma once
#include <cstdint>

namespace qz {

// Dispatches the messages that are waiting, then returns. A run that ended inside one of them
// (Run().PendingEnd) ends here, with RunEnd, on the caller's side of the window procedure.
void ProcessMessages();

// Called by a window procedure that caught RunEnd: keeps the exit code for ProcessMessages or
// the message loop to end the run with, and asks the loop to stop.
void DeferRunEnd(uint32_t exitCode);

}  // namespace qz
