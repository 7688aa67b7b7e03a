// Each kind of record entry written into a record, saved, read from its bytes as the uninstaller
// reads the file and parsed: the same entry again. A continued ANSI record the same.
#include "core/record/RecordEntryTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/record/InstallRecordDocument.h"
#include "core/text/TextCodec.h"

namespace {

// `text` as the one new entry of `section`, after the record's file is saved and read again.
std::wstring ThroughTheFile(qz::InstallRecordDocument record, std::wstring_view section, const std::wstring& text) {
    const size_t before = qz::RecordEntries(record.Document, section).size();
    EXPECT_TRUE(record.Add(section, text));
    const std::vector<std::wstring> read =
        qz::RecordEntries(qz::IniDocument::FromBytes(record.Bytes(), qz::TextEncoding::Ansi), section);
    EXPECT_EQ(read.size(), before + 1);
    return read.empty() ? std::wstring() : read.back();
}

std::vector<qz::InstallRecordDocument> Records() {
    const std::string ansi = "[General]\r\nAppName=Caf\xE9\r\n\r\n[INIValues]\r\n0=C:\\a.ini*?S*?K\r\n";
    return {qz::InstallRecordDocument{},
            qz::InstallRecordDocument::Continue(qz::IniDocument::FromBytes(ansi, qz::TextEncoding::Ansi))};
}

TEST(RecordEntryTexts, IniValuesAndCommandsReadBackThroughTheRecordFile) {
    const qz::RecordedIniValue values[] = {
        {L"C:\\Program Files\\App\\app.ini", L"Setup", L"Theme"},
        {L"C:\\Données\\日本.ini", L"[x]", L"a*b?c"},
    };
    const qz::RecordedCommand commands[] = {
        {L"C:\\App\\Clean.exe", L"/q \"C:\\Program Files\\App\"", L"NORMAL", L"YES", L"NO"},
        {L"C:\\App\\Other.exe", L"", L"HIDDEN", L"NO", L"YES"},
    };
    for (const qz::InstallRecordDocument& record : Records()) {
        for (const qz::RecordedIniValue& value : values)
            EXPECT_EQ(qz::ParseRecordedIniValue(ThroughTheFile(record, L"INIValues", *qz::RecordedIniValueText(value))),
                      value);
        for (const qz::RecordedCommand& command : commands)
            EXPECT_EQ(qz::ParseRecordedCommand(
                          ThroughTheFile(record, L"ExecAfterUninstall", *qz::RecordedCommandText(command))),
                      command);
    }
}

// What the installation created only on its way, and a variable that others may add to.
TEST(RecordEntryTexts, ParentKeysIniFilesAndAddedVariablesReadBackThroughTheRecordFile) {
    using Kind = qz::EnvironmentChange::Kind;
    const qz::RecordedRegistryName parentKey{qz::RegistryViewChoice::Bits64, qz::RegistryRoot::CurrentUser,
                                             L"Software\\Vendor Ltd", std::nullopt};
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
    EXPECT_EQ(qz::RecordedIniFileText(L"C:\\a.ini "), std::nullopt);
    EXPECT_EQ(qz::RecordedIniFileText(L"C:\\a*?b.ini"), std::nullopt);
    EXPECT_EQ(qz::ParseRecordedIniFile(L""), std::nullopt);
    EXPECT_EQ(qz::EnvironmentChangeText({Kind::CreatedByAdding, L"PATH", L"C:\\bin\r\n[x]"}), std::nullopt);
}

TEST(RecordEntryTexts, FieldsThatWouldNotReadBackAreRefused) {
    using qz::RecordFieldRefusal;
    EXPECT_EQ(qz::FieldRefusal(L"C:\\a b\\c.exe"), RecordFieldRefusal::None);
    EXPECT_EQ(qz::FieldRefusal(L"a\nb"), RecordFieldRefusal::LineBreak);
    EXPECT_EQ(qz::FieldRefusal(std::wstring(L"a\0b", 3)), RecordFieldRefusal::LineBreak);
    EXPECT_EQ(qz::FieldRefusal(L"a*?b"), RecordFieldRefusal::Separator);
    EXPECT_EQ(qz::RecordedIniValueText({L"C:\\a.ini", L"S", L"K\r\n[Other]"}), std::nullopt);
    EXPECT_EQ(qz::RecordedCommandText({L"C:\\a.exe", L"x*?y", L"NORMAL", L"NO", L"NO"}), std::nullopt);
    // Entries of another shape are passed over.
    EXPECT_EQ(qz::ParseRecordedIniValue(L"C:\\a.ini*?S"), std::nullopt);
    EXPECT_EQ(qz::ParseRecordedCommand(L"C:\\a.exe*?*?NORMAL*?NO"), std::nullopt);
}

}  // namespace
