// The language files, the choice of language, the texts read from a language document and the
// shipped font's settings.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "TestFolder.h"
#include "config/FontSettings.h"
#include "config/LanguageFiles.h"
#include "config/LanguageTexts.h"

using qz::IniDocument;
using qztest::TestFolder;

namespace {

// The ASSERT leaves only this helper: after a failed write the test is marked failed, but the
// calling test runs on.
void Touch(const TestFolder& dir, const std::string& name, const std::string& bytes = "") {
    ASSERT_TRUE(qz::WriteWholeFile(dir.Path(name), bytes));
}

}  // namespace

TEST(LanguageFiles, ListsLanguageFilesSortedWithoutTheSuffix) {
    TestFolder dir;
    // The suffix counts in either case but must end the name, so "Frenchqz.lng.bak" and
    // "Englishqz.ln" drop out. The expected order is that of the whole file names, ignoring case:
    // "deutschQZ.LNG", "Englishqz.lng", "qz.lng". That is why the empty name comes last and not
    // first.
    for (const char* name : {"Englishqz.lng", "deutschQZ.LNG", "qz.lng", "Readme.txt", "Frenchqz.lng.bak",
                             "Englishqz.ln", "qzwizard.bmp"})
        Touch(dir, name);
    // A folder whose name fits the pattern must not show up as a language.
    ASSERT_TRUE(qz::CreateDir(dir.Path("Folderqz.lng")));
    // "qz.lng" itself matches "*qz.lng": a language without a name.
    EXPECT_EQ(qz::ListLanguageNames(dir.Path()), (std::vector<std::wstring>{L"deutsch", L"English", L""}));
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(qz::ListLanguageNames(dir.Path("missing")).empty());
}

TEST(LanguageFiles, LastFontFileListedIsTheShippedFont) {
    TestFolder dir;
    EXPECT_EQ(qz::FindCustomFontFile(dir.Path()), L"");
    // Ignoring case, "A.TTF" comes before "b.ttf", so "b.ttf" is the last font and is returned
    // with its full path.
    for (const char* name : {"b.ttf", "A.TTF", "c.txt", "font.ini"}) Touch(dir, name);
    // By name this folder would come after both fonts; it must not be taken for the shipped one.
    ASSERT_TRUE(qz::CreateDir(dir.Path("z.ttf")));
    EXPECT_EQ(qz::FindCustomFontFile(dir.Path()), dir.Path("b.ttf"));

    // The face name comes from the path text alone, as none of these files exist: folder and
    // extension are cut off, the extension in either case. A bare ".ttf" leaves an empty name.
    EXPECT_EQ(qz::FontFaceName(L"C:\\Temp\\QZTMP123\\My Face.ttf"), L"My Face");
    EXPECT_EQ(qz::FontFaceName(L"C:\\x\\Face.TTF"), L"Face");
    EXPECT_EQ(qz::FontFaceName(L".ttf"), L"");
}

TEST(LanguageFiles, FontIniSettings) {
    struct Case {
        const wchar_t* ini;
        int32_t textSize, headerSize, charset;
    };
    // The first row gives the defaults: text size 8, header size 10, charset 1. Each setting falls
    // back by itself: in the third row "0x0B" is read as hexadecimal 11, while "big" is no number
    // and leaves the header at 10. Section and key names match in any case, and a TextSize under
    // another section is ignored.
    const Case cases[] = {
        {L"", 8, 10, 1},
        {L"[Font]\r\nTextSize=9\r\nHeaderSize=14\r\nCharset=204\r\n", 9, 14, 204},
        {L"[font]\r\ntextsize=0x0B\r\nHeaderSize=big\r\n", 11, 10, 1},
        {L"[Other]\r\nTextSize=12\r\n", 8, 10, 1},
    };
    for (const auto& c : cases) {
        // Copying wide characters one by one into a narrow string is enough here because the ini
        // texts are plain ASCII.
        SCOPED_TRACE(testing::Message() << std::string(c.ini, c.ini + std::wcslen(c.ini)));
        auto s = qz::ReadFontSettings(IniDocument::Parse(c.ini));
        EXPECT_EQ(s.textSize, c.textSize);
        EXPECT_EQ(s.headerSize, c.headerSize);
        EXPECT_EQ(s.charset, c.charset);
    }
}

TEST(LanguageFiles, EncodingByByteOrderMarkElseAnsi) {
    TestFolder dir;
    const std::wstring text = L"[Buttons]\r\n0=< &Zur\u00FCck\r\n";
    struct Case {
        std::string bytes;
        std::wstring expected;
    };
    // The literals are split before "ck" because a hex escape takes every hex digit that follows,
    // and the "c" would become part of it. In the last row the two UTF-8 bytes C3 BC come out as
    // two Windows-1252 letters instead of one "ü".
    const Case cases[] = {
        {qz::EncodeText(text, qz::TextEncoding::Utf8Bom), L"< &Zur\u00FCck"},
        {qz::EncodeText(text, qz::TextEncoding::Utf16LE), L"< &Zur\u00FCck"},
        {qz::EncodeText(text, qz::TextEncoding::Utf16BE), L"< &Zur\u00FCck"},
        {"[Buttons]\r\n0=< &Zur\xFC" "ck\r\n", L"< &Zur\u00FCck"},  // Windows-1252 without a mark
        // UTF-8 without a mark is not recognised: it is read as ANSI too.
        {"[Buttons]\r\n0=< &Zur\xC3\xBC" "ck\r\n", L"< &Zur\u00C3\u00BCck"},
    };
    for (const auto& c : cases) {
        // The same file is overwritten for each case, so only the bytes differ, never the name.
        Touch(dir, "Testqz.lng", c.bytes);
        EXPECT_EQ(qz::LoadLanguageDocument(dir.Path("Testqz.lng")).ReadString(L"Buttons", L"0"), c.expected);
    }
    // A missing file still yields a document that can be queried; it just has no sections to find.
    EXPECT_FALSE(qz::LoadLanguageDocument(dir.Path("Missingqz.lng")).SectionExists(L"Buttons"));
}

TEST(LanguageFiles, LanguageIdOfAFile) {
    TestFolder dir;
    struct Case {
        std::string bytes;
        std::optional<int32_t> id;
    };
    // An existing file always has an id here: without an id key, with one that is no number, or
    // with no content at all, it counts as English, 1033.
    const Case cases[] = {
        {"[Info]\r\nid=1031\r\nlng=de\r\n", 1031},
        {qz::EncodeText(L"[INFO]\r\nID=2057\r\n", qz::TextEncoding::Utf16LE), 2057},
        {"[Info]\r\nlng=en\r\n", 1033},
        {"[Info]\r\nid=German\r\n", 1033},
        {"", 1033},
    };
    for (const auto& c : cases) {
        Touch(dir, "Xqz.lng", c.bytes);
        EXPECT_EQ(qz::ReadLanguageId(dir.Path("Xqz.lng")), c.id);
    }
    // Only the file that is not there gives no id. This keeps it apart from a file that falls back
    // to 1033, which automatic detection could match.
    EXPECT_EQ(qz::ReadLanguageId(dir.Path("Missingqz.lng")), std::nullopt);
}

TEST(LanguageChoice, PreferenceFromTheConfiguration) {
    struct Case {
        const wchar_t* setup;
        const wchar_t* language;
        bool autoDetect;
    };
    // A missing DefaultLanguage means "English", but a key that is present and empty stays empty.
    // Detection is switched on by the value 1 alone; "2" and "True" leave it off. The name is
    // returned as written, without checking that such a language exists.
    const Case cases[] = {
        {L"", L"English", false},
        {L"DefaultLanguage=deutsch\r\nAutoDetectLanguage=1\r\n", L"deutsch", true},
        {L"DefaultLanguage=\r\nAutoDetectLanguage=2\r\n", L"", false},
        {L"AutoDetectLanguage=True\r\n", L"English", false},
    };
    for (const auto& c : cases) {
        auto p = qz::ReadLanguagePreference(IniDocument::Parse(std::wstring(L"[Setup]\r\n") + c.setup));
        EXPECT_EQ(p.defaultLanguage, c.language);
        EXPECT_EQ(p.autoDetect, c.autoDetect);
    }
}

TEST(LanguageChoice, DefaultLanguageThenAutomaticDetection) {
    // The result is an index into this list. "Deutsch2" shares id 1031 with "Deutsch", so a result
    // of 0 rather than 4 shows that the first match wins.
    const std::vector<std::wstring> names{L"Deutsch", L"English", L"Francais", L"Unreadable", L"Deutsch2"};
    const std::map<std::wstring, std::optional<int32_t>> ids{
        {L"Deutsch", 1031}, {L"English", 1033}, {L"Francais", 1036}, {L"Unreadable", std::nullopt},
        {L"Deutsch2", 1031}};
    struct Case {
        const wchar_t* defaultLanguage;
        bool autoDetect;
        int32_t system;
        std::optional<size_t> chosen;
    };
    // With detection on, a file whose id equals the system's beats the default; without one the
    // default stays, so "Deutsch" with 2057 remains 0. A default that names no file, such as
    // "Klingon", leaves the choice to detection: 1036 finds index 2, 9999 finds nothing.
    const Case cases[] = {
        {L"english", false, 1031, 1},        // case does not matter; detection is off
        {L"ENGLISH", true, 1031, 0},         // detection overrides, first file with the id wins
        {L"English", true, 2057, 1},         // British system: no file has 2057
        {L"Deutsch", true, 2057, 0},         // ... and 1033 is not taken for it
        {L"Klingon", false, 1033, std::nullopt},
        {L"Klingon", true, 1036, 2},
        {L"Klingon", true, 9999, std::nullopt},
        {L"", true, 1033, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.system << (c.autoDetect ? " auto" : ""));
        // Ids are fetched through a callback, so the test can count how often a file would have
        // been opened. The count is checked only for rows with detection off.
        int reads = 0;
        auto idOf = [&](const std::wstring& name) {
            ++reads;
            return ids.at(name);
        };
        EXPECT_EQ(qz::ChooseLanguage(names, {c.defaultLanguage, c.autoDetect}, c.system, idOf), c.chosen);
        if (!c.autoDetect) {
            EXPECT_EQ(reads, 0) << "no file is opened without detection";
        }
    }
    // With no languages to pick from there is no choice, even though both the default and the id
    // would fit.
    EXPECT_EQ(qz::ChooseLanguage({}, {L"English", true}, 1033, [](const std::wstring&) { return 1033; }),
              std::nullopt);
}

TEST(LanguageTexts, MissingKeysGiveTheBuiltInTextOrNothing) {
    const IniDocument empty;
    struct Case {
        const wchar_t* section;
        int number;
        const wchar_t* text;
    };
    // The document is empty, so each text shown is the built-in one for that section and number.
    // The section matches in any case, as "buttons" shows, and a number without a built-in text
    // gives an empty string.
    const Case cases[] = {
        {L"Buttons", 0, L"< Back"},     {L"Buttons", 1, L"Next >"},
        {L"Buttons", 2, L"Cancel"},     {L"buttons", 3, L"Install"},
        {L"Buttons", 4, L""},           {L"Buttons", 7, L""},
        {L"Welcome", 2, L"Publisher:"}, {L"Welcome", 0, L""},
        {L"Install", 2, L"Installing files..."},
        {L"Install", 3, L"Creating shortcuts..."},
        {L"Install", 4, L"Creating registry entries..."},
        {L"Install", 5, L"Modifying INI files..."},
        {L"Install", 6, L"Creating associations..."},
        {L"Install", 7, L""},
        {L"Install", 10, L"Finishing setup..."},
        {L"Messages", 14, L"Error creating file:"},
        {L"Messages", 13, L""},         {L"Title", 0, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number);
        EXPECT_EQ(qz::ReadLanguageText(empty, c.section, c.number), c.text);
    }

    // A key that is there wins, even when empty; an explicit default replaces the built-in one.
    auto doc = IniDocument::Parse(L"[Buttons]\r\n0=< &Zur\u00FCck\r\n1=\r\n");
    // Key 1 is present but empty and so hides "Next >". Key 2 is missing, and the caller's "X"
    // comes back in place of "Cancel"; for key 0, which is present, the same "X" has no effect.
    EXPECT_EQ(qz::ReadLanguageText(doc, L"Buttons", 0), L"< &Zur\u00FCck");
    EXPECT_EQ(qz::ReadLanguageText(doc, L"Buttons", 1), L"");
    EXPECT_EQ(qz::ReadLanguageText(doc, L"Buttons", 2, L"X"), L"X");
    EXPECT_EQ(qz::ReadLanguageText(doc, L"Buttons", 0, L"X"), L"< &Zur\u00FCck");
}

TEST(LanguageTexts, FormTextsExpandOnlyTheTitles) {
    // Stands in for the variable expansion: braces around a result show that the text was passed
    // through it.
    auto mark = [](std::wstring_view s) { return L"{" + std::wstring(s) + L"}"; };
    // The publisher label and the Cancel caption hold variables too, yet must come back without
    // braces, exactly as the file has them.
    auto doc = IniDocument::Parse(
        L"[Title]\r\n0=<AppNameVersion> Installation\r\n"
        L"[Language]\r\n0=Welcome to <AppName>\r\n1=Select the setup language:\r\n"
        L"[Welcome]\r\n2=<Publisher>:\r\n"
        L"[Buttons]\r\n0=< &Back\r\n1=&Next >\r\n2=&Cancel <#>\r\n");
    auto t = qz::ReadFormTexts(doc, mark);
    EXPECT_EQ(t.caption, L"{<AppNameVersion> Installation}");
    EXPECT_EQ(t.mainTitle, L"{Welcome to <AppName>}");
    EXPECT_EQ(t.mainText, L"{Select the setup language:}");
    EXPECT_EQ(t.publisher, L"<Publisher>:");
    EXPECT_EQ(t.back, L"< &Back");
    EXPECT_EQ(t.next, L"&Next >");
    EXPECT_EQ(t.cancel, L"&Cancel <#>");

    // No language file at all: empty titles, the built-in captions.
    auto none = qz::ReadFormTexts(IniDocument(), mark);
    // The braces around nothing show that a missing title is still handed to the expansion, as an
    // empty text.
    EXPECT_EQ(none.caption, L"{}");
    EXPECT_EQ(none.publisher, L"Publisher:");
    EXPECT_EQ(none.back, L"< Back");
    EXPECT_EQ(none.next, L"Next >");
    EXPECT_EQ(none.cancel, L"Cancel");
}

TEST(LanguageTexts, ExtensionListOfTheAssociationBox) {
    struct Case {
        const wchar_t* config;
        const wchar_t* list;
    };
    // Each entry adds a space, a dot and its text up to the first "*?", so a list that is not
    // empty starts with a space. "txt*?Text file..." gives " .txt", and "*?x", with nothing before
    // the separator, gives " .". A missing section and an empty one both give an empty list.
    const Case cases[] = {
        {L"[Setup]\r\nAppName=X\r\n", L""},
        {L"[Extensions]\r\n", L""},
        {L"[Extensions]\r\n0=txt*?Text file*?<InstallDir>\\a.exe*?0\r\n1=log*?Log*?<InstallDir>\\a.exe*?1\r\n",
         L" .txt .log"},
        // File order, not key order; an entry without separator is taken whole.
        {L"[Extensions]\r\n5=md\r\n2=*?x\r\n", L" .md ."},
    };
    for (const auto& c : cases) EXPECT_EQ(qz::ExtensionList(IniDocument::Parse(c.config)), c.list);
}
