/*
 * Checks that ConfigLineIndex gives the line, counted from 1, on which a section or key takes
 * effect, and that it reports the lines hidden by an earlier one. One text mixes the edge cases,
 * and its numbered comments are the expected answers.
 */
#include <gtest/gtest.h>

#include "builder/ConfigLineIndex.h"

using qz::build::ConfigLineIndex;

TEST(BuilderConfigLines, KeysAreFoundOnTheLinesTheEngineReads) {
    // CR LF, LF and a lone CR each end a line; blanks and comments count as lines too.
    const std::wstring text =
        L"orphan=dropped\r\n"            // 1: before any section
        L"[Setup]\r\n"                   // 2
        L"  AppName = Demo  \n"          // 3
        L"; Admin=1\r"                   // 4: comment
        L"\r\n"                          // 5
        L"\t[ Files ]\t\r\n"             // 6
        L"no equals sign\r\n"            // 7
        L"0=a?b?1?1\r\n"                 // 8
        L"0=shadowed\r\n"                // 9
        L"[setup]\r\n"                   // 10: repeated section, never read
        L"Admin=0\r\n"                   // 11
        L"[Registry]\r\n"                // 12
        L"5=x";                          // 13: no final line break
    ConfigLineIndex lines(text);
    struct Case { const wchar_t* section; const wchar_t* key; int line; };
    const Case cases[] = {
        {L"Setup", L"AppName", 3}, {L"SETUP", L"appname", 3}, {L"Setup", L"Admin", 0},
        {L"Files", L"0", 8},       {L"Registry", L"5", 13},   {L"Setup", L"orphan", 0},
        {L"Files", L"no equals sign", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(lines.KeyLine(c.section, c.key), c.line) << c.section << " " << c.key;
    EXPECT_EQ(lines.SectionLine(L"files"), 6);

    const auto& shadowed = lines.ShadowedLines();
    ASSERT_EQ(shadowed.size(), 2u);
    EXPECT_EQ(shadowed[0].key, L"0");
    EXPECT_EQ(shadowed[0].line, 9);
    EXPECT_EQ(shadowed[0].firstLine, 8);
    EXPECT_EQ(shadowed[1].section, L"setup");
    EXPECT_EQ(shadowed[1].key, L"");
    EXPECT_EQ(shadowed[1].line, 10);
    EXPECT_EQ(shadowed[1].firstLine, 2);
}
