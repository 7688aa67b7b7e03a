// Entry of the Windows unit tests (the engine links with -municode, so the entry is wmain).
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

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

// A wizard an earlier test closed has asked the thread's message loop to end (WM_QUIT); that
// request is not the next test's, in which a program waited for would give up at once.
class ForgetEndRequests final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        for (MSG msg; PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);) {}
    }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    AddVectoredExceptionHandler(1, DropDebugStrings);
    ::testing::InitGoogleTest(&argc, argv);
    // The listener list takes ownership.
    ::testing::UnitTest::GetInstance()->listeners().Append(std::make_unique<ForgetEndRequests>().release());
    return RUN_ALL_TESTS();
}
