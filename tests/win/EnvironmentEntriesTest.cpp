#include "install/EnvironmentEntries.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "core/text/TextCodec.h"
#include "platform/RegistryKey.h"
#include "run/RunState.h"
#include "tests/fixtures/ScopedRegistryValue.h"
#include "tests/fixtures/StandInRunTest.h"
#include "undo/RestoreEnvironment.h"

namespace qz {
namespace {

using fixtures::ScopedRegistryValues;
using Strings = std::vector<std::wstring>;

const wchar_t kMachineKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
const wchar_t kUserKey[] = L"Environment";

// A value as the registry holds it: text and type, nullopt when missing.
struct Stored {
    std::wstring text;
    DWORD type = REG_SZ;
    bool operator==(const Stored&) const = default;
};
void PrintTo(const Stored& value, std::ostream* out) {
    *out << EncodeUtf8(value.text.size() > 80 ? value.text.substr(0, 80) + L"..." : value.text)
         << " (type " << value.type << ", " << value.text.size() << " characters)";
}

std::optional<Stored> Read(HKEY root, const wchar_t* key, const std::wstring& name) {
    RegistryKey environment;
    if (!environment.Open(root, key, KEY_READ | KEY_WOW64_32KEY)) return std::nullopt;
    const std::optional<RegistryValue> value = environment.ReadValue(name);
    if (!value) return std::nullopt;
    const std::optional<std::wstring> text = StringText(*value);
    return Stored{text.value_or(L"<not text>"), value->type};
}

// An administrator's installation with an uninstall record. The variables are scratch values
// of the machine's environment, put back (removed) after each test.
class EnvironmentEntriesTest : public testing_support::StandInRunTest<> {
protected:
    void SetUp() override {
        StandInRunTest::SetUp();
        qz::Run().UninstallEnabled = true;
        qz::Run().IsAdmin = true;
        fields.installDir = L"C:\\Program Files\\Qz App";
    }
    // Sets (or removes) a scratch variable of the machine for the test.
    void Given(const std::wstring& name, const std::optional<Stored>& value, HKEY root = HKEY_LOCAL_MACHINE) {
        const wchar_t* key = root == HKEY_LOCAL_MACHINE ? kMachineKey : kUserKey;
        const std::optional<std::wstring> text = value ? std::optional(value->text) : std::nullopt;
        ASSERT_TRUE(scratch.Set(root, key, KEY_WOW64_32KEY, name, text, value ? value->type : REG_SZ) || !value);
    }
    static Strings Record() { return RecordValues(L"Environment"); }

    ScopedRegistryValues scratch;
};

TEST_F(EnvironmentEntriesTest, OperationsChangeTheValueAndRecordWhatTheUninstallerUndoes) {
    // A search path as long as real ones get, expandable: it must come back whole and expandable.
    std::wstring longPath = L"%SystemRoot%\\system32";
    while (longPath.size() < 8192) longPath += L";C:\\Tools\\Folder " + std::to_wstring(longPath.size());
    struct Case {
        const wchar_t* entry;
        std::optional<Stored> before, after;
        Strings recorded;
    } cases[] = {
        {L"QzEnvPath*?<InstallDir>\\bin*?APPEND*?Yes", Stored{longPath, REG_EXPAND_SZ},
         Stored{longPath + L";C:\\Program Files\\Qz App\\bin", REG_EXPAND_SZ},
         {L"UQzEnvPath*?C:\\Program Files\\Qz App\\bin"}},
        {L"QzEnvPath*?C:\\First*?prepend*?yes", Stored{L"C:\\Tools"}, Stored{L"C:\\First;C:\\Tools"},
         {L"UQzEnvPath*?C:\\First"}},
        // Appending the same text again gives it twice.
        {L"QzEnvPath*?C:\\Tools*?Append*?Yes", Stored{L"C:\\Tools"}, Stored{L"C:\\Tools;C:\\Tools"},
         {L"UQzEnvPath*?C:\\Tools"}},
        // Created by adding: the uninstaller takes out the text, and others' texts stay.
        {L"QzEnvNew*?<InstallDir>*?APPEND*?Yes", std::nullopt, Stored{L"C:\\Program Files\\Qz App"},
         {L"AQzEnvNew*?C:\\Program Files\\Qz App"}},
        {L"QzEnvNew*?C:\\New*?PREPEND*?Yes", std::nullopt, Stored{L"C:\\New"}, {L"AQzEnvNew*?C:\\New"}},
        {L"QzEnvNew*?C:\\New*?OVERWRITE*?Yes", std::nullopt, Stored{L"C:\\New"}, {L"DQzEnvNew"}},
        {L"QzEnvHome*?C:\\New*?OVERWRITE*?Yes", Stored{L"%USERPROFILE%\\old", REG_EXPAND_SZ},
         Stored{L"C:\\New", REG_EXPAND_SZ}, {L"WQzEnvHome*?%USERPROFILE%\\old"}},
        {L"QzEnvHome*?C:\\New*?OVERWRITE*?No", Stored{L"C:\\Old"}, Stored{L"C:\\New"}, {}},
        {L"QzEnvGone*?*?REMOVE*?Yes", Stored{L"C:\\Old"}, std::nullopt, {}},
        {L"QzEnvGone*?*?REMOVE*?Yes", std::nullopt, std::nullopt, {}},
        {L"QzEnvSame*?C:\\New*?REPLACE*?Yes", Stored{L"C:\\Old"}, Stored{L"C:\\Old"}, {}},
        // An empty uninstall flag is lost in splitting: three fields, passed over.
        {L"QzEnvSame*?C:\\New*?OVERWRITE*?", Stored{L"C:\\Old"}, Stored{L"C:\\Old"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.entry));
        const std::wstring name(c.entry, std::wstring_view(c.entry).find(L"*?"));
        Given(name, c.before);
        qz::Run().InstallRecord = InstallRecordDocument();
        SetEnvironmentEntry(c.entry);
        EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kMachineKey, name), c.after);
        EXPECT_EQ(Record(), c.recorded);
    }
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(qz::Run().Log.Lines().empty());
    EXPECT_FALSE(qz::Run().ErrorsOccurred);
}

// A variable the installation created by appending may hold other products' texts by the time
// it is uninstalled: only its own text goes, and the variable with it when nothing else is left.
// A text added to a variable that was there before goes, and the variable stays. Each undone
// twice, as an uninstallation run again finds it.
TEST_F(EnvironmentEntriesTest, TheUninstallerTakesOutOnlyItsOwnText) {
    struct Case {
        const char* name;
        const wchar_t* entry;
        std::optional<Stored> before;
        std::wstring othersAdd;  // how the value reads once another product has added its text
        std::optional<Stored> restored;
    } cases[] = {
        {"created, others appended", L"QzEnvShared*?C:\\A*?Append*?Yes", std::nullopt, L"C:\\A;C:\\B",
         Stored{L"C:\\B"}},
        {"created, others prepended", L"QzEnvShared*?C:\\A*?Append*?Yes", std::nullopt, L"C:\\B;C:\\A",
         Stored{L"C:\\B"}},
        {"created by prepending, alone", L"QzEnvShared*?C:\\A*?Prepend*?Yes", std::nullopt, L"C:\\A", std::nullopt},
        {"created, changed by the user", L"QzEnvShared*?C:\\A*?Append*?Yes", std::nullopt, L"C:\\Mine",
         Stored{L"C:\\Mine"}},
        {"added to one that was there", L"QzEnvShared*?C:\\A*?Append*?Yes", Stored{L"C:\\Old"}, L"C:\\Old;C:\\A;C:\\B",
         Stored{L"C:\\Old;C:\\B"}},
        // What was there with it went with its own uninstaller: the variable stays, empty.
        {"added, alone since", L"QzEnvShared*?C:\\A*?Append*?Yes", Stored{L"C:\\Old"}, L"C:\\A", Stored{L""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Given(L"QzEnvShared", c.before);
        qz::Run().InstallRecord = InstallRecordDocument();
        SetEnvironmentEntry(c.entry);
        Given(L"QzEnvShared", Stored{c.othersAdd});
        for (int run = 0; run < 2; ++run) {
            RestoreEnvironment(qz::Run(), qz::Run().InstallRecord.Document);
            EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kMachineKey, L"QzEnvShared"), c.restored) << "run " << run;
        }
    }
    EXPECT_FALSE(qz::Run().ErrorsOccurred);
}

// The machine's environment for an administrator, even installing for the user alone; the
// user's otherwise.
TEST_F(EnvironmentEntriesTest, AdministratorRightsAloneChooseTheKey) {
    struct Case {
        bool admin, perUser;
        HKEY changed, untouched;
    } cases[] = {
        {true, true, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER},
        {false, false, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.admin ? "administrator" : "user");
        Given(L"QzEnvWhere", std::nullopt, HKEY_LOCAL_MACHINE);
        Given(L"QzEnvWhere", std::nullopt, HKEY_CURRENT_USER);
        qz::Run().IsAdmin = c.admin;
        qz::Run().PerUserInstall = c.perUser;
        SetEnvironmentEntry(L"QzEnvWhere*?C:\\Here*?OVERWRITE*?Yes");
        auto keyOf = [](HKEY root) { return root == HKEY_LOCAL_MACHINE ? kMachineKey : kUserKey; };
        EXPECT_EQ(Read(c.changed, keyOf(c.changed), L"QzEnvWhere"), Stored{L"C:\\Here"});
        EXPECT_EQ(Read(c.untouched, keyOf(c.untouched), L"QzEnvWhere"), std::nullopt);
    }
}

TEST_F(EnvironmentEntriesTest, AValueThatIsNoTextIsReportedAndKept) {
    const RegistryValue number{REG_DWORD, {7, 0, 0, 0}};
    ASSERT_TRUE(scratch.Set(HKEY_LOCAL_MACHINE, kMachineKey, KEY_WOW64_32KEY, L"QzEnvNumber", number));
    SetEnvironmentEntry(L"QzEnvNumber*?C:\\More*?APPEND*?Yes");
    qz::Run().SilentMode = true;
    SetEnvironmentEntry(L"QzEnvNumber*?C:\\More*?OVERWRITE*?Yes");

    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kMachineKey, L"QzEnvNumber"), (Stored{L"<not text>", REG_DWORD}));
    EXPECT_EQ(qz::Run().Log.Lines(), Strings(2, L"Error setting environment variable: QzEnvNumber"));
    ASSERT_EQ(prompts.messages.size(), 1u);  // none in the silent run
    EXPECT_EQ(prompts.messages[0].text, L"Error setting environment variable: QzEnvNumber");
    EXPECT_EQ(prompts.messages[0].caption, L"Setup");
    EXPECT_TRUE(prompts.messages[0].flags & MB_ICONERROR);
    EXPECT_TRUE(qz::Run().ErrorsOccurred);
    EXPECT_TRUE(Record().empty());
}

// A change that the record could not hold (a line break, or "*?", which the uninstaller splits
// at) is not made: recorded, a new variable "QzEnvPath*?x" would make the uninstaller delete the
// user's "QzEnvPath". What is not recorded may hold anything.
TEST_F(EnvironmentEntriesTest, ChangesTheRecordCouldNotHoldAreNotMade) {
    Given(L"QzEnvPath", Stored{L"C:\\Tools"});
    Given(L"QzEnvOdd", Stored{L"first\r\nsecond"});
    Given(L"QzEnvPath*?x", std::nullopt);
    Given(L"QzEnvFree*?x", std::nullopt);
    qz::Run().UserVariables = {L"<Tail>?*?x", L"<Broken>?x\r\n[Files]\r\n0=C:\\Windows\\win.ini"};
    for (const wchar_t* entry : {L"QzEnvPath<Tail>*?C:\\New*?OVERWRITE*?Yes", L"QzEnvPath*?<Broken>*?APPEND*?Yes",
                                 L"QzEnvOdd*?C:\\New*?OVERWRITE*?Yes"}) {
        SCOPED_TRACE(EncodeUtf8(entry));
        prompts.messages.clear();
        SetEnvironmentEntry(entry);
        EXPECT_EQ(prompts.messages.size(), 1u);
    }
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kMachineKey, L"QzEnvPath"), Stored{L"C:\\Tools"});
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kMachineKey, L"QzEnvPath*?x"), std::nullopt);
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kMachineKey, L"QzEnvOdd"), Stored{L"first\r\nsecond"});
    EXPECT_TRUE(qz::Run().ErrorsOccurred);
    SetEnvironmentEntry(L"QzEnvFree<Tail>*?C:\\Free*?OVERWRITE*?No");
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kMachineKey, L"QzEnvFree*?x"), Stored{L"C:\\Free"});
    EXPECT_TRUE(Record().empty());

    // The record as the uninstaller reads it leaves the user's variable alone.
    RestoreEnvironment(qz::Run(), IniDocument::Parse(DecodeText(qz::Run().InstallRecord.Document.ToBytes(), TextEncoding::Ansi).text));
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, kMachineKey, L"QzEnvPath"), Stored{L"C:\\Tools"});
}

}  // namespace
}  // namespace qz
