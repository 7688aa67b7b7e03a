/*
 * Takes the install record through its life on the global run state: OpenInstallRecord starts a
 * document or continues the installed one, WriteRecordHeader fills its leading sections,
 * AddToInstallRecord appends numbered entries, and SaveInstallRecord writes it to the temporary
 * folder and, with uninstall enabled, into the installation folder. Configuration, flags and
 * language strings have to be in place before these calls, which are made in that order. Saving
 * empties the document in memory, so tests look at it before the save and at the bytes on disk
 * afterwards. The last test goes through RunInstallation instead and also checks the registry
 * entry.
 */
#include "install/InstallRecord.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "run/RunState.h"
#include "install/Installation.h"
#include "install/ReplacedFiles.h"
#include "platform/FileIO.h"
#include "platform/IniFile.h"
#include "platform/RegistryKey.h"
#include "platform/ShellFolders.h"
#include "tests/fixtures/FixtureProcess.h"
#include "tests/fixtures/IniSection.h"
#include "tests/fixtures/PlantedNames.h"
#include "tests/win/VariableTestRun.h"

namespace qz {
namespace {

using testing_support::Pairs;
using testing_support::SectionOf;

// A run with its SetupTempDir and an installation folder in a scratch folder of its own.
class InstallRecordTest : public ::testing::Test {
protected:
    // Starting from a fresh RunState keeps flags, logs and counters of an earlier test out of this
    // one. The run holds a plain pointer to `fields`, so a test can change the folder or lock it
    // after SetUp and the run sees the change.
    void SetUp() override {
        std::filesystem::create_directories(scratch_ / L"QZTMP123");
        std::filesystem::create_directories(scratch_ / L"App");

        qz::Run() = RunState();
        qz::Run().Fields = &fields;
        qz::Run().SetupTempDir = (scratch_ / L"QZTMP123").wstring();
        fields.installDir = (scratch_ / L"App").wstring();
        fields.programGroup = L"Test Group";
    }
    // The global run outlives the fixture; resetting it here drops its pointer to `fields` before
    // that member is destroyed.
    void TearDown() override { qz::Run() = RunState(); }

    // Replaces the whole configuration, so keys from an earlier call are gone. The header's texts
    // are expanded from these keys, so this has to come before WriteRecordHeader.
    static void Configure(std::wstring_view setupKeys) {
        qz::Run().SetupConfig = IniDocument::Parse(L"[Setup]\n" + std::wstring(setupKeys));
    }
    std::wstring WorkingRecord() const { return qz::Run().SetupTempDir + L"\\qzuninstall.ini"; }
    // Worked out from the folder at the moment of the call: a test that changes
    // `fields.installDir` changes this path too.
    std::wstring InstalledRecord() const { return fields.installDir + L"\\Uninstall.ini"; }
    // A file that cannot be read gives "<missing>", so a comparison fails with a readable text
    // instead of dereferencing an empty optional. An empty file still gives "".
    static std::string Bytes(const std::wstring& path) { return ReadWholeFile(path).value_or("<missing>"); }

    fixtures::ScratchFolder folder_{L"qzrecord"};
    // Bound from `folder_`, which must therefore stay declared before it: members are initialized
    // in the order of their declaration.
    const std::filesystem::path& scratch_ = folder_.Path();
    testing_support::StandInFields fields;
};

// The record gets a fixed range of keys whatever the language holds: Messages 0 to 7 and Updater 0
// to 8. Gaps are filled with empty values (2, 4, 5 and 6 of Messages here), and keys past the
// range (8 of Uninstall, 9 of Updater) are left out.
TEST_F(InstallRecordTest, MessagesAndUpdaterTextsComeExpandedFromTheLanguage) {
    Configure(L"AppName=Test App\n");
    qz::Run().LanguageStrings = IniDocument::Parse(
        L"[Uninstall]\n0=Remove <AppName>?\n1=Line one<#>line two\n3=\n7=Last\n8=Not copied\n"
        L"[Updater]\n0=Update <AppName>\n5=Five\n8=Eight\n9=Not copied\n");
    OpenInstallRecord();
    WriteRecordHeader();

    const IniDocument& record = qz::Run().InstallRecord.Document;
    EXPECT_EQ(SectionOf(record, L"Messages"),
              (Pairs{{L"0", L"Remove Test App?"}, {L"1", L"Line one%nline two"}, {L"2", L""},
                     {L"3", L""}, {L"4", L""}, {L"5", L""}, {L"6", L""}, {L"7", L"Last"}}));
    EXPECT_EQ(SectionOf(record, L"Updater"),
              (Pairs{{L"0", L"Update Test App"}, {L"1", L""}, {L"2", L""}, {L"3", L""}, {L"4", L""},
                     {L"5", L"Five"}, {L"6", L""}, {L"7", L""}, {L"8", L"Eight"}}));
    // General is present although AppName is the one setup key configured, and it comes after the
    // two text sections.
    EXPECT_EQ(record.Sections(), (std::vector<std::wstring>{L"Messages", L"Updater", L"General"}));
}

// Each case compares the complete General section, so a key too many fails it just as a missing
// one does.
TEST_F(InstallRecordTest, GeneralSectionKeyByKey) {
    const std::wstring dir = fields.installDir;
    // Asked of the shell because these folders differ between machines and users. The per-user
    // flag decides which of the two the record names.
    const std::wstring commonGroup = GetSpecialFolder(CSIDL_COMMON_PROGRAMS) + L"\\Test Group";
    const std::wstring userGroup = GetSpecialFolder(CSIDL_PROGRAMS) + L"\\Test Group";
    struct Case {
        const char* name;
        std::wstring setupKeys;
        bool uninstallEnabled, setup64Bit, perUser;
        std::wstring mainExecutable;
        Pairs general;
    };
    const std::wstring base = L"AppName=Test App\nAppVersion=1.5\nGUID={G}\nWebSite=http://w\n";
    const Case cases[] = {
        {"plain", base, false, false, false, L"",
         {{L"AppName", L"Test App"}, {L"AppVersion", L"1.5"}, {L"GUID", L"{G}"}, {L"Admin", L"1"},
          {L"x64", L"0"}, {L"InstallDir", dir}, {L"ProgramGroupDir", commonGroup}}},
        {"uninstall with defaults", base + L"UninstallURL=<WebSite>/bye\n", true, false, false, L"",
         {{L"AppName", L"Test App"}, {L"AppVersion", L"1.5"}, {L"GUID", L"{G}"}, {L"Admin", L"1"},
          {L"x64", L"0"}, {L"InstallDir", dir}, {L"ProgramGroupDir", commonGroup},
          {L"UninstallURL", L""}, {L"UninstallForce", L"0"}, {L"UninstallRestart", L"0"},
          {L"SilentMode", L"0"}}},
        {"everything", base + L"Admin=0\nVisitUninstallPage=1\nUninstallURL=<WebSite>/bye\n"
                              L"UninstallForce=1\nUninstallRestart=1\nSilentUninstall=1\nUpdater=1\n"
                              L"UpdateURL=<WebSite>/update.ini\n",
         true, true, true, dir + L"\\App.exe",
         {{L"AppName", L"Test App"}, {L"AppVersion", L"1.5"}, {L"GUID", L"{G}"}, {L"Admin", L"0"},
          {L"x64", L"1"}, {L"InstallDir", dir}, {L"MainExecutable", dir + L"\\App.exe"},
          {L"ProgramGroupDir", userGroup}, {L"UninstallURL", L"http://w/bye"},
          {L"UninstallForce", L"1"}, {L"UninstallRestart", L"1"}, {L"SilentMode", L"1"},
          {L"UpdateURL", L"http://w/update.ini"}}},
        {"updater without uninstall", base + L"Updater=1\nUpdateURL=<WebSite>/u\nSilentUninstall=1\n",
         false, false, false, L"",
         {{L"AppName", L"Test App"}, {L"AppVersion", L"1.5"}, {L"GUID", L"{G}"}, {L"Admin", L"1"},
          {L"x64", L"0"}, {L"InstallDir", dir}, {L"ProgramGroupDir", commonGroup},
          {L"UpdateURL", L"http://w/u"}}},
    };
    // With an empty folder the expected group would shrink to "\Test Group", and the cases would
    // compare against a path that means nothing.
    ASSERT_FALSE(GetSpecialFolder(CSIDL_COMMON_PROGRAMS).empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Configure(c.setupKeys);
        qz::Run().UninstallEnabled = c.uninstallEnabled;
        qz::Run().Setup64Bit = c.setup64Bit;
        qz::Run().PerUserInstall = c.perUser;
        qz::Run().MainExecutable = c.mainExecutable;
        // Opening anew drops the keys of the case before: MainExecutable and the uninstall keys of
        // "everything" must not show up in the case after it.
        OpenInstallRecord();
        WriteRecordHeader();
        EXPECT_EQ(SectionOf(qz::Run().InstallRecord.Document, L"General"), c.general);
    }
}

// Also: what stands under the name the record was once copied to beside its place,
// "Uninstall.ini.qztmp" (here a hard link to a file elsewhere), is left alone.
TEST_F(InstallRecordTest, NewRecordIsSavedAsUtf8AndCopiedIntoTheInstallationFolder) {
    Configure(L"AppName=Caf\u00E9\n");
    qz::Run().UninstallEnabled = true;
    // An installed record of another product in a folder that is not locked is not continued.
    ASSERT_TRUE(WriteWholeFile(InstalledRecord(), "[Files]\r\n0=C:\\old.txt\r\n"));
    fixtures::PlantedNames planted(scratch_);
    // A hard link shares its content with the file elsewhere, so writing through this name would
    // change that file, which `planted.Changed()` would report at the end.
    ASSERT_TRUE(planted.HardLink(InstalledRecord() + L".qztmp"));

    OpenInstallRecord();
    WriteRecordHeader();
    // Numbers run separately in each section: the three files take 0 to 2 and the record itself 3,
    // while the folder starts again at 0.
    for (const wchar_t* file : {L"a.txt", L"b.txt", L"c.txt"})
        AddToInstallRecord(L"Files", fields.installDir + L"\\Sub\\" + file);
    AddToInstallRecord(L"Folders", fields.installDir + L"\\Sub");
    AddToInstallRecord(L"Files", InstalledRecord());
    EXPECT_TRUE(SaveInstallRecord());
    // The earlier record went aside, to be put back should the run be rolled back.
    EXPECT_EQ(fixtures::NamesIn(fields.installDir).size(), 3u);
    DiscardReplacedFiles();

    const std::string saved = Bytes(WorkingRecord());
    EXPECT_EQ(Bytes(InstalledRecord()), saved);
    EXPECT_TRUE(saved.starts_with("\xEF\xBB\xBF[Messages]\r\n0=\r\n"));
    EXPECT_NE(saved.find("[General]\r\nAppName=Caf\xC3\xA9\r\n"), std::string::npos);
    const auto record = IniDocument::FromBytes(saved, TextEncoding::Ansi);
    EXPECT_EQ(SectionOf(record, L"Files"),
              (Pairs{{L"0", fields.installDir + L"\\Sub\\a.txt"}, {L"1", fields.installDir + L"\\Sub\\b.txt"},
                     {L"2", fields.installDir + L"\\Sub\\c.txt"}, {L"3", InstalledRecord()}}));
    EXPECT_EQ(SectionOf(record, L"Folders"), (Pairs{{L"0", fields.installDir + L"\\Sub"}}));
    EXPECT_TRUE(qz::Run().InstallRecord.Document.Sections().empty());  // released
    EXPECT_EQ(planted.Changed(), std::vector<std::wstring>{});
    EXPECT_EQ(fixtures::NamesIn(fields.installDir), (std::vector<std::wstring>{L"Uninstall.ini", L"Uninstall.ini.qztmp"}));
}

// The saved record has exactly the entries that were added: one that would span lines (a main
// program or an uninstall command expanded from a variable holding a line break) is not written,
// which is logged and counts as an error; a "<#>" of the uninstaller's texts becomes its "%n".
TEST_F(InstallRecordTest, EntriesThatWouldSpanLinesAreNotWritten) {
    Configure(L"AppName=Test App\n");
    qz::Run().UninstallEnabled = true;
    // Written as it stands, this value would end its own line and open a second Files section, and
    // the uninstaller would read win.ini as a file of this installation.
    qz::Run().MainExecutable = L"C:\\App\\app.exe\r\n[Files]\r\n0=C:\\Windows\\win.ini";
    qz::Run().LanguageStrings = IniDocument::Parse(L"[Uninstall]\n1=Remove it?<#><#>All of it.\n");
    OpenInstallRecord();
    WriteRecordHeader();
    EXPECT_TRUE(AddToInstallRecord(L"Files", fields.installDir + L"\\a.txt"));
    EXPECT_FALSE(AddToInstallRecord(L"ExecAfterUninstall", L"C:\\clean.exe*?x\r\n[Files]\r\n1=C:\\Windows*?NORMAL*?YES*?NO"));
    EXPECT_TRUE(qz::Run().ErrorsOccurred);
    // One line for the main executable refused by WriteRecordHeader and one for the command
    // refused just above. Refused entries do not make the save fail.
    EXPECT_EQ(qz::Run().Log.Lines().size(), 2u);
    EXPECT_TRUE(SaveInstallRecord());

    const IniDocument record = IniDocument::FromBytes(Bytes(InstalledRecord()), TextEncoding::Ansi);
    // The refused command leaves no trace: not even an empty ExecAfterUninstall section is created
    // for it.
    EXPECT_EQ(record.Sections(), (std::vector<std::wstring>{L"Messages", L"Updater", L"General", L"Files"}));
    EXPECT_EQ(record.ReadString(L"Messages", L"1"), L"Remove it?%n%nAll of it.");
    EXPECT_FALSE(record.KeyExists(L"General", L"MainExecutable"));
    EXPECT_EQ(SectionOf(record, L"Files"), (Pairs{{L"0", fields.installDir + L"\\a.txt"}}));
}

TEST_F(InstallRecordTest, UpdateContinuesTheInstalledRecordInItsEncoding) {
    Configure(L"AppName=Caf\u00E9\nAppVersion=2.0\n");
    qz::Run().UninstallEnabled = true;
    qz::Run().LanguageStrings = IniDocument::Parse(L"[Uninstall]\n0=New text\n");
    // A folder the user cannot change marks an update, and this is what makes OpenInstallRecord
    // continue the record found there instead of starting a new one.
    fields.installDirEnabled = false;
    // The earlier installation: ANSI without byte-order mark, 25 files, a main executable.
    std::string earlier = "[Messages]\r\n0=Old text\r\n\r\n[General]\r\nAppName=Caf\xE9\r\nAppVersion=1.0\r\n"
                          "MainExecutable=C:\\Old\\old.exe\r\n\r\n[Files]\r\n";
    // A hexadecimal escape takes in every hexadecimal digit after it, so the character following
    // \xE9 must not be one; the backslash ends it here.
    for (int i = 0; i < 25; ++i) earlier += std::to_string(i) + "=C:\\Caf\xE9\\f" + std::to_string(i) + "\r\n";
    earlier += "\r\n[Fonts]\r\n0=C:\\f.ttf\r\n\r\n";
    ASSERT_TRUE(WriteWholeFile(InstalledRecord(), earlier));

    OpenInstallRecord();
    // The first counter is the next free number in Files: entries 0 to 24 exist, so the next file
    // becomes 25. The existing Fonts entry does not show in the counters.
    EXPECT_EQ(qz::Run().InstallRecord.Counters, (RecordCounters{25, 0, 0, 0, 0}));
    WriteRecordHeader();
    AddToInstallRecord(L"Files", L"C:\\Caf\u00E9\\new.txt");
    // Differs from the recorded font in case alone, so it counts as the same entry and Fonts keeps
    // its single line.
    AddToInstallRecord(L"Fonts", L"C:\\F.TTF");
    EXPECT_TRUE(SaveInstallRecord());

    const std::string saved = Bytes(InstalledRecord());
    EXPECT_TRUE(saved.starts_with("[Messages]\r\n0=New text\r\n1=\r\n"));
    // AppName and AppVersion are rewritten in place, while MainExecutable keeps its old value
    // because this run sets none. The accented letter stays the single byte E9; the UTF-8 of a new
    // record would make it C3 A9.
    EXPECT_NE(saved.find("AppName=Caf\xE9\r\nAppVersion=2.0\r\nMainExecutable=C:\\Old\\old.exe\r\n"),
              std::string::npos);
    EXPECT_NE(saved.find("24=C:\\Caf\xE9\\f24\r\n25=C:\\Caf\xE9\\new.txt\r\n\r\n[Fonts]\r\n0=C:\\f.ttf\r\n\r\n"),
              std::string::npos);
    // Opening, writing the header and saving do not enter the record in its own file list; whoever
    // wants it removed with the installation has to add it.
    EXPECT_EQ(saved.find("Uninstall.ini"), std::string::npos);
}

// A locked folder alone is not enough to continue: without a file there, numbering starts at zero
// and the encoding is that of a new record, UTF-8 with its mark.
TEST_F(InstallRecordTest, LockedFolderWithoutRecordStartsANewOne) {
    Configure(L"AppName=A\n");
    fields.installDirEnabled = false;
    OpenInstallRecord();
    EXPECT_EQ(qz::Run().InstallRecord.Counters, RecordCounters{});
    EXPECT_EQ(qz::Run().InstallRecord.Document.Encoding(), TextEncoding::Utf8Bom);
}

TEST_F(InstallRecordTest, WithoutUninstallTheRecordStaysInTheTemporaryFolder) {
    Configure(L"AppName=A\n");
    qz::Run().UninstallEnabled = false;
    // The content is no valid record on purpose: finding it unchanged shows that the save left the
    // installed file alone.
    ASSERT_TRUE(WriteWholeFile(InstalledRecord(), "earlier"));
    OpenInstallRecord();
    WriteRecordHeader();
    EXPECT_TRUE(SaveInstallRecord());
    EXPECT_TRUE(Bytes(WorkingRecord()).starts_with("\xEF\xBB\xBF[Messages]"));
    EXPECT_EQ(Bytes(InstalledRecord()), "earlier");
}

// The installation then fails and is rolled back: the uninstaller could not remove it.
TEST_F(InstallRecordTest, FailedCopyIntoTheInstallationFolderIsAFailure) {
    Configure(L"AppName=A\n");
    qz::Run().UninstallEnabled = true;
    // This folder does not exist. The working record is written all the same, the copy fails, and
    // the save reports that without creating the folder.
    fields.installDir += L"\\Missing";
    OpenInstallRecord();
    WriteRecordHeader();
    EXPECT_FALSE(SaveInstallRecord());
    EXPECT_TRUE(FileExists(WorkingRecord()));
    EXPECT_FALSE(DirectoryExists(fields.installDir));
}

TEST_F(InstallRecordTest, InstallationRecordsAndRegistersOnlyWithUninstall) {
    // The process id keeps the entry apart from those of other test runs on the same machine,
    // since the key is a real one under HKEY_LOCAL_MACHINE.
    const std::wstring guid = L"{QZTEST-RECORD-" + std::to_wstring(GetCurrentProcessId()) + L"}";
    const std::wstring entryKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + guid;
    // Removes the key even when the test leaves early through an exception. It holds a reference,
    // so `entryKey` has to be declared before it and outlive it.
    struct RemoveEntry {
        const std::wstring& key;
        ~RemoveEntry() { RegDeleteKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), KEY_WOW64_32KEY, 0); }
    } removeEntry{entryKey};
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);

    for (const bool uninstallEnabled : {true, false}) {
        SCOPED_TRACE(uninstallEnabled ? "uninstall enabled" : "uninstall disabled");
        (void)DeleteFileAt(InstalledRecord());  // there may be none
        qz::Run().ExePath = exe;
        qz::Run().UninstallEnabled = uninstallEnabled;
        qz::Run().SilentMode = true;
        Configure(L"AppName=A\nGUID=" + guid + L"\nShowAddRemove=1\nTotalFiles=0\n");
        fields.installDir += L"\\";  // as typed: the record has it without
        RunInstallation();

        EXPECT_EQ(RegistryKey::Exists(HKEY_LOCAL_MACHINE, entryKey, KEY_READ | KEY_WOW64_32KEY), uninstallEnabled);
        EXPECT_TRUE(FileExists(WorkingRecord()));
        EXPECT_EQ(FileExists(InstalledRecord()), uninstallEnabled);
        const auto record = LoadIniFile(WorkingRecord(), TextEncoding::Ansi);
        EXPECT_EQ(record.ReadString(L"General", L"InstallDir"), (scratch_ / L"App").wstring());
        if (uninstallEnabled) {
            // No files are configured, so the one entry is the record itself, which the
            // installation adds so that uninstalling covers it.
            EXPECT_EQ(SectionOf(record, L"Files"), (Pairs{{L"0", InstalledRecord()}}));
            EXPECT_EQ(SectionOf(record, L"RegistryKeys"), (Pairs{{L"0", L"DHKEY_LOCAL_MACHINE\\" + entryKey}}));
        } else {
            // The working record still lies there from the first pass; the missing sections show
            // that this pass has written it anew.
            EXPECT_FALSE(record.SectionExists(L"Files"));
            EXPECT_FALSE(record.SectionExists(L"RegistryKeys"));
        }
        // Without this the key of the enabled pass would still exist in the disabled one and fail
        // its check. The 32-bit view has to match the one the check reads.
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, entryKey.c_str(), KEY_WOW64_32KEY, 0);
    }
}

}  // namespace
}  // namespace qz
