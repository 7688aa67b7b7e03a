// WOW64 file-system redirection switched off for one scope: a 32-bit process on 64-bit Windows
// then sees the real system folders, as a 64-bit product must be installed into them.
#pragma once

namespace qz {

// Switches redirection off for this thread when `off` is true and back on when the scope
// ends, however it ends. Errors are ignored: where there is no WOW64 it does nothing.
class FsRedirectionOff {
public:
    explicit FsRedirectionOff(bool off = true);
    ~FsRedirectionOff();
    FsRedirectionOff(const FsRedirectionOff&) = delete;
    FsRedirectionOff& operator=(const FsRedirectionOff&) = delete;
    // Whether redirection was switched off by this guard.
    bool Active() const { return active_; }

private:
    void* saved_ = nullptr;
    bool active_ = false;
};

}  // namespace qz
