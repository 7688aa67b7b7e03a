// Entry of the Windows unit tests (the engine links with -municode, so the entry is wmain).
#include <windows.h>

#include <gtest/gtest.h>

namespace {

#ifndef DBG_PRINTEXCEPTION_C
constexpr DWORD DBG_PRINTEXCEPTION_C = 0x40010006;
#endif

// GoogleTest sends every failure to the debugger too (OutputDebugStringA), which raises and
// catches an exception. Under 32-bit Wine through user-mode emulation unwinding it can crash
// the process, so the failure is never reported; with no debugger attached the string goes
// nowhere anyway, so it is dropped here before any unwinding starts.
LONG CALLBACK DropDebugStrings(EXCEPTION_POINTERS* exception) {
    return exception->ExceptionRecord->ExceptionCode == DBG_PRINTEXCEPTION_C ? EXCEPTION_CONTINUE_EXECUTION
                                                                           : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    AddVectoredExceptionHandler(1, DropDebugStrings);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
