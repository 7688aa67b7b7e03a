#include "platform/FsRedirection.h"

#include <windows.h>

#include "platform/SystemLibrary.h"

namespace qz {
namespace {

// Not in the kernel32 of 32-bit Windows XP: looked up, not imported.
using Wow64DisableFn = BOOL(WINAPI*)(PVOID*);
using Wow64RevertFn = BOOL(WINAPI*)(PVOID);

}  // namespace

FsRedirectionOff::FsRedirectionOff(bool off) {
    if (!off) return;
    auto disable = ProcAddress<Wow64DisableFn>(Kernel32(), "Wow64DisableWow64FsRedirection");
    active_ = disable && disable(&saved_);
}

FsRedirectionOff::~FsRedirectionOff() {
    if (!active_) return;
    if (auto revert = ProcAddress<Wow64RevertFn>(Kernel32(), "Wow64RevertWow64FsRedirection")) revert(saved_);
}

}  // namespace qz
