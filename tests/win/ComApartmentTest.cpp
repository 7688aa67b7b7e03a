#include "platform/ComApartment.h"

#include <gtest/gtest.h>
#include <objbase.h>

#include <functional>

#include "tests/fixtures/HelperThread.h"

namespace qz {
namespace {

using CoInitializeExFn = HRESULT(WINAPI*)(LPVOID, DWORD);
using CoUninitializeFn = void(WINAPI*)();
using CoGetApartmentTypeFn = HRESULT(WINAPI*)(APTTYPE*, APTTYPEQUALIFIER*);

// ole32 as the test sees it, without importing it.
struct Ole32 {
    ModuleHandle module = LoadSystemLibrary(L"ole32.dll");
    CoInitializeExFn initialize = ProcAddress<CoInitializeExFn>(module.Get(), "CoInitializeEx");
    CoUninitializeFn uninitialize = ProcAddress<CoUninitializeFn>(module.Get(), "CoUninitialize");
    CoGetApartmentTypeFn apartmentType = ProcAddress<CoGetApartmentTypeFn>(module.Get(), "CoGetApartmentType");

    // The calling thread's apartment; -1 when it is in none.
    int Apartment() const {
        APTTYPE type{};
        APTTYPEQUALIFIER qualifier{};
        return SUCCEEDED(apartmentType(&type, &qualifier)) ? static_cast<int>(type) : -1;
    }
};

// The first single-threaded apartment of a process is its main one.
bool SingleThreaded(int apartment) { return apartment == APTTYPE_STA || apartment == APTTYPE_MAINSTA; }

// On a thread of its own, so that the test program's main thread keeps its state.
void OnNewThread(std::function<void()> body) { fixtures::HelperThread(std::move(body)).Join(); }

TEST(ComApartmentTest, EntersAndLeavesASingleThreadedApartment) {
    OnNewThread([] {
        const Ole32 ole32;
        ASSERT_TRUE(ole32.apartmentType);
        EXPECT_EQ(ole32.Apartment(), -1);
        {
            const ComApartment outer;
            EXPECT_TRUE(outer.Initialized());
            EXPECT_TRUE(SingleThreaded(ole32.Apartment()));
            {
                // Nested guards each leave once.
                const ComApartment inner;
                EXPECT_TRUE(inner.Initialized());
            }
            EXPECT_TRUE(SingleThreaded(ole32.Apartment()));
        }
        EXPECT_EQ(ole32.Apartment(), -1);
    });
}

TEST(ComApartmentTest, LeavesAnotherKindOfApartmentAlone) {
    OnNewThread([] {
        const Ole32 ole32;
        ASSERT_TRUE(SUCCEEDED(ole32.initialize(nullptr, COINIT_MULTITHREADED)));
        {
            const ComApartment guard;
            EXPECT_FALSE(guard.Initialized());
        }
        EXPECT_EQ(ole32.Apartment(), APTTYPE_MTA);
        ole32.uninitialize();
    });
}

}  // namespace
}  // namespace qz
