/*
 * Pins the arithmetic that maps a file's index and its copied bytes to an overall position from 0
 * to 100, rounding included.
 */
#include "install/FileProgress.h"

#include <gtest/gtest.h>

namespace {

using qz::FileProgressPosition;

TEST(FileProgress, ThreeFilesRunThroughThirds) {
    const uint64_t size = 100000;
    struct Case {
        int index;
        uint64_t copied;
        int position;
    };
    // A file starts at round(index * 100 / 3) and spans round(100 / 3) = 33. File 1 thus ends at
    // 33 + 33 = 66, while file 2 starts at 67. Half of file 2 adds 50000 * 33 / 100001 = 16.5,
    // just under the half, so 67 + 16 = 83.
    const Case cases[] = {
        {0, 0, 0},    {0, size, 33},  {1, 0, 33}, {1, size, 66},
        {2, 0, 67},   {2, size, 100}, {0, 2048, 1}, {2, size / 2, 83},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " " << c.copied);
        EXPECT_EQ(FileProgressPosition(c.index, 3, c.copied, size), c.position);
    }
}

TEST(FileProgress, RoundsHalvesToEven) {
    // 100/8 = 12.5 -> 12 per file; 1*100/8 = 12.5 -> 12; 3*100/8 = 37.5 -> 38.
    EXPECT_EQ(FileProgressPosition(1, 8, 0, 10), 12);
    EXPECT_EQ(FileProgressPosition(3, 8, 0, 10), 38);
    EXPECT_EQ(FileProgressPosition(0, 8, 10, 10), 11);  // 10*12/11 = 10.9
    EXPECT_EQ(FileProgressPosition(0, 40, 0, 10), 0);
    EXPECT_EQ(FileProgressPosition(0, 40, 10, 10), 2);  // 100/40 = 2.5 -> 2; 10*2/11 = 1.8 -> 2
    // 4096 bytes: two full blocks and the empty read end at round(4096 * 33 / 4097).
    EXPECT_EQ(FileProgressPosition(0, 3, 4096, 4096), 33);
    EXPECT_EQ(FileProgressPosition(0, 3, 2048, 4096), 16);  // 16.496
}

}  // namespace
