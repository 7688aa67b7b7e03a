#include "install/IniEntries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/ini/IniDocument.h"
#include "core/text/TextCodec.h"
#include "platform/FileIO.h"
#include "run/RunState.h"
#include "tests/fixtures/FixtureProcess.h"
#include "tests/fixtures/PlantedNames.h"
#include "tests/fixtures/StandInRunTest.h"
#include "undo/RemoveFiles.h"

namespace qz {
namespace {

using fixtures::NamesIn;
using fixtures::ScratchFolder;
using Strings = std::vector<std::wstring>;

// An installation with an uninstall record, into a scratch folder.
class IniEntriesTest : public testing_support::StandInRunTest<> {
protected:
    void SetUp() override {
        StandInRunTest::SetUp();
        RunState& run = qz::Run();
        run.UninstallEnabled = true;
        run.LanguageStrings = IniDocument::Parse(L"[Messages]\n19=Error writing INI value:<#>%s<#><#>Access is denied.\n");
        fields.installDir = folder.Path().wstring();
    }
    std::wstring File(const wchar_t* name) const { return (folder.Path() / name).wstring(); }
    ScratchFolder folder{L"qzini-"};
};

// A new file is recorded as the installation's, beside its values: the uninstaller takes out
// the values, and the file only when nothing else is in it then.
TEST_F(IniEntriesTest, ANewFileIsCreatedInAnsiAndRecordedWithItsValues) {
    WriteIniEntry(L"<InstallDir>\\app.ini*?Setup*?AutoCheckUpdate*?1*?Yes*?Yes");
    WriteIniEntry(L"<InstallDir>\\app.ini*?Setup*?Theme*?dark*?Yes*?Yes");
    EXPECT_EQ(ReadWholeFile(File(L"app.ini")), "[Setup]\r\nAutoCheckUpdate=1\r\nTheme=dark\r\n");
    EXPECT_EQ(RecordValues(L"INIFiles"), Strings{File(L"app.ini")});
    EXPECT_EQ(RecordValues(L"INIValues"),
              (Strings{File(L"app.ini") + L"*?Setup*?AutoCheckUpdate", File(L"app.ini") + L"*?Setup*?Theme"}));
    EXPECT_TRUE(RecordValues(L"Files").empty());
}

// A file the installation created goes with its values only when nothing else is in it by then:
// another product's values and the user's comments stay, with the file, as they are. Undone
// twice, as an uninstallation run again finds it.
TEST_F(IniEntriesTest, AFileTheInstallationCreatedGoesOnlyWhenNothingElseIsInIt) {
    struct Case {
        const char* name;
        std::string othersWrite;  // appended to the file after the installation; empty: nothing
        std::optional<std::string> left;  // nullopt: the file is gone
    } cases[] = {
        {"nothing else", "", std::nullopt},
        {"another product's values", "[Other]\r\nB=2\r\n", "[Setup]\r\n[Other]\r\nB=2\r\n"},
        {"an empty section of another's", "[Other]\r\n", std::nullopt},
        {"a comment of the user's", "; mine\r\n", "[Setup]\r\n; mine\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qz::Run().InstallRecord = InstallRecordDocument();
        WriteIniEntry(L"<InstallDir>\\shared.ini*?Setup*?A*?1*?Yes*?Yes");
        WriteIniEntry(L"<InstallDir>\\shared.ini*?Setup*?B*?2*?Yes*?Yes");
        ASSERT_EQ(ReadWholeFile(File(L"shared.ini")), "[Setup]\r\nA=1\r\nB=2\r\n");
        ASSERT_TRUE(WriteWholeFile(File(L"shared.ini"), "[Setup]\r\nA=1\r\nB=2\r\n" + c.othersWrite));
        const IniDocument record =
            IniDocument::Parse(DecodeText(qz::Run().InstallRecord.Document.ToBytes(), TextEncoding::Ansi).text);
        for (int run = 0; run < 2; ++run) {
            RemoveIniValues(qz::Run(), record);
            EXPECT_EQ(ReadWholeFile(File(L"shared.ini")), c.left) << "run " << run;
        }
        std::error_code ignored;
        std::filesystem::remove(folder.Path() / L"shared.ini", ignored);
    }
    EXPECT_FALSE(qz::Run().ErrorsOccurred);
}

// In an ANSI file a character the code page lacks is a "?", never a look-alike that the code
// page has (a full-width backslash would become a path's separator).
TEST_F(IniEntriesTest, ACharacterTheCodePageLacksIsAQuestionMark) {
    WriteIniEntry(L"<InstallDir>\\app.ini*?Setup*?Data*?C:\\a\uFF3Cb \u0100\u00E9*?Yes*?Yes");
    EXPECT_EQ(ReadWholeFile(File(L"app.ini")), "[Setup]\r\nData=C:\\a?b ?\xE9\r\n");
}

// An author's or user's file keeps its byte-order mark, comments, blank lines and the lines the
// edit does not touch; the change is recorded as a value.
TEST_F(IniEntriesTest, AnExistingFileKeepsWhatTheEditDoesNotChange) {
    const std::wstring before = L"; Settings of the app\r\n\r\n[Setup]\r\n; chosen by the user\r\nTheme = dark\r\n"
                                L"AutoCheckUpdate=0\r\n\r\n[Paths]\r\nData=C:\\Data\r\n";
    ASSERT_TRUE(WriteWholeFile(File(L"app.ini"), EncodeText(before, TextEncoding::Utf8Bom)));
    struct Case {
        const wchar_t* entry;
        std::wstring after;  // empty: as before
        Strings recorded;    // the record so far
    } cases[] = {
        {L"<InstallDir>\\app.ini*?setup*?AUTOCHECKUPDATE*?1*?No*?Yes", before, {}},  // present, not overwritten
        {L"<InstallDir>\\app.ini*?Setup*?Language*?de*?No*?no", 
         L"; Settings of the app\r\n\r\n[Setup]\r\n; chosen by the user\r\nTheme = dark\r\nAutoCheckUpdate=0\r\nLanguage=de\r\n"
         L"\r\n[Paths]\r\nData=C:\\Data\r\n", {}},
        {L"<InstallDir>\\app.ini*?Setup*?autocheckupdate*?1*?yes*?yes",
         L"; Settings of the app\r\n\r\n[Setup]\r\n; chosen by the user\r\nTheme = dark\r\nAutoCheckUpdate=1\r\nLanguage=de\r\n"
         L"\r\n[Paths]\r\nData=C:\\Data\r\n", {File(L"app.ini") + L"*?Setup*?autocheckupdate"}},
        {L"<InstallDir>\\app.ini*?Setup*?Theme*?light*?Yes*?", L"", {File(L"app.ini") + L"*?Setup*?autocheckupdate"}},  // five fields: passed over
    };
    std::wstring expected = before;
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.entry));
        WriteIniEntry(c.entry);
        if (!c.after.empty()) expected = c.after;
        EXPECT_EQ(ReadWholeFile(File(L"app.ini")), EncodeText(expected, TextEncoding::Utf8Bom));
        EXPECT_EQ(RecordValues(L"INIValues"), c.recorded);
    }
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_FALSE(FileExists(File(L"app.ini.qztmp")));
}

// What stands under the names that edits once wrote beside the file, "<file>.qztmp" (a file of
// someone else's, a hard link to a file elsewhere), is left alone: the edit writes beside the
// file under a new name of its own, and leaves nothing else behind.
TEST_F(IniEntriesTest, NamesPlantedBesideTheFileAreLeftAlone) {
    ScratchFolder elsewhere{L"qzini-elsewhere-"};
    fixtures::PlantedNames planted(elsewhere.Path());
    ASSERT_TRUE(WriteWholeFile(File(L"app.ini"), "[Setup]\r\nA=1\r\n"));
    ASSERT_TRUE(planted.HardLink(File(L"app.ini.qztmp")));
    ASSERT_TRUE(planted.File(File(L"new.ini.qztmp")));
    WriteIniEntry(L"<InstallDir>\\app.ini*?Setup*?A*?2*?Yes*?Yes");
    WriteIniEntry(L"<InstallDir>\\new.ini*?Setup*?B*?3*?Yes*?Yes");
    EXPECT_EQ(ReadWholeFile(File(L"app.ini")), "[Setup]\r\nA=2\r\n");
    EXPECT_EQ(ReadWholeFile(File(L"new.ini")), "[Setup]\r\nB=3\r\n");
    EXPECT_EQ(planted.Changed(), Strings{});
    EXPECT_EQ(NamesIn(folder.Path().wstring()), (Strings{L"app.ini", L"app.ini.qztmp", L"new.ini", L"new.ini.qztmp"}));
    EXPECT_EQ(RecordValues(L"INIFiles"), Strings{File(L"new.ini")});
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(IniEntriesTest, AFileThatCannotBeWrittenStaysAsItWasAndIsReported) {
    ASSERT_TRUE(WriteWholeFile(File(L"locked.ini"), "[Setup]\r\nA=1\r\n"));
    ASSERT_TRUE(SetFileAttributesW(File(L"locked.ini").c_str(), FILE_ATTRIBUTE_READONLY));
    WriteIniEntry(L"<InstallDir>\\locked.ini*?Setup*?A*?2*?Yes*?Yes");
    WriteIniEntry(L"<InstallDir>\\no such folder\\new.ini*?Setup*?A*?2*?Yes*?Yes");
    // The new file is written beside a folder of that name, which it cannot replace.
    ASSERT_TRUE(CreateDirectoryW(File(L"folder.ini").c_str(), nullptr));
    WriteIniEntry(L"<InstallDir>\\folder.ini*?Setup*?A*?2*?Yes*?Yes");
    SetFileAttributesW(File(L"locked.ini").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadWholeFile(File(L"locked.ini")), "[Setup]\r\nA=1\r\n");
    EXPECT_EQ(NamesIn(folder.Path().wstring()), (Strings{L"folder.ini", L"locked.ini"}));
    EXPECT_TRUE(NamesIn(File(L"folder.ini")).empty());
    ASSERT_EQ(prompts.messages.size(), 3u);
    EXPECT_EQ(prompts.messages[0].text, L"Error writing INI value:\r\n" + File(L"locked.ini") + L"\r\nA\r\n\r\nAccess is denied.");
    EXPECT_EQ(prompts.messages[0].caption, L"Setup");
    EXPECT_TRUE(prompts.messages[0].flags & MB_ICONERROR);
    EXPECT_TRUE(qz::Run().ErrorsOccurred);
    EXPECT_TRUE(RecordValues(L"INIValues").empty());
    EXPECT_TRUE(RecordValues(L"INIFiles").empty());
    EXPECT_EQ(qz::Run().Log.Lines().size(), 3u);
}

// A section, key or value that would not stay in its line is refused before the file is touched:
// a key "K<#>[Other]<#>B" would add a second [Other] that shadows the user's, and "=" in a key
// would set another key. The uninstallation of what was done then gives the user's file back.
TEST_F(IniEntriesTest, WhatWouldNotStayInItsLineIsRefusedAndTheUninstallationRestoresTheFile) {
    const std::string before = "; mine\r\n[Setup]\r\nTheme=dark\r\n\r\n[Other]\r\nB=mine\r\n\r\n[Paths]\r\nData=C:\\Data\r\n";
    ASSERT_TRUE(WriteWholeFile(File(L"user.ini"), before));
    qz::Run().UserVariables = {L"<Shade>?dark\r\n[Other]\r\nB=taken"};
    const wchar_t* refused[] = {
        L"<InstallDir>\\user.ini*?Setup*?K<#>[Other]<#>B*?1*?Yes*?Yes",
        L"<InstallDir>\\user.ini*?Setup*?Theme*?<Shade>*?Yes*?Yes",
        L"<InstallDir>\\user.ini*?Setup<#>[Other]*?B*?1*?Yes*?No",
        L"<InstallDir>\\user.ini*?Paths*?Cache=C:\\Elsewhere*?1*?Yes*?Yes",
    };
    for (const wchar_t* entry : refused) {
        SCOPED_TRACE(EncodeUtf8(entry));
        prompts.messages.clear();
        qz::Run().ErrorsOccurred = false;
        WriteIniEntry(entry);
        EXPECT_EQ(ReadWholeFile(File(L"user.ini")), before);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_TRUE(prompts.messages[0].text.starts_with(L"Error writing INI value:\r\n" + File(L"user.ini") + L"\r\n"));
        EXPECT_TRUE(qz::Run().ErrorsOccurred);
    }
    EXPECT_TRUE(RecordValues(L"INIValues").empty());
    EXPECT_FALSE(FileExists(File(L"user.ini.qztmp")));

    WriteIniEntry(L"<InstallDir>\\user.ini*?Setup*?Theme*?light*?Yes*?Yes");
    ASSERT_EQ(RecordValues(L"INIValues"), Strings{File(L"user.ini") + L"*?Setup*?Theme"});
    const IniDocument record = IniDocument::Parse(DecodeText(qz::Run().InstallRecord.Document.ToBytes(), TextEncoding::Ansi).text);
    RemoveIniValues(qz::Run(), record);
    EXPECT_EQ(ReadWholeFile(File(L"user.ini")), before);
}

// A key's earlier line that the record could not hold (a NUL in the user's file) cannot be put
// back: the recorded edit is refused, an edit not recorded is made.
TEST_F(IniEntriesTest, AnEarlierLineTheRecordCannotHoldRefusesTheRecordedEdit) {
    const std::string before("[Setup]\r\nTheme=da\0rk\r\n", 22);
    ASSERT_TRUE(WriteWholeFile(File(L"user.ini"), before));
    WriteIniEntry(L"<InstallDir>\\user.ini*?Setup*?Theme*?light*?Yes*?Yes");
    EXPECT_EQ(ReadWholeFile(File(L"user.ini")), before);
    EXPECT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(qz::Run().ErrorsOccurred);
    EXPECT_TRUE(RecordValues(L"INIValues").empty());
    WriteIniEntry(L"<InstallDir>\\user.ini*?Setup*?Theme*?light*?Yes*?No");
    EXPECT_EQ(ReadWholeFile(File(L"user.ini")), "[Setup]\r\nTheme=light\r\n");
}

}  // namespace
}  // namespace qz
