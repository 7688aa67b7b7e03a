/*
 * Checks that ranged reads answer with the file's own bytes, and with the right number of them at
 * window edges and at the file's end. Generated content is written to a scratch folder, and one
 * reader is kept for the whole table of reads.
 */
#include "install/PayloadReader.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "TestFolder.h"

namespace {

using qz::PayloadReader;

std::string Bytes(size_t size) {
    std::string s(size, '\0');
    // The i / 7 term stretches the pattern's repeat from 256 bytes to 896, so bytes served from a
    // slightly wrong offset do not compare equal: byte 0 is 0, byte 256 is 36.
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>(i * 131 + i / 7);
    return s;
}

TEST(PayloadReader, ServesEveryRangeInReadingOrder) {
    qztest::TestFolder dir;
    const size_t window = PayloadReader::kWindowSize;
    const std::string file = Bytes(2 * window + 5000);
    ASSERT_TRUE(qz::WriteWholeFile(dir.Path("setup.bin"), file));
    PayloadReader reader(dir.Path("setup.bin"));
    struct Case {
        uint64_t offset;
        size_t size;
        size_t expected;  // bytes answered
        bool aside = false;
    };
    const Case cases[] = {
        {0, 100, 100},
        {100, 3000, 3000},
        {window - 10, 50, 50},                // across the window's end: read anew from there
        {2 * window + 4000, 900, 900, true},  // an end record ahead of the window
        {window + 40, window, window},        // a whole window
        {2 * window + 4990, 100, 10},         // the file ends
        {2 * window + 5000, 100, 0},
        {2 * window + 6000, 100, 0, true},
    };
    // The order of the cases matters, as each read meets what the earlier ones left in the reader.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << "+" << c.size << (c.aside ? " aside" : ""));
        auto got = c.aside ? reader.ReadAside(c.offset, c.size) : reader.Read(c.offset, c.size);
        ASSERT_TRUE(got);
        ASSERT_EQ(got->size(), c.expected);
        // substr throws when it starts beyond the end, so the offset 2 * window + 6000 is clamped
        // to the file's size.
        EXPECT_TRUE(*got ==
                    std::string_view(file).substr(std::min<size_t>(c.offset, file.size()), c.expected));
    }
}

TEST(PayloadReader, MissingFileCannotBeRead) {
    qztest::TestFolder dir;
    PayloadReader reader(dir.Path("missing.bin"));
    // A missing file gives no answer at all, unlike a range past the end, which gives zero bytes.
    EXPECT_FALSE(reader.Read(0, 10));
    EXPECT_FALSE(reader.ReadAside(0, 10));
}

}  // namespace
