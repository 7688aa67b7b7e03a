// Each kind of record entry written into a record, saved, read from its bytes as the uninstaller
// reads the file and parsed: the same entry again, in a new record and in a continued ANSI one.
// What the writers refuse is exactly what would not come back so.
#include "core/record/RecordEntryTexts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/record/InstallRecordDocument.h"
#include "core/record/RecordHeader.h"
#include "core/record/RecordSections.h"
#include "core/text/TextCodec.h"

namespace {

using qz::RegistryRoot;
using qz::RegistryViewChoice;
using Kind = qz::EnvironmentChange::Kind;

// Ansi is passed for both kinds of record, so whatever tells that a record is in another encoding
// has to be in its bytes.
qz::IniDocument ReadBack(const qz::InstallRecordDocument& record) {
    return qz::IniDocument::FromBytes(record.Bytes(), qz::TextEncoding::Ansi);
}

// `text` as the one new entry of `section`, after the record's file is saved and read again.
std::wstring ThroughTheFile(qz::InstallRecordDocument record, std::wstring_view section, const std::wstring& text) {
    // The record is the function's own copy, so entries do not pile up in the caller's. The count
    // is taken first because a continued record may already hold entries in this section.
    const size_t before = qz::RecordEntries(record.Document, section).size();
    EXPECT_TRUE(record.Add(section, text));
    const std::vector<std::wstring> read = qz::RecordEntries(ReadBack(record), section);
    // EXPECT rather than ASSERT, since a fatal assertion can stand only in a function returning
    // void. The empty case is therefore handled below, before back() could be called on an empty
    // vector.
    EXPECT_EQ(read.size(), before + 1);
    return read.empty() ? std::wstring() : read.back();
}

// One new record, and one continued from ANSI bytes. 0xE9 followed by a line break is not valid
// UTF-8, and the entry numbered 0 makes a new INI value go in after an existing one.
std::vector<qz::InstallRecordDocument> Records() {
    const std::string ansi = "[General]\r\nAppName=Caf\xE9\r\n\r\n[INIValues]\r\n0=C:\\a.ini*?S*?K\r\n";
    return {qz::InstallRecordDocument{},
            qz::InstallRecordDocument::Continue(qz::IniDocument::FromBytes(ansi, qz::TextEncoding::Ansi))};
}

// Every value of `values` through its writer, the record's file and its reader.
template <class Value, class Write, class Parse>
void ExpectRoundTrips(std::wstring_view section, const std::vector<Value>& values, Write write, Parse parse) {
    // Each value starts from the record as Records() made it, because ThroughTheFile works on a
    // copy.
    for (const qz::InstallRecordDocument& record : Records())
        for (const Value& value : values) {
            // A writer answers nothing for a value it refuses; the assertion stops here before the
            // text is dereferenced.
            const std::optional<std::wstring> text = write(value);
            ASSERT_TRUE(text) << qz::EncodeUtf8(section);
            // Comparing optionals lets an entry that does not parse fail as an ordinary mismatch.
            EXPECT_EQ(parse(ThroughTheFile(record, section, *text)), std::optional<Value>(value))
                << qz::EncodeUtf8(section) << ": " << qz::EncodeUtf8(*text);
        }
}

// What the installation created only on its way, and a variable that others may add to.
TEST(RecordEntryTexts, ParentKeysIniFilesAndAddedVariablesReadBackThroughTheRecordFile) {
    using Kind = qz::EnvironmentChange::Kind;
    // No value name at all marks a key; an empty one would mean the key's default value.
    const qz::RecordedRegistryName parentKey{qz::RegistryViewChoice::Bits64, qz::RegistryRoot::CurrentUser,
                                             L"Software\\Vendor Ltd", std::nullopt};
    // The second text holds the separator "*?" and still has to come back whole, as the text is
    // the entry's last part.
    const qz::EnvironmentChange changes[] = {{Kind::CreatedByAdding, L"QZ_TOOLS", L"C:\\Program Files\\App\\bin"},
                                             {Kind::CreatedByAdding, L"PATH", L"C:\\a*?b"}};
    for (const qz::InstallRecordDocument& record : Records()) {
        EXPECT_EQ(qz::ParseRecordedRegistryText(
                      ThroughTheFile(record, L"RegistryParentKeys", *qz::RecordedRegistryText(parentKey)),
                      qz::RecordedRegistryKind::Key),
                  parentKey);
        for (const wchar_t* path : {L"C:\\Users\\Me\\AppData\\Roaming\\Vendor\\shared.ini", L"C:\\Données\\日本.ini"})
            EXPECT_EQ(qz::ParseRecordedIniFile(ThroughTheFile(record, L"INIFiles", *qz::RecordedIniFileText(path))),
                      std::wstring(path));
        for (const qz::EnvironmentChange& change : changes)
            EXPECT_EQ(qz::ParseEnvironmentChange(ThroughTheFile(record, L"Environment", *qz::EnvironmentChangeText(change))),
                      change);
    }
    // A blank at the end would be trimmed with the line, so the path would come back as another
    // one.
    EXPECT_EQ(qz::RecordedIniFileText(L"C:\\a.ini "), std::nullopt);
    // The separator is refused here although the entry is a single path.
    EXPECT_EQ(qz::RecordedIniFileText(L"C:\\a*?b.ini"), std::nullopt);
    EXPECT_EQ(qz::ParseRecordedIniFile(L""), std::nullopt);
    // With its line break written out, "[x]" would start a section of its own. The separator is
    // allowed in this text, a line break is not.
    EXPECT_EQ(qz::EnvironmentChangeText({Kind::CreatedByAdding, L"PATH", L"C:\\bin\r\n[x]"}), std::nullopt);
}

// Far beyond the 260 characters of MAX_PATH, so a fixed buffer on the way would show up as a cut
// entry.
const std::wstring kLong(4096, L'x');
// The Japanese characters are missing from many ANSI code pages, yet the name has to survive the
// continued ANSI record too.
const std::wstring kOddName = L"Données 日本 a*b?c";  // non-ASCII, "*" and "?" apart

TEST(RecordEntryTexts, EveryKindReadsBackThroughTheRecordFile) {
    const std::vector<std::wstring> paths = {L"C:\\Program Files\\App\\app.exe", L"C:\\" + kOddName + L"\\a b.txt",
                                             L"\\\\server\\share\\x", L"C:\\" + kLong};
    // These six sections share one form, an entry that is nothing but a path, so one writer and
    // one reader serve them all.
    for (const std::wstring_view section : {qz::kRecordFiles, qz::kRecordFolders, qz::kRecordFonts, qz::kRecordActiveX,
                                            qz::kRecordTypeLibraries, qz::kRecordScreenSaver})
        ExpectRoundTrips(section, paths, qz::RecordedPathText, qz::ParseRecordedPath);

    // The type is named because Value cannot be deduced from a braced list. Blanks around the
    // section name survive as it is a middle field; only the ends of the whole entry are trimmed.
    ExpectRoundTrips<qz::RecordedIniValue>(
        qz::kRecordIniValues,
        {{L"C:\\Program Files\\App\\app.ini", L"Setup", L"Theme"},
         {L"C:\\" + kOddName + L".ini", L"[x]", L"a*b?c"},
         {L"C:\\a.ini", L" Section with blanks ", L""},  // inner blanks stay; an empty key is a key
         {L"C:\\a.ini", L"", L"K"}},
        qz::RecordedIniValueText, qz::ParseRecordedIniValue);

    ExpectRoundTrips<qz::RecordedCommand>(
        qz::kRecordExecAfter,
        {{L"C:\\App\\Clean.exe", L"/q \"C:\\Program Files\\App\"", L"NORMAL", L"YES", L"NO"},
         {L"C:\\" + kOddName + L".exe", L"", L"HIDDEN", L"NO", L"YES"},
         {L"C:\\App\\a.exe", L" * ? ", L"", L"", L""},  // empty fields, the last one too
         {L"C:\\App\\a.exe", L"x*", L"?", L"*", L"?"},  // "*" and "?" beside the separator
         {L"C:\\App\\b.exe", kLong, L"NORMAL", L"YES", L"NO"}},
        qz::RecordedCommandText, qz::ParseRecordedCommand);

    // Keys and values share one writer, so the reader has to be told which kind it is looking at.
    // The lambdas fix that kind and leave the one-argument form that ExpectRoundTrips calls.
    const auto parseKey = [](const std::wstring& e) { return qz::ParseRecordedRegistryText(e, qz::RecordedRegistryKind::Key); };
    const auto parseValue = [](const std::wstring& e) { return qz::ParseRecordedRegistryText(e, qz::RecordedRegistryKind::Value); };
    ExpectRoundTrips<qz::RecordedRegistryName>(
        qz::kRecordRegistryKeys,
        {{RegistryViewChoice::Default, RegistryRoot::LocalMachine, L"Software\\Qz\\" + kOddName, std::nullopt},
         {RegistryViewChoice::Bits32, RegistryRoot::ClassesRoot, L"qzfile\\shell\\open", std::nullopt},
         {RegistryViewChoice::Bits64, RegistryRoot::Users, L".DEFAULT\\Software\\ x \\y", std::nullopt}},
        qz::RecordedRegistryText, parseKey);
    // The empty name and the missing name of the keys above must stay different after reading: the
    // first is a value, the second is none.
    ExpectRoundTrips<qz::RecordedRegistryName>(
        qz::kRecordRegistryValues,
        {{RegistryViewChoice::Default, RegistryRoot::CurrentUser, L"Software\\Qz", kOddName},
         {RegistryViewChoice::Bits64, RegistryRoot::LocalMachine, L"Software\\Qz", L""},  // the default value
         {RegistryViewChoice::Bits32, RegistryRoot::CurrentUser, L"Software\\Qz", L"*"}},
        qz::RecordedRegistryText, parseValue);

    // Only the name is closed off by a separator, so the name may not contain "*?" while the text
    // may.
    ExpectRoundTrips<qz::EnvironmentChange>(
        qz::kRecordEnvironment,
        {{Kind::Created, L"QZ_" + kOddName, L""},
         {Kind::Added, L"PATH", L";C:\\App*?;C:\\" + kOddName},  // the text is all the rest
         {Kind::Overwritten, L"QZ", L""},
         {Kind::Overwritten, L"QZ", kLong}},
        qz::EnvironmentChangeText, qz::ParseEnvironmentChange);

    // The bytes include NULs and line breaks that a line could not hold as they are, so the text
    // has to encode them. This writer refuses nothing and returns a plain string, which the lambda
    // wraps to fit ExpectRoundTrips.
    ExpectRoundTrips<qz::EarlierRegistryData>(
        qz::kEarlierRegistryValues,
        {{1, {'a', 0, '\r', '\n', 0}}, {4, {}}, {3, std::vector<uint8_t>(4096, 0xA5)}},
        [](const qz::EarlierRegistryData& d) { return std::optional<std::wstring>(qz::EarlierRegistryDataText(d)); },
        qz::ParseEarlierRegistryData);
}

// No entry and an empty entry mean different things: nothing was recorded, or the earlier setting
// was empty. An entry added later does not replace the first.
TEST(RecordEntryTexts, TheEarlierWallpaperIsTheFirstEntryEvenWhenEmpty) {
    for (const std::wstring& setting : {std::wstring(), L"C:\\" + kOddName + L".bmp"})
        for (qz::InstallRecordDocument record : Records()) {
            EXPECT_EQ(qz::ReadEarlierWallpaper(ReadBack(record)), std::nullopt);
            ASSERT_TRUE(record.Add(qz::kRecordWallpaper, *qz::EarlierWallpaperText(setting)));
            ASSERT_TRUE(record.Add(qz::kRecordWallpaper, L"C:\\later.bmp"));
            EXPECT_EQ(qz::ReadEarlierWallpaper(ReadBack(record)), setting);
        }
}

// What each writer refuses: a line break would end the entry's line, "*?" where a reader splits
// would make other fields, and a blank at the entry's ends is trimmed away by the line.
TEST(RecordEntryTexts, WritersRefuseWhatWouldNotReadBack) {
    using qz::RecordedRegistryName;
    // A key that is fine by itself. Each helper changes one field of a copy, so a refusal can come
    // only from that field; withValue also turns the key into a value.
    const RecordedRegistryName key{RegistryViewChoice::Default, RegistryRoot::CurrentUser, L"Software\\Qz", std::nullopt};
    auto withPath = [&](std::wstring path) { RecordedRegistryName n = key; n.path = std::move(path); return n; };
    auto withValue = [&](std::wstring value) { RecordedRegistryName n = key; n.valueName = std::move(value); return n; };
    // Blanks count only at the entry's two ends: " C:\a.ini" is a first field and "K " a last one,
    // while the section between them may have blanks. The string with a NUL is given its length of
    // 6, as the literal would otherwise end at the NUL.
    const std::optional<std::wstring> refused[] = {
        qz::RecordedPathText(L""),
        qz::RecordedPathText(L"C:\\a\r\nb"),
        qz::RecordedPathText(std::wstring(L"C:\\a\0b", 6)),
        qz::RecordedPathText(L"C:\\a "),
        qz::RecordedPathText(L" C:\\a"),
        qz::RecordedPathText(L"C:\\a\t"),
        qz::RecordedIniValueText({L"C:\\a.ini", L"S", L"K\r\n[Other]"}),
        qz::RecordedIniValueText({L"C:\\a.ini", L"S*?x", L"K"}),
        qz::RecordedIniValueText({L" C:\\a.ini", L"S", L"K"}),
        qz::RecordedIniValueText({L"C:\\a.ini", L"S", L"K "}),
        qz::RecordedCommandText({L"C:\\a.exe", L"x*?y", L"NORMAL", L"NO", L"NO"}),
        qz::RecordedCommandText({L"C:\\a.exe", L"x\ny", L"NORMAL", L"NO", L"NO"}),
        qz::RecordedCommandText({L"C:\\a.exe", L"", L"NORMAL", L"NO", L"NO "}),
        qz::RecordedRegistryText(withPath(L"Software\\a*?b")),
        qz::RecordedRegistryText(withPath(L"Software\\x ")),
        qz::RecordedRegistryText(withValue(L"a*?b")),
        qz::RecordedRegistryText(withValue(L"v ")),
        qz::RecordedRegistryText(withValue(L"a\nb")),
        qz::EnvironmentChangeText({Kind::Created, L"PATH*?x", L""}),
        qz::EnvironmentChangeText({Kind::Created, L"QZ ", L""}),
        qz::EnvironmentChangeText({Kind::Overwritten, L"QZ", L"x\r\ny"}),
        qz::EnvironmentChangeText({Kind::Overwritten, L"QZ", L"x "}),
        qz::EarlierWallpaperText(L"C:\\w.bmp "),
        qz::EarlierWallpaperText(L"C:\\w\n.bmp"),
    };
    // The cases have no names, so the index tells which one was accepted.
    for (size_t i = 0; i < std::size(refused); ++i) EXPECT_EQ(refused[i], std::nullopt) << "case " << i;

    using qz::RecordFieldRefusal;
    // FieldRefusal gives the reason, which the writers' empty answers do not. A NUL is reported as
    // a line break.
    EXPECT_EQ(qz::FieldRefusal(L"C:\\a b\\c.exe"), RecordFieldRefusal::None);
    EXPECT_EQ(qz::FieldRefusal(L"a\nb"), RecordFieldRefusal::LineBreak);
    EXPECT_EQ(qz::FieldRefusal(std::wstring(L"a\0b", 3)), RecordFieldRefusal::LineBreak);
    EXPECT_EQ(qz::FieldRefusal(L"a*?b"), RecordFieldRefusal::Separator);
}

// Entries of another shape are passed over; an empty last field is a field.
TEST(RecordEntryTexts, ReadersTakeEntriesOfTheirShapeOnly) {
    // Each separator adds a field, so there is one field more than separators: "a*?b*?" gives
    // three, and "*?" alone gives two empty ones.
    EXPECT_EQ(qz::SplitRecordEntry(L"a*?b*?"), (std::vector<std::wstring>{L"a", L"b", L""}));
    EXPECT_EQ(qz::SplitRecordEntry(L"*?"), (std::vector<std::wstring>{L"", L""}));
    // An INI value has exactly three fields. With two separators the empty key counts, with one it
    // is missing, and with three there is a field too many.
    EXPECT_EQ(qz::ParseRecordedIniValue(L"C:\\a.ini*?S*?"), (qz::RecordedIniValue{L"C:\\a.ini", L"S", L""}));
    EXPECT_EQ(qz::ParseRecordedIniValue(L"C:\\a.ini*?S"), std::nullopt);
    EXPECT_EQ(qz::ParseRecordedIniValue(L"C:\\a.ini*?S*?K*?"), std::nullopt);
    // Four separators make the five fields a command needs, the last of them empty; the entry with
    // three separators further down has only four and is turned down.
    EXPECT_EQ(qz::ParseRecordedCommand(L"C:\\a.exe*?*?NORMAL*?NO*?"),
              (qz::RecordedCommand{L"C:\\a.exe", L"", L"NORMAL", L"NO", L""}));
    EXPECT_EQ(qz::ParseRecordedCommand(L"C:\\a.exe*?*?NORMAL*?NO"), std::nullopt);
    EXPECT_EQ(qz::ParseRecordedPath(L""), std::nullopt);
    // A stray letter in front turns the whole entry down; it is not skipped to reach the root's
    // name.
    EXPECT_EQ(qz::ParseRecordedRegistryText(L"XHKEY_CURRENT_USER\\a", qz::RecordedRegistryKind::Key), std::nullopt);
    EXPECT_EQ(qz::ParseEnvironmentChange(L"XPATH"), std::nullopt);
}

// Exactly one non-empty name must follow the list's path, which is compared without regard to
// case. The list itself, a key further down and another parent's "Uninstall" do not count.
TEST(RecordEntryTexts, TheAddRemoveEntryIsOneKeyBelowTheUninstallList) {
    EXPECT_TRUE(qz::IsAddRemoveEntryKey(L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{GUID}"));
    EXPECT_TRUE(qz::IsAddRemoveEntryKey(L"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\App"));
    EXPECT_FALSE(qz::IsAddRemoveEntryKey(L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"));
    EXPECT_FALSE(qz::IsAddRemoveEntryKey(L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{GUID}\\Sub"));
    EXPECT_FALSE(qz::IsAddRemoveEntryKey(L"Software\\Qz\\Uninstall\\{GUID}"));
}

// The uninstaller's texts: a line break of any kind comes back as CR LF, and "%n", the language
// files' own way to write one, as one too; NULs are left out and blanks at the ends trimmed.
TEST(RecordEntryTexts, HeaderTextsReadBackWithTheirLineBreaks) {
    struct Case {
        std::wstring text, readBack;
    };
    // Each break becomes one CR LF whatever it was: a lone LF and a lone CR are both widened,
    // while an existing CR LF is not doubled. Nothing is refused here, unlike in the entries, so
    // the text read back may differ from the text given.
    const Case cases[] = {
        {L"Are you sure you want to remove " + kOddName + L" ?", L"Are you sure you want to remove " + kOddName + L" ?"},
        {L"Close it.\r\n\r\nThen click OK.", L"Close it.\r\n\r\nThen click OK."},
        {L"a\nb\rc", L"a\r\nb\r\nc"},
        {L"a%nb", L"a\r\nb"},
        {std::wstring(L"a\0b", 3), L"ab"},
        {L" Name: ", L"Name:"},
        {L"", L""},
    };
    for (qz::InstallRecordDocument record : Records())
        for (const Case& c : cases) {
            // The cases write the same key into one record, so each read also shows that the new
            // text replaced the one before.
            ASSERT_TRUE(record.Document.WriteString(qz::kRecordMessages, L"4", qz::RecordHeaderText(c.text)));
            EXPECT_EQ(qz::ParseRecordHeaderText(ReadBack(record).ReadString(qz::kRecordMessages, L"4")), c.readBack)
                << qz::EncodeUtf8(c.text);
        }
}

TEST(RecordEntryTexts, GeneralReadsBackAsWritten) {
    // Sets the optional keys too, so that each has to be written and read under the same name.
    qz::RecordGeneral full;
    full.appName = kOddName;
    full.appVersion = L"6.0.0.3.4";
    full.guid = L"{QZ-GUID}";
    full.admin = false;
    full.x64 = true;
    full.installDir = L"C:\\Program Files\\" + kOddName;
    full.mainExecutable = L"C:\\Program Files\\App\\App.exe";
    full.programGroupDir = L"";
    full.uninstallKeys = true;
    full.uninstallUrl = L"http://example.com/bye?a=1";
    full.uninstallForce = full.uninstallRestart = full.silentMode = true;
    full.updateUrl = L"http://example.com/update.ini";
    // Apart from the group folder it keeps its defaults, which must be what the reader gives for
    // absent keys.
    qz::RecordGeneral least;  // what a record without the optional keys holds
    least.programGroupDir = L"C:\\Start Menu\\Programs\\App";
    for (const qz::RecordGeneral& general : {full, least, qz::RecordGeneral{}})
        for (qz::InstallRecordDocument record : Records()) {
            // The writer returns the lines it refused, so an empty list means that everything was
            // written.
            EXPECT_TRUE(qz::WriteRecordGeneral(record.Document, general).empty());
            // The continued record already has an AppName, so equality also needs the old name to
            // be replaced or cleared.
            EXPECT_EQ(qz::ReadRecordGeneral(ReadBack(record)), general);
        }
    // A value that would leave its line is refused by its key; the others are written.
    qz::IniDocument record;
    qz::RecordGeneral broken = least;
    // Written as it is, this value would end its line and open a [Files] section inside the
    // record.
    broken.installDir = L"C:\\a\r\n[Files]";
    // The refused line is returned with its key and the unchanged value.
    EXPECT_EQ(qz::WriteRecordGeneral(record, broken), std::vector<std::wstring>{L"InstallDir=C:\\a\r\n[Files]"});
    // A refusal undoes nothing: the group folder is in the document although InstallDir was turned
    // down.
    EXPECT_EQ(qz::ReadRecordGeneral(record).programGroupDir, least.programGroupDir);
}

}  // namespace
