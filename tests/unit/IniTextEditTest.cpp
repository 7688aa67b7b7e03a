#include "core/ini/IniTextEdit.h"

#include <gtest/gtest.h>

#include <tuple>

#include "core/ini/IniDocument.h"
#include "core/text/TextCodec.h"

namespace {

TEST(IniTextEdit, SetsOneValueAndKeepsEverythingElse) {
    struct Case {
        const wchar_t *text, *section, *key, *value, *expected;
    } cases[] = {
        // Replaced in place, the file's spelling of the name kept; comments and blanks stay.
        {L"; top\r\n[Setup]\r\n; about it\r\nAutoCheck = 0\r\n\r\n[Other]\r\nx=1\r\n", L"setup", L"AUTOCHECK", L"1",
         L"; top\r\n[Setup]\r\n; about it\r\nAutoCheck=1\r\n\r\n[Other]\r\nx=1\r\n"},
        // A new key goes after the section's last key, before its trailing comment and blank line.
        {L"[Setup]\r\na=1\r\n; note\r\n\r\n[Other]\r\n", L"Setup", L"b", L"2",
         L"[Setup]\r\na=1\r\nb=2\r\n; note\r\n\r\n[Other]\r\n"},
        {L"[Setup]\n\n[Other]\n", L"Setup", L"b", L"", L"[Setup]\nb=\n\n[Other]\n"},
        // A missing section goes at the end, after a blank line; lines end as the file's do.
        {L"x=before any section\n[A]\na=1\n", L"B", L"k", L"v", L"x=before any section\n[A]\na=1\n\n[B]\nk=v\n"},
        {L"[A]\na=1", L"B", L"k", L"v", L"[A]\na=1\n\n[B]\nk=v\n"},
        {L"", L"Setup", L"k", L"v", L"[Setup]\r\nk=v\r\n"},
        // A key before the first section is not the section's.
        {L"k=0\r\n[S]\r\n", L"S", L"k", L"1", L"k=0\r\n[S]\r\nk=1\r\n"},
        // A repeated section: only its first occurrence counts, as for the engine's reading.
        {L"[S]\na=1\n[T]\n[S]\nk=old\n", L"S", L"k", L"new", L"[S]\na=1\nk=new\n[T]\n[S]\nk=old\n"},
        {L"[S]\na=1\n[T]\n[S]\nb=1\n", L"S", L"c", L"3", L"[S]\na=1\nc=3\n[T]\n[S]\nb=1\n"},
        // A section header without keys on the last line, without its line end.
        {L"[S]", L"S", L"k", L"v", L"[S]\r\nk=v"},
    };
    for (const auto& c : cases) {
        const std::wstring edited = qz::SetIniValueInText(c.text, c.section, c.key, c.value).value();
        EXPECT_EQ(edited, c.expected) << qz::EncodeUtf8(c.text);
        // The engine's own reading agrees.
        EXPECT_EQ(qz::IniDocument::Parse(edited).ReadString(c.section, c.key, L"<none>"), c.value)
            << qz::EncodeUtf8(edited);
    }
}

TEST(IniTextEdit, RemovesOneKeyAndKeepsEverythingElse) {
    struct Case {
        const wchar_t *text, *section, *key, *expected;
    } cases[] = {
        {L"; top\r\n[Setup]\r\nA=1\r\nadded = 2\r\n\r\n[Other]\r\nadded=3\r\n", L"SETUP", L"Added",
         L"; top\r\n[Setup]\r\nA=1\r\n\r\n[Other]\r\nadded=3\r\n"},
        // The last line without its line end, with the line end before it.
        {L"[S]\nk=v", L"S", L"k", L"[S]"},
        // Only the first occurrence of a repeated section, as the engine reads it.
        {L"[S]\nk=1\n[S]\nk=2\n", L"S", L"k", L"[S]\n[S]\nk=2\n"},
        {L"[S]\na=1\n[T]\n[S]\nk=2\n", L"S", L"k", L"[S]\na=1\n[T]\n[S]\nk=2\n"},
        // Not there: the text as it was; a key before the first section is no section's.
        {L"k=0\r\n[S]\r\na=1\r\n", L"S", L"k", L"k=0\r\n[S]\r\na=1\r\n"},
        {L"", L"S", L"k", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qz::RemoveIniValueInText(c.text, c.section, c.key), c.expected) << qz::EncodeUtf8(c.text);
}


// What the uninstaller finds in an INI file it created, once its own values are out.
TEST(IniTextEdit, TellsAFileWithNothingButSections) {
    struct Case {
        const wchar_t* text;
        bool onlySections;
    } cases[] = {
        {L"", true},
        {L"[Setup]\r\n", true},
        {L"  [Setup] \r\n\r\n[Other]", true},
        {L"[Setup]\r\nA=1\r\n", false},
        {L"[Setup]\r\nA=\r\n", false},       // an empty value is someone's value
        {L"; the user's\r\n[Setup]\r\n", false},
        {L"k=0\r\n", false},                  // a key before the first section
        {L"[Setup]\r\nnotes\r\n", false},     // a line of another kind
        {L"[", false},
    };
    for (const auto& c : cases) EXPECT_EQ(qz::HoldsOnlySections(c.text), c.onlySections) << qz::EncodeUtf8(c.text);
}
// What would not stay in its line (IniLines' FitsIniLines) is refused: a key
// "K<#>[Other]<#>B" would add a second [Other] that shadows the user's.
TEST(IniTextEdit, RefusesWhatWouldNotStayInItsLine) {
    const std::wstring text = L"[S]\r\nA=1\r\n\r\n[Other]\r\nB=mine\r\n";
    for (const auto& [section, key, value] : {std::tuple{L"S", L"K\r\n[Other]\r\nB", L"1"},
                                              {L"S", L"K", L"1\n[Other]"},
                                              {L"S\rx", L"K", L"1"},
                                              {L"S", L"K=X", L"1"}})
        EXPECT_EQ(qz::SetIniValueInText(text, section, key, value), std::nullopt) << qz::EncodeUtf8(key);
    // Brackets and "=" where they stay part of the name or value are fine.
    for (const auto& [section, key, value] : {std::tuple{L"[S]", L"K[1]", L"a=b]"}, {L"S]", L"[K", L"v"}}) {
        const std::optional<std::wstring> edited = qz::SetIniValueInText(text, section, key, value);
        ASSERT_TRUE(edited) << qz::EncodeUtf8(key);
        const qz::IniDocument document = qz::IniDocument::Parse(*edited);
        EXPECT_EQ(document.ReadString(section, key, L"<none>"), value);
        EXPECT_EQ(document.Sections(), (std::vector<std::wstring>{L"S", L"Other", section}));
        EXPECT_EQ(document.ReadString(L"Other", L"B"), L"mine");
    }
}

// Set and then taken back as the uninstaller does, the file is as it was to the character: the
// key's indented line, a new key on a last line without its line end.
TEST(IniTextEdit, SetAndTakenBackGivesTheFileBack) {
    struct Case {
        const wchar_t *text, *section, *key;
    } cases[] = {
        {L"; top\r\n[Setup]\r\n  AutoCheck = 0  \r\n\r\n[Other]\r\n", L"Setup", L"AutoCheck"},
        {L"[S]\n\tk=1", L"S", L"k"},
        {L"[S]\na=1", L"S", L"k"},
        {L"[S]", L"S", L"k"},
        {L"[S]\r\na=1\r\n[T]", L"T", L"k"},
        {L"[S]\r\na=1\r\n", L"S", L"k"},
    };
    for (const auto& c : cases) {
        const std::optional<std::wstring> earlier = qz::IniKeyLineInText(c.text, c.section, c.key);
        const std::optional<std::wstring> edited = qz::SetIniValueInText(c.text, c.section, c.key, L"new");
        ASSERT_TRUE(edited) << qz::EncodeUtf8(c.text);
        const std::optional<std::wstring> back = earlier ? qz::RestoreIniKeyLineInText(*edited, c.section, c.key, *earlier)
                                                         : qz::RemoveIniValueInText(*edited, c.section, c.key);
        EXPECT_EQ(back, c.text) << qz::EncodeUtf8(c.text);
    }
}

// The line a key had before an edit, put back: the file as it was, in its spelling.
TEST(IniTextEdit, PutsBackTheLineAKeyHadBefore) {
    struct Case {
        const wchar_t *text, *section, *key, *value;
    } cases[] = {
        {L"; top\r\n[Main]\r\nShade = dark ; mine\r\nb=1\r\n\r\n[Other]\r\nShade=x\r\n", L"main", L"SHADE", L"light"},
        {L"[S]\na=1\n[T]\n[S]\nk=old\n", L"S", L"a", L"2"},
    };
    for (const auto& c : cases) {
        const std::optional<std::wstring> earlier = qz::IniKeyLineInText(c.text, c.section, c.key);
        ASSERT_TRUE(earlier) << qz::EncodeUtf8(c.text);
        const std::wstring edited = qz::SetIniValueInText(c.text, c.section, c.key, c.value).value();
        EXPECT_EQ(qz::RestoreIniKeyLineInText(edited, c.section, c.key, *earlier), c.text) << qz::EncodeUtf8(c.text);
        // Taken out since: it comes back where a new key would go.
        const std::wstring removed = qz::RemoveIniValueInText(edited, c.section, c.key);
        EXPECT_EQ(qz::IniDocument::Parse(*qz::RestoreIniKeyLineInText(removed, c.section, c.key, *earlier))
                      .ReadString(c.section, c.key),
                  qz::IniDocument::Parse(c.text).ReadString(c.section, c.key));
    }
    // The key's line keeps its place in the line: its indentation and what trails it.
    EXPECT_EQ(qz::SetIniValueInText(L"[S]\r\n\t k = old \r\n", L"S", L"k", L"new"), L"[S]\r\n\t k=new \r\n");
    // Set again with blanks around the value: the line stays as it is.
    EXPECT_EQ(qz::SetIniValueInText(L"[S]\r\n\t k=new \r\n", L"S", L"k", L" new\x1f"), L"[S]\r\n\t k=new \r\n");
    // Names with blanks around them, as an entry may write them between its separators, are the
    // names the file's lines read as.
    EXPECT_EQ(qz::SetIniValueInText(L"[Sec]\nkey=old\n", L" Sec ", L"\tkey ", L"new"), L"[Sec]\nkey=new\n");
    EXPECT_EQ(qz::SetIniValueInText(L"", L" Sec ", L" key", L"v"), L"[Sec]\r\nkey=v\r\n");
    EXPECT_EQ(qz::IniKeyLineInText(L"[Sec]\nkey=old\n", L"Sec ", L" key"), L"key=old");
    EXPECT_EQ(qz::RemoveIniValueInText(L"[Sec]\nkey=old\n", L" Sec", L"key "), L"[Sec]\n");
    EXPECT_EQ(qz::RestoreIniKeyLineInText(L"[Sec]\nkey=new\n", L" Sec", L"key ", L"key=old"), L"[Sec]\nkey=old\n");
    EXPECT_EQ(qz::IniKeyLineInText(L"[S]\nk=1\n", L"S", L"other"), std::nullopt);
    EXPECT_EQ(qz::IniKeyLineInText(L"k=1\n[S]\n", L"S", L"k"), std::nullopt);
    // A line that is not the key's own cannot add anything else to the file.
    for (const wchar_t* line : {L"other=1", L"[S]", L"; k=1", L"k=1\r\nx=2", L"k=1\n[T]", L""})
        EXPECT_EQ(qz::RestoreIniKeyLineInText(L"[S]\nk=2\n", L"S", L"k", line), std::nullopt) << qz::EncodeUtf8(line);
}

}  // namespace
