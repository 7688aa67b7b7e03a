// The libFuzzer entry of one target, chosen when built (QZ_FUZZ_TARGET). A property that does
// not hold ends the run like a crash, so that libFuzzer saves the input.
#include <cstdio>
#include <cstdlib>

#include "harness/Harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const qzfuzz::Target* target = qzfuzz::FindTarget(QZ_FUZZ_TARGET);
    if (!target) {
        std::fprintf(stderr, "no fuzz target \"%s\"\n", QZ_FUZZ_TARGET);
        std::abort();
    }
    try {
        target->run({reinterpret_cast<const char*>(data), size});
    } catch (const qzfuzz::CheckFailure& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        std::abort();
    }
    return 0;
}
