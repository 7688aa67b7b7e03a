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

// Where a wide character holds a whole code point, a surrogate without its partner becomes
// U+FFFD wherever it stands: the text then reads back the same after writing.
TEST(TextCodec, Utf16LoneSurrogates) {
    if (sizeof(wchar_t) == 2) GTEST_SKIP() << "wide strings are UTF-16 here and keep surrogates";
    const auto le = [](std::u16string units) {
        std::string bytes = "\xFF\xFE";
        for (char16_t u : units) bytes += {static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
        return qz::DecodeText(bytes, qz::TextEncoding::Utf8).text;
    };
    EXPECT_EQ(le(u"a\xD83D"), L"a\uFFFD");      // high, at the end
    EXPECT_EQ(le(u"a\xD83D" u"b"), L"a\uFFFDb");  // high, before no low
    EXPECT_EQ(le(u"a\xDE00" u"b"), L"a\uFFFDb");  // low alone
    EXPECT_EQ(le(u"\xD83D\xDE00"), L"\U0001F600");
    const std::wstring once = le(u"[a\xD83D]\r\nk=\xDE00\xD83D");
    EXPECT_EQ(qz::DecodeText(qz::EncodeText(once, qz::TextEncoding::Utf16LE), qz::TextEncoding::Utf8).text, once);
}

// A text with a lone surrogate (a Windows name can hold one) is written as valid UTF-8, the
// surrogate as U+FFFD: one character for one, and what the encoder writes its decoder reads.
TEST(TextCodec, Utf8WritesALoneSurrogateAsOneReplacement) {
    std::wstring text = L"a";
    text += static_cast<wchar_t>(0xD800);
    text += L"b";
    text += static_cast<wchar_t>(0xDC00);
    const std::string bytes = qz::EncodeUtf8(text);
    EXPECT_EQ(bytes, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    EXPECT_EQ(qz::DecodeUtf8(bytes), L"a\uFFFDb\uFFFD");
    EXPECT_EQ(qz::EncodeUtf8(qz::DecodeUtf8(bytes)), bytes);
}

TEST(TextCodec, SameTextIgnoresCase) {
    EXPECT_TRUE(qz::SameText(L"Setup", L"SETUP"));
    EXPECT_FALSE(qz::SameText(L"Setup", L"Setup2"));
}
