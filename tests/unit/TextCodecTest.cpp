#include <gtest/gtest.h>

#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"

TEST(TextCodec, Utf8RoundTripAndInvalidBytes) {
    const std::wstring text = L"A\u00E9\u20AC\U0001F600";
    EXPECT_EQ(qz::DecodeUtf8(qz::EncodeUtf8(text)), text);
    EXPECT_EQ(qz::EncodeUtf8(text), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    // Truncated, overlong and stray continuation bytes become U+FFFD, one per bad byte.
    EXPECT_EQ(qz::DecodeUtf8("a\xC3"), L"a\uFFFD");
    EXPECT_EQ(qz::DecodeUtf8("\xC0\xAF"), L"\uFFFD\uFFFD");
    EXPECT_EQ(qz::DecodeUtf8("\x80z"), L"\uFFFDz");
    EXPECT_EQ(qz::DecodeUtf8("\xED\xA0\x80"), L"\uFFFD\uFFFD\uFFFD");  // a surrogate
}

TEST(TextCodec, ByteOrderMarks) {
    const std::wstring text = L"x\U0001F600";
    for (auto enc : {qz::TextEncoding::Utf8Bom, qz::TextEncoding::Utf16LE, qz::TextEncoding::Utf16BE}) {
        auto decoded = qz::DecodeText(qz::EncodeText(text, enc), qz::TextEncoding::Ansi);
        EXPECT_EQ(decoded.text, text);
        EXPECT_EQ(decoded.encoding, enc);
    }
    EXPECT_EQ(qz::EncodeText(L"x", qz::TextEncoding::Utf16LE), std::string("\xFF\xFEx\0", 4));
}

TEST(TextCodec, SameTextIgnoresCase) {
    EXPECT_TRUE(qz::SameText(L"Setup", L"SETUP"));
    EXPECT_FALSE(qz::SameText(L"Setup", L"Setup2"));
}
