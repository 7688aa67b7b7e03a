#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/record/RecordEntryTexts.h"
#include "core/text/TextCodec.h"
#include "core/record/InstallRecordDocument.h"
#include "tests/fixtures/IniSection.h"

using qz::IniDocument;
using qz::InstallRecordDocument;
using qz::TextEncoding;
using qz::testing_support::Pairs;
using qz::testing_support::SectionOf;

TEST(InstallRecordDocument, NumberedSectionsCountAndKeepDuplicates) {
    InstallRecordDocument record;
    const std::vector<std::pair<std::wstring, std::wstring>> adds = {
        {L"Files", L"C:\\App\\a.txt"},   {L"Folders", L"C:\\App"},
        {L"Files", L"C:\\App\\a.txt"},   {L"RegistryKeys", L"DHKEY_CURRENT_USER\\Software\\A"},
        {L"Files", L"c:\\app\\A.TXT"},   {L"RegistryValues", L"6HKEY_LOCAL_MACHINE\\S*?V"},
        {L"INIValues", L"C:\\x.ini*?S*?K"}, {L"INIValues", L"C:\\x.ini*?S*?K"},
    };
    for (const auto& [section, value] : adds) EXPECT_TRUE(record.Add(section, value));

    EXPECT_EQ(SectionOf(record.Document, L"Files"),
              (Pairs{{L"0", L"C:\\App\\a.txt"}, {L"1", L"C:\\App\\a.txt"}, {L"2", L"c:\\app\\A.TXT"}}));
    EXPECT_EQ(SectionOf(record.Document, L"Folders"), (Pairs{{L"0", L"C:\\App"}}));
    EXPECT_EQ(SectionOf(record.Document, L"INIValues"),
              (Pairs{{L"0", L"C:\\x.ini*?S*?K"}, {L"1", L"C:\\x.ini*?S*?K"}}));
    EXPECT_EQ(record.Counters, (qz::RecordCounters{3, 1, 1, 1, 2}));
}

TEST(InstallRecordDocument, ListSectionsHoldEachValueOnce) {
    InstallRecordDocument record;
    const std::vector<std::pair<std::wstring, std::wstring>> adds = {
        {L"Fonts", L"C:\\Windows\\Fonts\\a.ttf"},
        {L"Fonts", L"c:\\windows\\fonts\\A.TTF"},  // ASCII case only: the same font
        {L"ExecAfterUninstall", L"<InstallDir>\\Clean.exe*?/q*?NORMAL*?YES*?NO"},
        {L"ExecAfterUninstall", L"<installdir>\\clean.EXE*?/Q*?NORMAL*?YES*?NO"},
        {L"ExecAfterUninstall", L"<InstallDir>\\Other.exe*?*?NORMAL*?NO*?NO"},
        {L"Environment", L"D\u00C9T\u00C9"},
        {L"Environment", L"D\u00E9t\u00E9"},  // non-ASCII letters keep their case
        {L"files", L"C:\\a"},                 // numbered only under the exact name
        {L"files", L"C:\\A"},
    };
    for (const auto& [section, value] : adds) EXPECT_TRUE(record.Add(section, value));

    EXPECT_EQ(SectionOf(record.Document, L"Fonts"), (Pairs{{L"0", L"C:\\Windows\\Fonts\\a.ttf"}}));
    EXPECT_EQ(SectionOf(record.Document, L"ExecAfterUninstall"),
              (Pairs{{L"0", L"<InstallDir>\\Clean.exe*?/q*?NORMAL*?YES*?NO"},
                     {L"1", L"<InstallDir>\\Other.exe*?*?NORMAL*?NO*?NO"}}));
    EXPECT_EQ(SectionOf(record.Document, L"Environment"),
              (Pairs{{L"0", L"D\u00C9T\u00C9"}, {L"1", L"D\u00E9t\u00E9"}}));
    EXPECT_EQ(SectionOf(record.Document, L"Files"), (Pairs{{L"0", L"C:\\a"}}));
    EXPECT_EQ(record.Counters, (qz::RecordCounters{}));
}

TEST(InstallRecordDocument, NewRecordIsUtf8WithByteOrderMarkInWriteOrder) {
    InstallRecordDocument record;
    ASSERT_TRUE(record.Document.WriteString(L"Messages", L"0", L"Remove \u00C9t\u00E9?%nReally?"));
    EXPECT_TRUE(record.Add(L"Files", L"C:\\App\\a.txt"));
    ASSERT_TRUE(record.Document.WriteString(L"messages", L"0", L"Replaced"));
    EXPECT_TRUE(record.Add(L"Fonts", L"C:\\f.ttf"));
    EXPECT_TRUE(record.Add(L"Files", L"C:\\App\\Uninstall.ini"));
    EXPECT_EQ(record.Document.ToBytes(),
              "\xEF\xBB\xBF"
              "[Messages]\r\n0=Replaced\r\n\r\n"
              "[Files]\r\n0=C:\\App\\a.txt\r\n1=C:\\App\\Uninstall.ini\r\n\r\n"
              "[Fonts]\r\n0=C:\\f.ttf\r\n\r\n");

    // A line break in a value would go on on a line of its own: it is not written.
    EXPECT_FALSE(record.Document.WriteString(L"Messages", L"1", L"Line one\r\nline two"));
    EXPECT_EQ(record.Document.ToBytes().find("Line one"), std::string::npos);
}

// The record is read line by line: an entry with a line break would add entries, or whole
// sections, that the uninstaller then acts on. It is refused, and nothing is written.
TEST(InstallRecordDocument, EntriesThatWouldSpanLinesAreRefused) {
    InstallRecordDocument record;
    ASSERT_TRUE(record.Add(L"Files", L"C:\\App\\a.txt"));
    const std::string before = record.Document.ToBytes();
    for (const std::wstring& entry : {std::wstring(L"x\r\n[Files]\r\n5=C:\\Windows\\system.ini"), std::wstring(L"x\n"),
                                      std::wstring(L"x\r"), std::wstring(L"x\0y", 3)}) {
        SCOPED_TRACE(qz::EncodeUtf8(entry));
        EXPECT_FALSE(record.Add(L"Files", entry));
        EXPECT_FALSE(record.Add(L"ExecAfterUninstall", L"C:\\a.exe*?" + entry + L"*?NORMAL*?YES*?NO"));
        EXPECT_FALSE(record.AddOverwritten(L"RegistryValues", L"6HKEY_CURRENT_USER\\S*?" + entry, L"1*?00"));
        // Value and earlier data go in together or not at all.
        EXPECT_FALSE(record.AddOverwritten(L"INIValues", L"C:\\x.ini*?S*?K", L"K=" + entry));
    }
    EXPECT_EQ(record.Document.ToBytes(), before);
    EXPECT_EQ(record.Counters, (qz::RecordCounters{1, 0, 0, 0, 0}));
}

// An entry's fields as the uninstaller splits them again.
TEST(InstallRecordDocument, EntriesAreMadeOfFieldsThatReadBack) {
    EXPECT_EQ(qz::RecordEntryOf({L"C:\\x.ini", L"S", L"K"}), L"C:\\x.ini*?S*?K");
    EXPECT_EQ(qz::RecordEntryOf({L"DPATH"}), L"DPATH");
    EXPECT_EQ(qz::RecordEntryOf({L"W", L""}), L"W*?");
    // "DPATH*?x" would be read back as the user's PATH; a line break would start a new entry.
    for (const std::wstring_view field : {L"PATH*?x", L"a\r\nb", L"a\n"})
        EXPECT_EQ(qz::RecordEntryOf({L"D", field}), std::nullopt) << qz::EncodeUtf8(field);
}

TEST(InstallRecordDocument, ContinuedRecordKeepsItsEncodingAndNumbersOn) {
    // An earlier record in the ANSI code page (no byte-order mark) with 25 files.
    std::string earlier = "[General]\r\nAppName=Caf\xE9\r\n\r\n[Files]\r\n";
    for (int i = 0; i < 25; ++i)
        earlier += std::to_string(i) + "=C:\\Caf\xE9\\f" + std::to_string(i) + ".txt\r\n";
    earlier += "\r\n[Folders]\r\n0=C:\\Caf\xE9\r\n\r\n[Fonts]\r\n0=C:\\f.ttf\r\n1=C:\\g.ttf\r\n\r\n";

    auto record = InstallRecordDocument::Continue(IniDocument::FromBytes(earlier, TextEncoding::Ansi));
    EXPECT_EQ(record.Counters, (qz::RecordCounters{25, 1, 0, 0, 0}));
    EXPECT_TRUE(record.Add(L"Files", L"C:\\Caf\u00E9\\new.txt"));
    EXPECT_TRUE(record.Add(L"Fonts", L"C:\\G.TTF"));
    EXPECT_TRUE(record.Add(L"Fonts", L"C:\\h.ttf"));
    EXPECT_TRUE(record.Add(L"RegistryKeys", L"DHKEY_CURRENT_USER\\Software\\Caf\u00E9"));

    EXPECT_EQ(record.Document.Encoding(), TextEncoding::Ansi);
    std::string expected = earlier;
    expected.insert(expected.find("\r\n[Folders]"), "25=C:\\Caf\xE9\\new.txt\r\n");
    expected.insert(expected.rfind("\r\n"), "2=C:\\h.ttf\r\n");
    expected += "[RegistryKeys]\r\n0=DHKEY_CURRENT_USER\\Software\\Caf\xE9\r\n\r\n";
    EXPECT_EQ(record.Document.ToBytes(), expected);

    // A record with a byte-order mark is written back with it.
    auto utf16 = InstallRecordDocument::Continue(
        IniDocument::FromBytes(std::string("\xFF\xFE[\0S\0]\0", 8), TextEncoding::Ansi));
    EXPECT_EQ(utf16.Document.Encoding(), TextEncoding::Utf16LE);
}

// A continued record numbers its new entries after the highest key in use, so that none takes
// the key of an earlier entry (numbering with a gap), and none is paired with earlier data whose
// entry is gone (the earlier data's keys count as in use).
TEST(InstallRecordDocument, ContinuedRecordNeverTakesAKeyInUse) {
    struct Case {
        const wchar_t* earlier;
        const wchar_t *section, *value, *earlierData;  // earlierData: nullptr for a plain entry
        const wchar_t* expectedKey;
    } cases[] = {
        {L"[Files]\n0=C:\\a\n2=C:\\c\n", L"Files", L"C:\\new", nullptr, L"3"},
        {L"[Fonts]\n0=a.ttf\n2=c.ttf\n", L"Fonts", L"new.ttf", nullptr, L"3"},
        {L"[RegistryValues]\n0=DHKEY_CURRENT_USER\\S*?a\n[RegistryValuesEarlier]\n1=1*?4100\n", L"RegistryValues",
         L"DHKEY_CURRENT_USER\\S*?b", nullptr, L"2"},
        {L"[INIValuesEarlier]\n4=k=old\n", L"INIValues", L"C:\\x.ini*?S*?k", L"k=mine", L"5"},
        {L"[Folders]\n2147483647=C:\\x\n", L"Folders", L"C:\\y", nullptr, L"2147483648"},
        // Keys that are no numbers the record writes are no numbers in use.
        {L"[Files]\n01=C:\\a\nx=C:\\b\n", L"Files", L"C:\\new", nullptr, L"0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qz::EncodeUtf8(c.earlier));
        const IniDocument earlier = IniDocument::Parse(c.earlier, TextEncoding::Utf8Bom);
        auto record = InstallRecordDocument::Continue(earlier);
        if (c.earlierData)
            EXPECT_TRUE(record.AddOverwritten(c.section, c.value, c.earlierData));
        else
            EXPECT_TRUE(record.Add(c.section, c.value));
        for (const std::wstring& section : earlier.Sections())
            for (const std::wstring& key : earlier.Keys(section))
                EXPECT_EQ(record.Document.Find(section, key), earlier.Find(section, key)) << qz::EncodeUtf8(key);
        EXPECT_EQ(record.Document.Find(c.section, c.expectedKey), c.value);
        const std::wstring earlierSection = c.section + std::wstring(L"Earlier");
        EXPECT_EQ(record.Document.Find(earlierSection, c.expectedKey),
                  c.earlierData ? std::optional<std::wstring>(c.earlierData) : std::nullopt);
    }
}

// A continued record in the ANSI code page stays so while the code page holds its text; a text it
// cannot hold makes it UTF-8 with a byte-order mark, which the uninstaller reads alike.
TEST(InstallRecordDocument, ContinuedAnsiRecordKeepsWhatTheCodePageCannotHold) {
    const std::string earlier = "[Files]\r\n0=C:\\Caf\xE9\\a.txt\r\n\r\n";
    auto record = InstallRecordDocument::Continue(IniDocument::FromBytes(earlier, TextEncoding::Ansi));
    EXPECT_TRUE(record.Add(L"Files", L"C:\\Caf\u00E9\\b.txt"));
    EXPECT_EQ(record.Bytes(), earlier.substr(0, earlier.size() - 2) + "1=C:\\Caf\xE9\\b.txt\r\n\r\n");

    EXPECT_TRUE(record.Add(L"Files", L"C:\\\u65E5\u672C\\c.txt"));
    const std::string bytes = record.Bytes();
    EXPECT_TRUE(bytes.starts_with("\xEF\xBB\xBF[Files]\r\n0=C:\\Caf\xC3\xA9\\a.txt\r\n"));
    EXPECT_EQ(IniDocument::FromBytes(bytes, TextEncoding::Ansi).ReadString(L"Files", L"2"), L"C:\\\u65E5\u672C\\c.txt");
}

// The earlier data of an overwritten value lies under its entry's key, also in a continued
// record whose entries are numbered on; the value's own entry keeps its form.
TEST(InstallRecordDocument, OverwrittenValuesKeepTheirEarlierDataUnderTheirKey) {
    auto record = InstallRecordDocument::Continue(
        IniDocument::Parse(L"[RegistryValues]\n0=3HKEY_CURRENT_USER\\S*?Old\n", TextEncoding::Ansi));
    EXPECT_TRUE(record.Add(L"RegistryValues", L"3HKEY_CURRENT_USER\\S*?New"));
    EXPECT_TRUE(record.AddOverwritten(L"RegistryValues", L"6HKEY_CURRENT_USER\\S*?V", L"1*?6100"));
    EXPECT_TRUE(record.AddOverwritten(L"INIValues", L"C:\\x.ini*?S*?K", L"K = old"));

    EXPECT_EQ(SectionOf(record.Document, L"RegistryValues"),
              (Pairs{{L"0", L"3HKEY_CURRENT_USER\\S*?Old"}, {L"1", L"3HKEY_CURRENT_USER\\S*?New"},
                     {L"2", L"6HKEY_CURRENT_USER\\S*?V"}}));
    EXPECT_EQ(SectionOf(record.Document, std::wstring(qz::kEarlierRegistryValues)), (Pairs{{L"2", L"1*?6100"}}));
    EXPECT_EQ(SectionOf(record.Document, L"INIValues"), (Pairs{{L"0", L"C:\\x.ini*?S*?K"}}));
    EXPECT_EQ(SectionOf(record.Document, std::wstring(qz::kEarlierIniValues)), (Pairs{{L"0", L"K = old"}}));
    EXPECT_EQ(record.Counters, (qz::RecordCounters{0, 0, 0, 3, 1}));
}

TEST(InstallRecordDocument, EarlierRegistryDataSurvivesItsText) {
    const qz::EarlierRegistryData cases[] = {
        {1, {'a', 0, '\r', 0, '\n', 0, 0, 0}},  // a string with a line break
        {4, {0x07, 0x00, 0x00, 0xFF}},
        {3, {}},                                // empty binary data
        {0xFFFFFFFF, {0xAB}},
    };
    for (const auto& earlier : cases)
        EXPECT_EQ(qz::ParseEarlierRegistryData(qz::EarlierRegistryDataText(earlier)), earlier) << earlier.type;
    EXPECT_EQ(qz::EarlierRegistryDataText({4, {0x07, 0xAB}}), L"4*?07AB");
    for (const wchar_t* broken : {L"", L"4", L"*?00", L"x*?00", L"4*?0", L"4*?0G", L"4294967296*?00"})
        EXPECT_FALSE(qz::ParseEarlierRegistryData(broken)) << qz::EncodeUtf8(broken);
}

// Registry and environment entries read back as what they were written for; what the record's
// line cannot hold is refused rather than written to come back as another name.
TEST(InstallRecordDocument, EntryTextsReadBackOrAreRefused) {
    using qz::RecordedRegistryKind;
    using qz::RecordedRegistryName;
    using qz::RegistryRoot;
    using qz::RegistryViewChoice;
    const RecordedRegistryName key{RegistryViewChoice::Bits64, RegistryRoot::LocalMachine, L"Software\\a*b?", std::nullopt};
    EXPECT_EQ(qz::RecordedRegistryText(key), L"6HKEY_LOCAL_MACHINE\\Software\\a*b?");
    EXPECT_EQ(qz::ParseRecordedRegistryText(*qz::RecordedRegistryText(key), RecordedRegistryKind::Key), key);
    const RecordedRegistryName value{RegistryViewChoice::Default, RegistryRoot::ClassesRoot, L"S", L"n?*v"};
    EXPECT_EQ(qz::ParseRecordedRegistryText(*qz::RecordedRegistryText(value), RecordedRegistryKind::Value), value);
    for (const RecordedRegistryName& refused : {
             RecordedRegistryName{RegistryViewChoice::Bits32, RegistryRoot::CurrentUser, L"S\\Vendor ", std::nullopt},
             RecordedRegistryName{RegistryViewChoice::Bits32, RegistryRoot::CurrentUser, L"S", L"Name\t"},
             RecordedRegistryName{RegistryViewChoice::Bits32, RegistryRoot::CurrentUser, L"S\\a*?b", L"v"},
             RecordedRegistryName{RegistryViewChoice::Bits32, RegistryRoot::CurrentUser, L"S\\a*?b", std::nullopt},
             RecordedRegistryName{RegistryViewChoice::Bits32, RegistryRoot::CurrentUser, L"S", L"n*?v"},
             RecordedRegistryName{RegistryViewChoice::Bits32, RegistryRoot::CurrentUser, L"S\\a\nb", std::nullopt}})
        EXPECT_EQ(qz::RecordedRegistryText(refused), std::nullopt) << qz::EncodeUtf8(refused.path);
    EXPECT_EQ(qz::ParseRecordedRegistryText(L"3HKEY_USERS\\S", RecordedRegistryKind::Value), std::nullopt);
    EXPECT_EQ(qz::ParseRecordedRegistryText(L"WHKEY_USERS\\S", RecordedRegistryKind::Key), std::nullopt);

    using Kind = qz::EnvironmentChange::Kind;
    for (const qz::EnvironmentChange& change : {qz::EnvironmentChange{Kind::Created, L"A?*B", L""},
                                                qz::EnvironmentChange{Kind::Added, L"PATH", L" C:\\bin*?x"},
                                                qz::EnvironmentChange{Kind::Overwritten, L"HOME", L""}})
        EXPECT_EQ(qz::ParseEnvironmentChange(*qz::EnvironmentChangeText(change)), change) << qz::EncodeUtf8(change.name);
    for (const qz::EnvironmentChange& refused : {qz::EnvironmentChange{Kind::Created, L"A ", L""},
                                                 qz::EnvironmentChange{Kind::Added, L"PATH", L"C:\\bin "},
                                                 qz::EnvironmentChange{Kind::Created, L"A*?B", L""},
                                                 qz::EnvironmentChange{Kind::Overwritten, L"A*?B", L"x"}})
        EXPECT_EQ(qz::EnvironmentChangeText(refused), std::nullopt) << qz::EncodeUtf8(refused.name);
}
