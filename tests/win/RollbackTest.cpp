// The pieces of a rolled-back installation: a replaced file put aside and back with its bytes
// and times, the journal that takes what the record leaves out, and a Cancel after the file
// phase that takes back what the run did.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/record/RunJournal.h"
#include "install/InstallRecord.h"
#include "install/Installation.h"
#include "install/ReplacedFiles.h"
#include "install/RegistryEntries.h"
#include "platform/FileIO.h"
#include "platform/UniqueHandle.h"
#include "platform/RegistryKey.h"
#include "run/InstallProgress.h"
#include "run/RunEnd.h"
#include "tests/fixtures/FixtureProcess.h"
#include "tests/fixtures/PlantedNames.h"
#include "tests/fixtures/StandInRunTest.h"
#include "undo/RestoreReplacedFiles.h"

namespace qz {
namespace {

const std::wstring kKey = L"Software\\QzRollbackTest" + std::to_wstring(GetCurrentProcessId());

std::optional<FILETIME> WriteTime(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return data.ftLastWriteTime;
}

bool SameTime(const std::optional<FILETIME>& a, const std::optional<FILETIME>& b) {
    return a && b && CompareFileTime(&*a, &*b) == 0;
}

class RollbackTest : public testing_support::StandInRunTest<> {
protected:
    void SetUp() override {
        StandInRunTest::SetUp();
        std::filesystem::create_directories(scratch_ / L"QZTMP123");
        std::filesystem::create_directories(scratch_ / L"App");
        qz::Run().SetupTempDir = (scratch_ / L"QZTMP123").wstring();
        fields.installDir = (scratch_ / L"App").wstring();
        RegDeleteTreeW(HKEY_CURRENT_USER, kKey.c_str());
    }
    void TearDown() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, kKey.c_str());
        StandInRunTest::TearDown();
    }
    static std::vector<std::wstring> Values(const IniDocument& document, std::wstring_view section) {
        std::vector<std::wstring> values;
        for (const std::wstring& key : document.Keys(section)) values.push_back(document.ReadString(section, key));
        return values;
    }
    std::wstring In(const wchar_t* name) const { return fields.installDir + L"\\" + name; }

    fixtures::ScratchFolder folder_{L"qzrollback"};
    const std::filesystem::path& scratch_ = folder_.Path();
};

// Renamed aside beside itself, so its bytes and times stay; renamed back over the new file by
// the rollback; deleted at the good end, read-only or not.
TEST_F(RollbackTest, AReplacedFileGoesAsideAndComesBackWithItsTimes) {
    const std::wstring file = In(L"old.txt");
    ASSERT_TRUE(WriteWholeFile(file, "the earlier file"));
    {
        const UniqueHandle handle(CreateFileW(file.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        const FILETIME old{0x2A69C000u, 0x01C9F1A5u};  // 2009
        ASSERT_TRUE(SetFileTime(handle.get(), &old, &old, &old));
    }
    const std::optional<FILETIME> earlierTime = WriteTime(file);

    ASSERT_TRUE(MoveAsideForReplacement(file));
    EXPECT_FALSE(FileExists(file));
    const std::vector<std::wstring> replaced = Values(qz::Run().InstallJournal.Document, kJournalReplacedFiles);
    ASSERT_EQ(replaced.size(), 1u);
    const std::optional<ReplacedFile> entry = ParseReplacedFile(replaced[0]);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->destination, file);
    EXPECT_EQ(ReadWholeFile(entry->aside), "the earlier file");
    EXPECT_TRUE(SameTime(WriteTime(entry->aside), earlierTime));
    EXPECT_TRUE(qz::Run().InstallRecord.Document.Sections().empty());  // nothing for the uninstaller

    ASSERT_TRUE(WriteWholeFile(file, "the new file"));
    RestoreReplacedFiles(qz::Run(), qz::Run().InstallJournal.Document);
    EXPECT_EQ(ReadWholeFile(file), "the earlier file");
    EXPECT_TRUE(SameTime(WriteTime(file), earlierTime));
    EXPECT_FALSE(FileExists(entry->aside));

    // The good end: the aside goes, read-only as the earlier file may have been.
    qz::Run().InstallJournal = InstallRecordDocument{};
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(MoveAsideForReplacement(file));
    ASSERT_TRUE(WriteWholeFile(file, "the new file"));
    DiscardReplacedFiles();
    EXPECT_EQ(fixtures::NamesIn(fields.installDir), std::vector<std::wstring>{L"old.txt"});
    EXPECT_EQ(ReadWholeFile(file), "the new file");
}

// Every change goes into the journal; the record takes only the uninstaller's.
TEST_F(RollbackTest, TheJournalTakesWhatTheRecordLeavesOut) {
    struct Case {
        bool uninstallEnabled, forUninstaller, recorded;
    };
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        SCOPED_TRACE(testing::Message() << c.uninstallEnabled << c.forUninstaller);
        qz::Run().InstallRecord = InstallRecordDocument{};
        qz::Run().InstallJournal = InstallRecordDocument{};
        qz::Run().UninstallEnabled = c.uninstallEnabled;
        RecordChange(L"Files", L"C:\\a.txt", c.forUninstaller);
        EXPECT_EQ(Values(qz::Run().InstallJournal.Document, L"Files"), std::vector<std::wstring>{L"C:\\a.txt"});
        EXPECT_EQ(Values(qz::Run().InstallRecord.Document, L"Files").size(), c.recorded ? 1u : 0u);
    }

    // A registry entry that the uninstaller is to leave: its new keys journaled all the same.
    qz::Run().InstallRecord = InstallRecordDocument{};
    qz::Run().InstallJournal = InstallRecordDocument{};
    qz::Run().UninstallEnabled = true;
    WriteRegistryEntry(L"HKCU\\" + kKey + L"\\Sub*?Name*?REG_SZ*?x*?Yes*?No*?32-bit");
    // The level above the entry's own key was only on its way: it goes when empty.
    EXPECT_EQ(Values(qz::Run().InstallJournal.Document, L"RegistryKeys"),
              (std::vector<std::wstring>{L"3HKEY_CURRENT_USER\\" + kKey + L"\\Sub"}));
    EXPECT_EQ(Values(qz::Run().InstallJournal.Document, L"RegistryParentKeys"),
              (std::vector<std::wstring>{L"3HKEY_CURRENT_USER\\" + kKey}));
    EXPECT_TRUE(Values(qz::Run().InstallRecord.Document, L"RegistryKeys").empty());
    EXPECT_TRUE(Values(qz::Run().InstallRecord.Document, L"RegistryParentKeys").empty());
}

// Sets AbortRequested, as a confirmed Cancel does, once the INI phase begins.
class CancelAtIniPhase : public InstallProgress {
public:
    void SetTask(const std::wstring& text) override {
        if (text == L"Modifying INI files...") qz::Run().AbortRequested = true;
    }
    void SetFile(const std::wstring&) override {}
    void SetPosition(int) override {}
};

// A Cancel after the files (the registry phase done) ends the run with exit code 1 and takes
// back what it did: a new key, a value written over earlier data even though the uninstaller
// was not to touch it, the record and the Add/Remove Programs entry.
TEST_F(RollbackTest, ACancelAfterTheFilesUndoesTheRun) {
    const std::wstring guid = L"{QZTEST-ROLLBACK-" + std::to_wstring(GetCurrentProcessId()) + L"}";
    const std::wstring entryKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + guid;
    RegistryKey earlier;
    ASSERT_TRUE(earlier.Create(HKEY_CURRENT_USER, kKey, KEY_ALL_ACCESS | KEY_WOW64_32KEY));
    ASSERT_TRUE(earlier.WriteString(L"Colour", L"blue"));
    earlier.Close();
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    qz::Run().ExePath = exe;
    qz::Run().UninstallEnabled = true;
    qz::Run().SilentMode = true;
    qz::Run().SetupConfig = IniDocument::Parse(
        L"[Setup]\nAppName=A\nGUID=" + guid + L"\nShowAddRemove=1\nTotalFiles=0\n"
        L"[Registry]\n0=HKCU\\" + kKey + L"*?Colour*?REG_SZ*?red*?Yes*?No*?32-bit\n"
        L"1=HKCU\\" + kKey + L"\\New*?Made*?REG_SZ*?x*?Yes*?Yes*?32-bit\n"
        L"[INI]\n0=" + In(L"settings.ini") + L"*?Main*?Size*?12*?Yes*?Yes\n");
    CancelAtIniPhase progress;
    qz::Run().Progress = &progress;

    std::optional<uint32_t> exitCode;
    try {
        RunInstallation();
    } catch (const RunEnd& end) {
        exitCode = end.exitCode;
    }
    qz::Run().Progress = nullptr;
    EXPECT_EQ(exitCode, kExitAborted);
    RegistryKey key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, kKey, KEY_READ | KEY_WOW64_32KEY));
    EXPECT_EQ(key.ReadString(L"Colour"), L"blue");
    EXPECT_FALSE(RegistryKey::Exists(HKEY_CURRENT_USER, kKey + L"\\New", KEY_READ | KEY_WOW64_32KEY));
    EXPECT_FALSE(FileExists(In(L"settings.ini")));
    EXPECT_FALSE(FileExists(In(L"Uninstall.ini")));
    EXPECT_FALSE(RegistryKey::Exists(HKEY_LOCAL_MACHINE, entryKey, KEY_READ | KEY_WOW64_32KEY));
    EXPECT_TRUE(qz::Run().InstallJournal.Document.Sections().empty());
}

}  // namespace
}  // namespace qz
