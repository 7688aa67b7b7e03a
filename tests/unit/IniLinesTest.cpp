#include "core/ini/IniLines.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ini/IniDocument.h"
#include "core/text/TextCodec.h"

namespace {

using namespace std::string_literals;

TEST(IniLines, WhatFitsOnOneLine) {
    for (const std::wstring& text : {L""s, L"plain text"s, L"tab\there"s, L"\u2028 and \u0085 are no line ends here"s})
        EXPECT_TRUE(qz::FitsOnOneLine(text)) << qz::EncodeUtf8(text);
    for (const std::wstring& text : {L"a\r\nb"s, L"a\nb"s, L"a\r"s, L"\n"s, L"a\0b"s})
        EXPECT_FALSE(qz::FitsOnOneLine(text)) << qz::EncodeUtf8(text);
}

// A section, key and value fit when "[section]" and "key=value" read back as just that.
TEST(IniLines, SectionKeyAndValueThatReadBackAsThemselves) {
    struct Case {
        std::wstring section, key, value;
        bool fits;
    };
    const Case cases[] = {
        {L"Setup", L"AutoCheckUpdate", L"1", true},
        {L"S", L"K", L"", true},
        {L" S ", L" K ", L" a = b ", true},  // read back trimmed
        {L"[S]", L"K]", L"a]", true},         // brackets inside stay the name's
        {L"S", L"[K", L"v", true},            // "[K=v" is no section line
        {L"S", L"", L"v", true},
        {L"S", L"K\r\n[Other]\r\nB", L"1", false},
        {L"S", L"K", L"1\r\n[Other]", false},
        {L"S\nx=1", L"K", L"1", false},
        {L"S", L"K", L"1\0x"s, false},
        {L"S", L"K=X", L"1", false},          // would be key "K"
        {L"S", L";K", L"1", false},           // a comment
        {L"S", L"\t;K", L"1", false},
        {L"S", L"[K", L"v]", false},          // "[K=v]" is a section line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qz::EncodeUtf8(c.section) + " / " + qz::EncodeUtf8(c.key) + " / " + qz::EncodeUtf8(c.value));
        EXPECT_EQ(qz::FitsIniLines(c.section, c.key, c.value), c.fits);
        // The engine's own reader reads a NUL back; other programs and the system do not.
        EXPECT_EQ(qz::ReadsBackAsIniLines(c.section, c.key, c.value), c.fits || c.value.find(L'\0') != std::wstring::npos);
    }
}

TEST(IniLines, TextMadeToFitOnOneLine) {
    EXPECT_EQ(qz::OnOneLine(L"a\r\nb\nc\rd\r\n\r\ne", L"%n"), L"a%nb%nc%nd%n%ne");
    EXPECT_EQ(qz::OnOneLine(L"a\0b\r"s, L"<#>"), L"ab<#>");
    EXPECT_EQ(qz::OnOneLine(L"plain", L"%n"), L"plain");
}

// The document's writer keeps to the rule: nothing it writes can add a line when it is read again.
TEST(IniLines, DocumentRefusesWhatWouldNotStayInItsLine) {
    qz::IniDocument document;
    EXPECT_TRUE(document.WriteString(L"S", L"K", L"v"));
    EXPECT_FALSE(document.WriteString(L"S", L"K", L"v\r\n[Other]\r\nx=1"));
    EXPECT_FALSE(document.WriteString(L"S", L"K\n[Other]", L"v"));
    EXPECT_FALSE(document.WriteString(L"S\n", L"K2", L"v"));
    EXPECT_FALSE(document.WriteString(L"S", L"A=B", L"v"));
    EXPECT_EQ(document.Serialize(), L"[S]\r\nK=v\r\n\r\n");
    // What the document reads back as it was is written, a NUL included.
    EXPECT_TRUE(document.WriteString(L"S", L"N", L"a\0b"s));
    EXPECT_EQ(qz::IniDocument::Parse(document.Serialize()).ReadString(L"S", L"N"), L"a\0b"s);
}

}  // namespace
