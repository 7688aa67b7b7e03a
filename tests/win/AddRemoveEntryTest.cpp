/*
 * Runs WriteAddRemoveEntry and RecordAddRemoveEntry against the registry of the machine under test
 * and reads back the key below Uninstall and the line kept in the install record. A test parses a
 * [Setup] section, sets fields of the global run, calls the functions and compares the results.
 * The fixture's GUID names the key and contains the process ID, so test programs running side by
 * side do not share an entry. Log, error flag and record live in that one run, so the loops reset
 * what they check and delete a key they made before the next case.
 */
#include "install/AddRemoveEntry.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "run/RunState.h"
#include "platform/RegistryKey.h"
#include "tests/win/VariableTestRun.h"

namespace qz {
namespace {

// Ends in a backslash, so that the GUID can be appended directly.
const std::wstring kUninstallPath = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// For HKEY_LOCAL_MACHINE\SOFTWARE the 32-bit and 64-bit views are separate trees, so a search or
// clean-up has to visit both.
constexpr REGSAM kViews[] = {KEY_WOW64_32KEY, KEY_WOW64_64KEY};

// A run with a product GUID of its own; the entry is removed from both roots and views.
class AddRemoveEntryTest : public testing_support::VariableRunTest {
protected:
    // The base class sets up the run first; the values below are then laid over it.
    void SetUp() override {
        VariableRunTest::SetUp();
        guid_ = L"{QZTEST-ADDREMOVE-" + std::to_wstring(GetCurrentProcessId()) + L"}";
        fields.installDir = L"C:\\Program Files\\Test App";
        qz::Run().UninstallEnabled = true;
        qz::Run().SilentMode = true;
        // A fixed clock makes the install date predictable: 2031-12-31 must come out as 20311231.
        qz::Run().Clock = [] { return CivilTime{2031, 12, 31, 23, 59, 59}; };
    }
    // Results are ignored, since a test leaves an entry in few of these four places or in none.
    // RegDeleteKeyExW removes a key only when it has no subkeys, which is enough for an entry that
    // holds just values.
    void TearDown() override {
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
            for (REGSAM view : kViews) RegDeleteKeyExW(root, (kUninstallPath + guid_).c_str(), view, 0);
        VariableRunTest::TearDown();
    }
    // The GUID is read from guid_ at the time of the call, so a test that changes guid_ must do so
    // before calling this.
    void ConfigureProduct(std::wstring_view extraKeys = L"") {
        Configure(L"[Setup]\nAppName=Test App\nAppVersion=6.0.0.3.4\nCompanyName=Test Co\nGUID=" + guid_ +
                  L"\nTotalSize=25197601\nWebSite=http://example.com/<AppName>\n"
                  L"SupportLink=http://example.com/<CompanyName>/help\n" + std::wstring(extraKeys));
    }
    bool EntryIn(HKEY root, REGSAM view) const {
        return RegistryKey::Exists(root, kUninstallPath + guid_, KEY_READ | view);
    }
    // Returns the values of the record's RegistryKeys section in the order of its keys, without
    // the key names, so that tests can compare the whole list at once.
    std::vector<std::wstring> RecordedKeys() const {
        std::vector<std::wstring> values;
        const IniDocument& record = qz::Run().InstallRecord.Document;
        for (const auto& key : record.Keys(L"RegistryKeys")) values.push_back(record.ReadString(L"RegistryKeys", key));
        return values;
    }

    std::wstring guid_;
};

// The record would split the key's name at "*?": no key is made, and the failure is reported.
TEST_F(AddRemoveEntryTest, AGuidTheRecordCouldNotNameMakesNoKey) {
    // Changes the member itself, so that EntryIn and TearDown look for the altered name as well.
    guid_ += L"*?x";
    ConfigureProduct();
    WriteAddRemoveEntry();
    EXPECT_TRUE(qz::Run().ErrorsOccurred);
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
        for (REGSAM view : kViews) EXPECT_FALSE(EntryIn(root, view));
    EXPECT_TRUE(RecordedKeys().empty());
}

TEST_F(AddRemoveEntryTest, ValuesOfTheEntry) {
    ConfigureProduct();
    qz::Run().MainExecutable = L"C:\\Program Files\\Test App\\App.exe";
    RecordAddRemoveEntry();
    WriteAddRemoveEntry();
    EXPECT_FALSE(qz::Run().ErrorsOccurred);

    RegistryKey key;
    // Stops the test if the entry is missing, as the reads below need an open key.
    ASSERT_TRUE(key.Open(HKEY_LOCAL_MACHINE, kUninstallPath + guid_, KEY_READ | KEY_WOW64_32KEY));
    // Each row fills either text or number. The one left empty is compared too, so a number stored
    // as a string, or the reverse, fails the test.
    struct Case {
        const wchar_t* name;
        std::optional<std::wstring> text;
        std::optional<DWORD> number;
    };
    // The size is in whole KiB: 25197601 / 1024 is 24607 with 33 bytes left over, which are
    // dropped. The version 6.0.0.3.4 is kept whole as text, while its first two numbers give major
    // 6 and minor 0.
    const Case cases[] = {
        {L"DisplayName", L"Test App", {}},
        {L"DisplayVersion", L"6.0.0.3.4", {}},
        {L"DisplayIcon", L"C:\\Program Files\\Test App\\App.exe", {}},
        {L"InstallLocation", L"C:\\Program Files\\Test App", {}},
        {L"EstimatedSize", {}, 24607u},
        {L"InstallDate", L"20311231", {}},
        {L"HelpLink", L"http://example.com/Test Co/help", {}},
        {L"Publisher", L"Test Co", {}},
        // Quoted: Windows would try "C:\Program.exe" for an unquoted path with blanks.
        {L"UninstallString", L"\"C:\\Program Files\\Test App\\Uninstall.exe\"", {}},
        {L"QuietUninstallString", L"\"C:\\Program Files\\Test App\\Uninstall.exe\" /S", {}},
        {L"URLInfoAbout", L"http://example.com/Test App", {}},
        {L"NoModify", {}, 1u},
        {L"NoRepair", {}, 1u},
        {L"NoRemove", {}, 0u},
        {L"VersionMajor", {}, 6u},
        {L"VersionMinor", {}, 0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        EXPECT_EQ(key.ReadString(c.name), c.text);
        EXPECT_EQ(key.ReadDword(c.name), c.number);
    }
    // One line for the whole entry: the letter D, the root's name and the path. The values are not
    // recorded one by one.
    EXPECT_EQ(RecordedKeys(), std::vector<std::wstring>{L"DHKEY_LOCAL_MACHINE\\" + kUninstallPath + guid_});
}

TEST_F(AddRemoveEntryTest, OptionalAndUnusualValues) {
    struct Case {
        const char* name;
        std::wstring keys;
        std::optional<DWORD> estimatedSize, versionMajor, versionMinor;
    };
    // Sizes round down to KiB: 1023 bytes give 0, and 5000000000 / 1024 = 4882812.5 gives 4882812,
    // which fits a DWORD although the byte count does not fit 32 bits. An empty size counts as 0.
    // A version without a second number has minor 0, and the v in v3 is skipped.
    const Case cases[] = {
        {"no size, one number", L"TotalSize=\nAppVersion=12\n", 0u, 12u, 0u},
        {"below one KiB", L"TotalSize=1023\nAppVersion=2.10\n", 0u, 2u, 10u},
        {"beyond 2 GiB", L"TotalSize=5000000000\nAppVersion=v3\n", 4882812u, 3u, 0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first occurrence of a key wins, so the case's keys go before the product's.
        Configure(L"[Setup]\n" + c.keys + L"AppName=Test App\nGUID=" + guid_ + L"\n");
        // Without a main executable there is no icon to name, so DisplayIcon must be absent, not
        // empty.
        qz::Run().MainExecutable.clear();
        WriteAddRemoveEntry();
        RegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_LOCAL_MACHINE, kUninstallPath + guid_, KEY_READ | KEY_WOW64_32KEY));
        EXPECT_FALSE(key.ValueExists(L"DisplayIcon"));
        EXPECT_EQ(key.ReadDword(L"EstimatedSize"), c.estimatedSize);
        EXPECT_EQ(key.ReadDword(L"VersionMajor"), c.versionMajor);
        EXPECT_EQ(key.ReadDword(L"VersionMinor"), c.versionMinor);
        // Windows keeps a deleted key until its last handle is closed, so the handle goes first;
        // the next case then starts with a new key and no values left over.
        key.Close();
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, (kUninstallPath + guid_).c_str(), KEY_WOW64_32KEY, 0);
    }
}

TEST_F(AddRemoveEntryTest, RootAndViewFollowTheRun) {
    struct Case {
        const char* name;
        bool setup64Bit, perUser;
        HKEY root;
        REGSAM view;
        std::wstring recorded;
    };
    // The per-user path is spelled Software, not SOFTWARE. The registry ignores case, but the
    // comparison of the recorded text does not.
    const std::wstring userPath = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + guid_;
    const Case cases[] = {
        {"32-bit", false, false, HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, L"DHKEY_LOCAL_MACHINE\\" + kUninstallPath + guid_},
        {"64-bit", true, false, HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, L"DHKEY_LOCAL_MACHINE\\" + kUninstallPath + guid_},
        {"per user", false, true, HKEY_CURRENT_USER, KEY_WOW64_32KEY, L"DHKEY_CURRENT_USER\\" + userPath},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each case, so that the list compared below holds this case's line
        // alone.
        qz::Run().InstallRecord = InstallRecordDocument{};
        qz::Run().Setup64Bit = c.setup64Bit;
        qz::Run().PerUserInstall = c.perUser;
        ConfigureProduct();
        RecordAddRemoveEntry();
        WriteAddRemoveEntry();
        EXPECT_TRUE(EntryIn(c.root, c.view));
        // The other view is checked for the machine root only. HKEY_CURRENT_USER\Software is
        // shared by both views here, so a per-user entry would show up in either one.
        if (c.root == HKEY_LOCAL_MACHINE) {
            EXPECT_FALSE(EntryIn(c.root, c.view == KEY_WOW64_32KEY ? KEY_WOW64_64KEY : KEY_WOW64_32KEY));
            EXPECT_FALSE(EntryIn(HKEY_CURRENT_USER, c.view));
        } else {
            EXPECT_FALSE(EntryIn(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY));
            EXPECT_FALSE(EntryIn(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY));
        }
        EXPECT_EQ(RecordedKeys(), std::vector<std::wstring>{c.recorded});
        // Clears the entry now rather than in TearDown: the 64-bit case expects nothing in the
        // 32-bit view, where the case before it has just written.
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
            for (REGSAM view : kViews) RegDeleteKeyExW(root, (kUninstallPath + guid_).c_str(), view, 0);
    }
}

TEST_F(AddRemoveEntryTest, FailureIsLoggedAndNothingIsRecorded) {
    struct Case {
        const char* name;
        std::wstring guid;
    };
    // An empty GUID would leave the path of the Uninstall key itself, and 302 characters exceed
    // the 255 that Windows allows for a key name.
    const Case cases[] = {
        {"no GUID", L""},
        {"key name too long", L"{" + std::wstring(300, L'x') + L"}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Log and flag start afresh, so that the second case cannot pass on the first one's
        // failure.
        qz::Run().Log = SetupLog();
        qz::Run().ErrorsOccurred = false;
        Configure(L"[Setup]\nAppName=Test App\nGUID=" + c.guid + L"\n");
        WriteAddRemoveEntry();
        EXPECT_TRUE(qz::Run().ErrorsOccurred);
        EXPECT_EQ(qz::Run().Log.Lines(), std::vector<std::wstring>{L"Error creating registry key: HKEY_LOCAL_MACHINE\\" +
                                                               kUninstallPath + c.guid});
        EXPECT_TRUE(RecordedKeys().empty());
        RegistryKey uninstall;
        // With no GUID the values could have landed in the shared Uninstall key, so that key is
        // checked for a stray DisplayName.
        ASSERT_TRUE(uninstall.Open(HKEY_LOCAL_MACHINE, kUninstallPath, KEY_READ | KEY_WOW64_32KEY));
        EXPECT_FALSE(uninstall.ValueExists(L"DisplayName"));
    }
}

}  // namespace
}  // namespace qz
