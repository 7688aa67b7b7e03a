#include "platform/ComApartment.h"

#include <objbase.h>

namespace qz {
namespace {

using CoInitializeExFn = HRESULT(WINAPI*)(LPVOID, DWORD);
using CoUninitializeFn = void(WINAPI*)();
using CoTaskMemFreeFn = void(WINAPI*)(LPVOID);

}  // namespace

ComApartment::ComApartment() : ole32_(LoadSystemLibrary(L"ole32.dll")) {
    const auto initialize = ProcAddress<CoInitializeExFn>(ole32_.Get(), "CoInitializeEx");
    const auto uninitialize = ProcAddress<CoUninitializeFn>(ole32_.Get(), "CoUninitialize");
    if (!initialize || !uninitialize) return;
    // S_FALSE: already in a single-threaded apartment, which must be left once as well.
    // RPC_E_CHANGED_MODE: a multithreaded one, which is not this guard's to leave.
    const HRESULT result = initialize(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (SUCCEEDED(result)) uninitialize_ = uninitialize;
}

ComApartment::~ComApartment() {
    if (uninitialize_) uninitialize_();
}

void FreeComMemory(void* memory) {
    if (!memory) return;
    // Loaded once and kept: the shell's memory may be freed at any time of the run.
    static const ModuleHandle ole32 = LoadSystemLibrary(L"ole32.dll");
    static const auto free = ProcAddress<CoTaskMemFreeFn>(ole32.Get(), "CoTaskMemFree");
    if (free) free(memory);
}

}  // namespace qz
