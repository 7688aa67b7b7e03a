// COM on the GUI thread. The shell's folder browser and some targets of ShellExecute need the
// thread to be in a single-threaded apartment; the program entry holds one guard for the whole
// run. ole32 is loaded from the system folder at run time, never imported.
#pragma once
#include "platform/SystemLibrary.h"

namespace qz {

class ComApartment {
public:
    // CoInitializeEx(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE) on the calling thread.
    ComApartment();
    // Leaves the apartment again, on the thread that made the guard, if it was entered.
    ~ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    // The thread is in a single-threaded apartment through this guard (newly, or one it was in
    // already). False when ole32 is missing or the thread is in another kind of apartment.
    bool Initialized() const { return uninitialize_ != nullptr; }

private:
    ModuleHandle ole32_;
    void(WINAPI* uninitialize_)() = nullptr;
};

// CoTaskMemFree: for memory the shell hands out (item identifier lists). Null is ignored.
void FreeComMemory(void* memory);

}  // namespace qz
