/*
 * Covers the INI document from bytes to values and back: decoding by byte order mark or fallback,
 * line parsing, typed reads with defaults, and edits followed by serializing. Lookups ignore
 * letter case throughout, while the spelling first read is what gets listed and written. Most
 * tests parse a small literal text and query it, so each expectation can be traced to one line of
 * input.
 */
#include <gtest/gtest.h>

#include "core/ini/IniDocument.h"

using qz::IniDocument;
using qz::TextEncoding;

TEST(IniDocument, ReadingRules) {
    // The text mixes all three line ends, \r\n, \n and a lone \r, and each must end a line. Blanks
    // around names, values and section headers are there to be trimmed.
    auto doc = IniDocument::Parse(
        L"stray=dropped\r\n"
        L"[Setup]\r\n"
        L"  Admin  =  0  \r\n"
        L"; comment=ignored\n"
        L"Path=C:\\a=b\r"
        L"NoEquals\r\n"
        L"Empty=\r\n"
        L"admin=1\r\n"
        L"\t[ Other ]\t\r\n"
        L"x=1\r\n"
        L"[setup]\r\n"
        L"Late=2\r\n");
    EXPECT_EQ(doc.ReadString(L"SETUP", L"admin", L"d"), L"0");     // first occurrence wins
    EXPECT_EQ(doc.ReadString(L"Setup", L"Path"), L"C:\\a=b");      // value keeps its "="
    EXPECT_EQ(doc.ReadString(L"Setup", L"Empty", L"def"), L"");    // empty is not the default
    EXPECT_EQ(doc.ReadString(L"Setup", L"Missing", L"def"), L"def");
    EXPECT_FALSE(doc.KeyExists(L"Setup", L"NoEquals"));
    EXPECT_FALSE(doc.KeyExists(L"Setup", L"; comment"));
    EXPECT_FALSE(doc.KeyExists(L"Setup", L"Late"));                 // in the second [setup]
    EXPECT_EQ(doc.ReadString(L"other", L"X"), L"1");
    EXPECT_FALSE(doc.KeyExists(L"", L"stray"));
    // The repeated admin is listed once under its first spelling, and Empty counts as a key
    // although it has no value.
    EXPECT_EQ(doc.Keys(L"Setup"), (std::vector<std::wstring>{L"Admin", L"Path", L"Empty"}));
}

TEST(IniDocument, IntegersAndBooleans) {
    struct Case { const wchar_t* value; int32_t asInt; bool asBool; };
    // The default 7 marks text that is not taken as a number. Decimal values must fit a signed
    // 32-bit integer, so 2147483648 gives 7. Hex may fill all 32 bits, so 0xFFFFFFFF reads as -1,
    // while the nine digits of 0x123456789 are too many.
    const Case cases[] = {
        {L"1", 1, true},          {L"0", 0, false},          {L"2", 2, true},
        {L"True", 7, true},       {L"yes", 7, true},         {L"", 7, true},
        {L"0x2", 2, true},        {L"0X1f", 31, true},       {L"0x", 7, true},
        {L"-5", -5, true},        {L"+5", 5, true},          {L"12a", 7, true},
        {L"2147483647", 2147483647, true}, {L"2147483648", 7, true},
        {L"-2147483648", INT32_MIN, true}, {L"0xFFFFFFFF", -1, true}, {L"0x123456789", 7, true},
    };
    for (const auto& c : cases) {
        auto doc = IniDocument::Parse(std::wstring(L"[S]\nk=") + c.value + L"\n");
        EXPECT_EQ(doc.ReadInteger(L"S", L"k", 7), c.asInt) << c.value;
        // A boolean reads an integer with default 1 here, so "True" is the default.
        EXPECT_EQ(doc.ReadBool(L"S", L"k", true), c.asBool) << c.value;
    }
    auto doc = IniDocument::Parse(L"[S]\nk=True\n");
    // The same text that gave true above gives false here, because the result is just the default.
    EXPECT_FALSE(doc.ReadBool(L"S", L"k", false));
}

TEST(IniDocument, EncodingsByByteOrderMark) {
    const std::wstring text = L"[S]\r\nName=Gr\u00FC\u00DFe \u20AC\r\n";
    struct Case { TextEncoding enc; TextEncoding fallback; };
    // Rows with a mark have a different fallback, so a right result can only come from the mark.
    // The last two have no mark and depend on the fallback.
    const Case cases[] = {
        {TextEncoding::Utf8Bom, TextEncoding::Ansi},
        {TextEncoding::Utf16LE, TextEncoding::Utf8},
        {TextEncoding::Utf16BE, TextEncoding::Ansi},
        {TextEncoding::Utf8, TextEncoding::Utf8},
        {TextEncoding::Ansi, TextEncoding::Ansi},
    };
    for (const auto& c : cases) {
        auto doc = IniDocument::FromBytes(qz::EncodeText(text, c.enc), c.fallback);
        EXPECT_EQ(doc.ReadString(L"S", L"Name"), L"Gr\u00FC\u00DFe \u20AC") << int(c.enc);
        // The document remembers the encoding it was read in, which ToBytes needs when writing.
        EXPECT_EQ(doc.Encoding(), c.enc);
    }
    // Without a mark, UTF-8 bytes read in the ANSI code page stay undecoded.
    auto ansi = IniDocument::FromBytes("[S]\nName=\xC3\xBC\n", TextEncoding::Ansi);
    EXPECT_EQ(ansi.ReadString(L"S", L"Name"), L"\u00C3\u00BC");
}

TEST(IniDocument, WritingKeepsFirstWrittenOrderAndEncoding) {
    auto doc = IniDocument::FromBytes(
        "\xEF\xBB\xBF; header comment\r\n[B]\r\nb1 = x\r\n\r\n[A]\r\na1=1\r\n", TextEncoding::Ansi);
    // Section "a" and key "A1" find [A] and a1, so no second section or key is added.
    EXPECT_TRUE(doc.WriteString(L"a", L"A1", L"2"));   // replaced in place, original spelling kept
    EXPECT_TRUE(doc.WriteString(L"B", L"b2", L"y=z"));
    EXPECT_TRUE(doc.WriteString(L"C", L"c1", L""));
    EXPECT_TRUE(doc.WriteInteger(L"A", L"n", -3));
    // Serializing rebuilds the text from sections and keys: the header comment is gone, "b1 = x"
    // loses its blanks, and a blank line follows each section, the last included.
    EXPECT_EQ(doc.Serialize(),
              L"[B]\r\nb1=x\r\nb2=y=z\r\n\r\n[A]\r\na1=2\r\nn=-3\r\n\r\n[C]\r\nc1=\r\n\r\n");
    std::string bytes = doc.ToBytes();
    // The mark from the input is written again, even though the fallback was ANSI.
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_TRUE(doc.DeleteKey(L"b", L"B1"));
    EXPECT_FALSE(doc.KeyExists(L"B", L"b1"));
}
