// [Registry] entries written into Wine's registry, in both views, with their records.
#include "install/RegistryEntries.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/ini/IniDocument.h"
#include "core/text/TextCodec.h"
#include "platform/RegistryKey.h"
#include "run/RunState.h"
#include "tests/fixtures/StandInRunTest.h"
#include "undo/RemoveRegistryEntries.h"

namespace qz {
namespace {

using Strings = std::vector<std::wstring>;
using Bytes = std::vector<uint8_t>;
constexpr REGSAM kViews[] = {KEY_WOW64_32KEY, KEY_WOW64_64KEY};

// An installation with an uninstall record. Every entry writes under a scratch key of this process,
// "Software\QzRegTest<pid>", in HKCU, HKLM or HKCU's classes; all are removed in both views.
class RegistryEntriesTest : public testing_support::StandInRunTest<> {
protected:
    void SetUp() override {
        StandInRunTest::SetUp();
        RunState& run = qz::Run();
        run.UninstallEnabled = true;
        run.LanguageStrings = IniDocument::Parse(
            L"[Messages]\n17=Error creating registry key:<#>%s<#><#>Access is denied.\n"
            L"18=Error creating registry value:<#>%s<#><#>Access is denied.\n");
        RemoveScratchKeys();
    }
    void TearDown() override {
        RemoveScratchKeys();
        StandInRunTest::TearDown();
    }
    void RemoveScratchKeys() {
        for (REGSAM view : kViews) {
            for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
                RegistryKey parent;
                if (parent.Open(root, L"Software", KEY_ALL_ACCESS | view)) (void)parent.DeleteTree(scratch, view);  // cleanup
            }
            RegistryKey classes;
            if (classes.Open(HKEY_CURRENT_USER, L"Software\\Classes", KEY_ALL_ACCESS | view))
                (void)classes.DeleteTree(scratch, view);  // cleanup
        }
    }
    // The scratch key as an entry's key field, with `root` in front.
    std::wstring Key(const std::wstring& root, const std::wstring& below = L"") const {
        return root + L"\\Software\\" + scratch + (below.empty() ? L"" : L"\\" + below);
    }
    std::wstring Path(const std::wstring& below = L"") const {
        return L"Software\\" + scratch + (below.empty() ? L"" : L"\\" + below);
    }
    static std::optional<RegistryValue> Value(HKEY root, const std::wstring& path, const std::wstring& name,
                                              REGSAM view = KEY_WOW64_32KEY) {
        RegistryKey key;
        if (!key.Open(root, path, KEY_READ | view)) return std::nullopt;
        return key.ReadValue(name);
    }
    static std::optional<std::wstring> Text(HKEY root, const std::wstring& path, const std::wstring& name,
                                            REGSAM view = KEY_WOW64_32KEY) {
        RegistryKey key;
        if (!key.Open(root, path, KEY_READ | view)) return std::nullopt;
        return key.ReadString(name);
    }
    void CreateScratchKey(HKEY root = HKEY_CURRENT_USER, REGSAM view = KEY_WOW64_32KEY) const {
        RegistryKey key;
        ASSERT_TRUE(key.Create(root, Path(), KEY_ALL_ACCESS | view));
    }

    const std::wstring scratch = L"QzRegTest" + std::to_wstring(GetCurrentProcessId());
    const std::wstring hkcu = L"HKEY_CURRENT_USER\\";
};

TEST_F(RegistryEntriesTest, TheFourTypesAndTheirConversions) {
    CreateScratchKey();
    const auto bytesOf = [](const std::wstring& text) {
        const auto* p = reinterpret_cast<const uint8_t*>(text.c_str());
        return Bytes(p, p + (text.size() + 1) * sizeof(wchar_t));
    };
    struct Case {
        const wchar_t* name;
        const wchar_t* type;
        std::wstring data;
        std::optional<RegistryValue> stored;  // nullopt: nothing written
        bool reported = false;                // message 18
    } cases[] = {
        {L"Text", L"REG_SZ", L"<InstallDir>\\App", RegistryValue{REG_SZ, bytesOf(L"C:\\Qz App\\App")}},
        {L"Expand", L"reg_expand_sz", L"%SystemRoot%\\x", RegistryValue{REG_EXPAND_SZ, bytesOf(L"%SystemRoot%\\x")}},
        {L"Hex", L"REG_DWORD", L"$FF", RegistryValue{REG_DWORD, {0xFF, 0, 0, 0}}},
        {L"Minus", L"REG_DWORD", L"-1", RegistryValue{REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}}},
        {L"NoNumber", L"REG_DWORD", L"12a", std::nullopt, true},
        {L"Commas", L"REG_BINARY", L"0A,FF,10", RegistryValue{REG_BINARY, {0x0A, 0xFF, 0x10}}},
        {L"Lone", L"REG_BINARY", L"0A FF 1", RegistryValue{REG_BINARY, {0x0A, 0xFF}}},
        {L"NoHex", L"REG_BINARY", L"GG", std::nullopt, true},
        {L"Empty", L"REG_BINARY", L"", RegistryValue{REG_BINARY, {}}},
        {L"TooLong", L"REG_BINARY", std::wstring(3 * 4097, L'1'), std::nullopt, true},
        {L"Multi", L"REG_MULTI_SZ", L"a", std::nullopt},  // not written, not reported, only logged
    };
    fields.installDir = L"C:\\Qz App";
    Strings recorded, logged;
    size_t messages = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        WriteRegistryEntry(Key(L"HKCU") + L"*?" + c.name + L"*?" + c.type + L"*?" + c.data + L"*?Yes*?Yes*?Default");
        const std::optional<RegistryValue> value = Value(HKEY_CURRENT_USER, Path(), c.name);
        ASSERT_EQ(value.has_value(), c.stored.has_value());
        if (value) {
            EXPECT_EQ(value->type, c.stored->type);
            EXPECT_EQ(value->data, c.stored->data);
            recorded.push_back(L"D" + hkcu + Path() + L"*?" + c.name);
        }
        if (c.reported) {
            ++messages;
            ASSERT_EQ(prompts.messages.size(), messages);
            EXPECT_EQ(prompts.messages.back().text, L"Error creating registry value:\r\n" + hkcu + Path() + L": " +
                                                        c.name + L"\r\n\r\nAccess is denied.");
            EXPECT_EQ(prompts.messages.back().caption, L"Setup");
            EXPECT_TRUE(prompts.messages.back().flags & MB_ICONERROR);
            logged.push_back(L"Error writing registry value: " + hkcu + Path() + L": " + c.name);
        }
    }
    EXPECT_EQ(prompts.messages.size(), messages);
    EXPECT_TRUE(qz::Run().ErrorsOccurred);
    EXPECT_EQ(RecordValues(L"RegistryValues"), recorded);
    EXPECT_TRUE(RecordValues(L"RegistryKeys").empty());
    logged.push_back(L"Registry value not written, unknown type REG_MULTI_SZ: " + hkcu + Path() + L": Multi");
    EXPECT_EQ(qz::Run().Log.Lines(), logged);
}

// Each view field writes into its view only, and names it in the record by its first letter.
TEST_F(RegistryEntriesTest, ViewsAreNamedExplicitly) {
    struct Case {
        const wchar_t* view;
        bool setup64Bit;
        REGSAM written;
        const wchar_t* letter;
    } cases[] = {
        {L"32-BIT", false, KEY_WOW64_32KEY, L"3"}, {L"64-bit", false, KEY_WOW64_64KEY, L"6"},
        {L"Default", false, KEY_WOW64_32KEY, L"D"}, {L"DEFAULT", true, KEY_WOW64_64KEY, L"D"},
        {L"32-BIT", true, KEY_WOW64_32KEY, L"3"},
        // Any other view is the 32-bit view, in which the uninstaller must look for it too.
        {L"Wow", true, KEY_WOW64_32KEY, L"3"},     {L"64 bit", false, KEY_WOW64_32KEY, L"3"},
        {L"64 bit", true, KEY_WOW64_32KEY, L"3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.view)) + (c.setup64Bit ? " 64-bit setup" : ""));
        RemoveScratchKeys();
        qz::Run().InstallRecord = {};
        qz::Run().Setup64Bit = c.setup64Bit;
        WriteRegistryEntry(Key(L"HKLM") + L"*?Name*?REG_SZ*?here*?Yes*?Yes*?" + c.view);
        const REGSAM other = c.written == KEY_WOW64_32KEY ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
        EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, Path(), L"Name", c.written), L"here");
        EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, Path(), L"Name", other), std::nullopt);
        EXPECT_EQ(RecordValues(L"RegistryKeys"), Strings{c.letter + std::wstring(L"HKEY_LOCAL_MACHINE\\") + Path()});
    }
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(RegistryEntriesTest, KeyLevelsAreRecordedOuterFirstAndValuesOfExistingKeysByThemselves) {
    // Only Software exists: two new levels, the value covered by them; the entry's own key goes
    // whole, the one above it only when it is empty then.
    WriteRegistryEntry(Key(L"HKCU", L"App") + L"*?Level*?REG_DWORD*?3*?Yes*?Yes*?Default");
    EXPECT_EQ(RecordValues(L"RegistryKeys"), Strings{L"D" + hkcu + Path(L"App")});
    EXPECT_EQ(RecordValues(L"RegistryParentKeys"), Strings{L"D" + hkcu + Path()});
    EXPECT_TRUE(RecordValues(L"RegistryValues").empty());
    // The key exists now: the value by itself; a lower-case root and a trailing backslash are fine.
    WriteRegistryEntry(L"hkcu\\Software\\" + scratch + L"\\App\\*?Other*?REG_SZ*?x*?Yes*?Yes*?Default");
    EXPECT_EQ(Text(HKEY_CURRENT_USER, Path(L"App"), L"Other"), L"x");
    EXPECT_EQ(RecordValues(L"RegistryValues"), Strings{L"D" + hkcu + Path(L"App") + L"*?Other"});
    EXPECT_EQ(RecordValues(L"RegistryKeys").size(), 1u);
    // The default value of the key: an empty name.
    WriteRegistryEntry(Key(L"HKCU", L"App") + L"*?*?REG_SZ*?default*?Yes*?Yes*?Default");
    EXPECT_EQ(Text(HKEY_CURRENT_USER, Path(L"App"), L""), L"default");
    EXPECT_EQ(RecordValues(L"RegistryValues").back(), L"D" + hkcu + Path(L"App") + L"*?");
    // Uninstall "No": written, nothing recorded, new key or not.
    WriteRegistryEntry(Key(L"HKCU", L"Kept\\Deep") + L"*?Name*?REG_SZ*?x*?Yes*?No*?Default");
    WriteRegistryEntry(Key(L"HKCU", L"App") + L"*?Third*?REG_SZ*?x*?Yes*?no*?Default");
    EXPECT_EQ(Text(HKEY_CURRENT_USER, Path(L"Kept\\Deep"), L"Name"), L"x");
    EXPECT_EQ(Text(HKEY_CURRENT_USER, Path(L"App"), L"Third"), L"x");
    EXPECT_EQ(RecordValues(L"RegistryKeys").size(), 1u);
    EXPECT_EQ(RecordValues(L"RegistryValues").size(), 2u);
    // Without UninstallEnabled nothing is recorded either.
    qz::Run().UninstallEnabled = false;
    WriteRegistryEntry(Key(L"HKCU", L"Off") + L"*?Name*?REG_SZ*?x*?Yes*?Yes*?Default");
    EXPECT_EQ(RecordValues(L"RegistryKeys").size(), 1u);
    EXPECT_EQ(RecordValues(L"RegistryParentKeys").size(), 1u);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_FALSE(qz::Run().ErrorsOccurred);
}

// A company's key that the installation created on the way to its product's key may hold other
// products' keys, or a value of the user's, by the time it is uninstalled: it goes only when it
// is empty then. Undone twice, as an uninstallation run again finds it.
TEST_F(RegistryEntriesTest, AKeyCreatedOnTheWayGoesOnlyWhenItIsEmpty) {
    struct Case {
        const char* name;
        const wchar_t* othersKey;    // a key another product created below the company's
        const wchar_t* othersValue;  // a value someone wrote into the company's key
        bool companyStays;
    } cases[] = {
        {"alone", nullptr, nullptr, false},
        {"another product's key", L"Other", nullptr, true},
        {"a value of the user's", nullptr, L"Mine", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveScratchKeys();
        qz::Run().InstallRecord = InstallRecordDocument();
        WriteRegistryEntry(Key(L"HKCU", L"Company\\Product") + L"*?Level*?REG_DWORD*?3*?Yes*?Yes*?Default");
        ASSERT_EQ(RecordValues(L"RegistryParentKeys"), (Strings{L"D" + hkcu + Path(), L"D" + hkcu + Path(L"Company")}));
        RegistryKey company;
        ASSERT_TRUE(company.Open(HKEY_CURRENT_USER, Path(L"Company"), KEY_ALL_ACCESS | KEY_WOW64_32KEY));
        if (c.othersKey) {
            RegistryKey other;
            ASSERT_TRUE(other.Create(company.Handle(), c.othersKey, KEY_ALL_ACCESS | KEY_WOW64_32KEY));
        }
        if (c.othersValue) {
            ASSERT_TRUE(company.WriteString(c.othersValue, L"the user's"));
        }
        company.Close();

        const IniDocument record =
            IniDocument::Parse(DecodeText(qz::Run().InstallRecord.Document.ToBytes(), TextEncoding::Ansi).text);
        for (int run = 0; run < 2; ++run) {
            RemoveRegistryKeys(qz::Run(), record);
            EXPECT_FALSE(RegistryKey::Exists(HKEY_CURRENT_USER, Path(L"Company\\Product"), KEY_READ | KEY_WOW64_32KEY));
            EXPECT_EQ(RegistryKey::Exists(HKEY_CURRENT_USER, Path(L"Company"), KEY_READ | KEY_WOW64_32KEY), c.companyStays);
            EXPECT_EQ(RegistryKey::Exists(HKEY_CURRENT_USER, Path(), KEY_READ | KEY_WOW64_32KEY), c.companyStays);
        }
        if (c.othersKey) {
            EXPECT_TRUE(RegistryKey::Exists(HKEY_CURRENT_USER, Path(L"Company\\") + c.othersKey, KEY_READ | KEY_WOW64_32KEY));
        }
        if (c.othersValue) {
            EXPECT_EQ(Text(HKEY_CURRENT_USER, Path(L"Company"), c.othersValue), L"the user's");
        }
    }
    EXPECT_FALSE(qz::Run().ErrorsOccurred);
}

// A record written before the keys on the way had a section of their own lists them all under
// "RegistryKeys": they go with their subtrees, as that record means.
TEST_F(RegistryEntriesTest, AnEarlierRecordsKeysGoWhole) {
    RegistryKey other;
    ASSERT_TRUE(other.Create(HKEY_CURRENT_USER, Path(L"Company\\Other"), KEY_ALL_ACCESS | KEY_WOW64_32KEY));
    other.Close();
    RemoveRegistryKeys(qz::Run(), IniDocument::Parse(L"[RegistryKeys]\n0=D" + hkcu + Path(L"Company") + L"\n1=D" + hkcu +
                                          Path(L"Company\\Product") + L"\n"));
    EXPECT_FALSE(RegistryKey::Exists(HKEY_CURRENT_USER, Path(L"Company"), KEY_READ | KEY_WOW64_32KEY));
    EXPECT_FALSE(qz::Run().ErrorsOccurred);
}

TEST_F(RegistryEntriesTest, AnExistingValueIsReplacedOnlyWhenTheEntrySaysSo) {
    CreateScratchKey();
    {
        RegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, Path(), KEY_ALL_ACCESS | KEY_WOW64_32KEY));
        ASSERT_TRUE(key.WriteString(L"Name", L"old"));
    }
    WriteRegistryEntry(Key(L"HKCU") + L"*?Name*?REG_DWORD*?7*?No*?Yes*?Default");
    EXPECT_EQ(Text(HKEY_CURRENT_USER, Path(), L"Name"), L"old");
    EXPECT_TRUE(RecordValues(L"RegistryValues").empty());
    EXPECT_TRUE(prompts.messages.empty());
    WriteRegistryEntry(Key(L"HKCU") + L"*?Name*?REG_SZ*?new*?yes*?Yes*?Default");
    EXPECT_EQ(Text(HKEY_CURRENT_USER, Path(), L"Name"), L"new");
    EXPECT_EQ(RecordValues(L"RegistryValues"), Strings{L"D" + hkcu + Path() + L"*?Name"});
}

TEST_F(RegistryEntriesTest, PerUserInstallationOfANonAdministratorWritesToTheUsersHive) {
    RunState& run = qz::Run();
    run.PerUserInstall = true;
    run.IsAdmin = false;
    {
        // As on every Windows (a fresh Wine prefix lacks it).
        RegistryKey classes;
        ASSERT_TRUE(classes.Create(HKEY_CURRENT_USER, L"Software\\Classes", KEY_ALL_ACCESS | KEY_WOW64_32KEY));
    }
    WriteRegistryEntry(Key(L"HKLM") + L"*?Name*?REG_SZ*?user*?Yes*?Yes*?Default");
    WriteRegistryEntry(L"HKCR\\" + scratch + L"\\shell*?*?REG_SZ*?class*?Yes*?Yes*?Default");
    EXPECT_EQ(Text(HKEY_CURRENT_USER, Path(), L"Name"), L"user");
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, Path(), L"Name"), std::nullopt);
    EXPECT_EQ(Text(HKEY_CURRENT_USER, L"Software\\Classes\\" + scratch + L"\\shell", L""), L"class");
    EXPECT_EQ(RecordValues(L"RegistryKeys"), (Strings{L"D" + hkcu + Path(), L"D" + hkcu + L"Software\\Classes\\" + scratch + L"\\shell"}));
    EXPECT_EQ(RecordValues(L"RegistryParentKeys"), Strings{L"D" + hkcu + L"Software\\Classes\\" + scratch});

    // An administrator's per-user installation keeps the roots.
    RemoveScratchKeys();
    run.IsAdmin = true;
    WriteRegistryEntry(Key(L"HKLM") + L"*?Name*?REG_SZ*?machine*?Yes*?No*?Default");
    EXPECT_EQ(Text(HKEY_LOCAL_MACHINE, Path(), L"Name"), L"machine");
    EXPECT_EQ(Text(HKEY_CURRENT_USER, Path(), L"Name"), std::nullopt);
}

TEST_F(RegistryEntriesTest, EntriesTheEnginePassesOver) {
    const std::wstring ignored[] = {
        L"HKEY_CURRENT_CONFIG\\Software\\" + scratch + L"*?Name*?REG_SZ*?x*?Yes*?Yes*?Default",
        Key(L"HKCU") + L"*?Name*?REG_SZ*?x*?Yes*?Yes*?",  // six fields
        L"HKCU*?Name*?REG_SZ*?x*?Yes*?Yes*?Default",       // no key
        L"<Root>\\Software\\" + scratch + L"*?Name*?REG_SZ*?x*?Yes*?Yes*?Default",
    };
    for (const std::wstring& entry : ignored) WriteRegistryEntry(entry);
    EXPECT_FALSE(RegistryKey::Exists(HKEY_CURRENT_USER, Path(), KEY_READ | KEY_WOW64_32KEY));
    EXPECT_TRUE(qz::Run().InstallRecord.Document.Keys(L"RegistryKeys").empty());
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(qz::Run().Log.Lines().empty());
}

// A key or value name that the record could not hold (a line break, or "*?", which the
// uninstaller splits at) is refused before anything is written: recorded, "Software\App*?x"
// would make the uninstaller delete the user's "Software\App". Data is no record text, and what
// is not recorded may hold anything.
TEST_F(RegistryEntriesTest, NamesTheRecordCouldNotHoldAreRefusedBeforeWriting) {
    CreateScratchKey();
    {
        RegistryKey key;
        ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, Path(), KEY_ALL_ACCESS | KEY_WOW64_32KEY));
        ASSERT_TRUE(key.WriteString(L"Mine", L"the user's"));
    }
    qz::Run().UserVariables = {L"<Tail>?*?x", L"<Broken>?A\r\n[Files]\r\n0=C:\\Windows"};
    struct Case {
        std::wstring entry;
        int message;  // 0: written
    } cases[] = {
        {L"HKCU\\Software\\" + scratch + L"<Tail>*?Name*?REG_SZ*?x*?Yes*?Yes*?Default", 17},
        {Key(L"HKCU", L"<Broken>") + L"*?Name*?REG_SZ*?x*?Yes*?Yes*?Default", 17},
        {Key(L"HKCU") + L"*?<Broken>*?REG_SZ*?x*?Yes*?Yes*?Default", 18},
        {Key(L"HKCU") + L"*?Tail<Tail>*?REG_SZ*?x*?Yes*?Yes*?Default", 18},
        // Written: data with a line break; a name in a key the entry creates (the key is recorded);
        // names that are not recorded.
        {Key(L"HKCU") + L"*?Lines*?REG_SZ*?one<#>two*?Yes*?Yes*?Default", 0},
        {Key(L"HKCU", L"New") + L"*?<Broken>*?REG_SZ*?x*?Yes*?Yes*?Default", 0},
        {Key(L"HKCU", L"<Broken>") + L"*?<Broken>*?REG_SZ*?x*?Yes*?No*?Default", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.entry));
        prompts.messages.clear();
        qz::Run().ErrorsOccurred = false;
        WriteRegistryEntry(c.entry);
        EXPECT_EQ(qz::Run().ErrorsOccurred, c.message != 0);
        ASSERT_EQ(prompts.messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_TRUE(prompts.messages[0].text.starts_with(c.message == 17 ? L"Error creating registry key:"
                                                                              : L"Error creating registry value:"));
        }
    }
    EXPECT_FALSE(RegistryKey::Exists(HKEY_CURRENT_USER, Path() + L"*?x", KEY_READ | KEY_WOW64_32KEY));
    EXPECT_EQ(Value(HKEY_CURRENT_USER, Path(), L"A\r\n[Files]\r\n0=C:\\Windows"), std::nullopt);
    EXPECT_EQ(Text(HKEY_CURRENT_USER, Path(), L"Lines"), L"one\r\ntwo");
    EXPECT_EQ(Text(HKEY_CURRENT_USER, Path(L"New"), L"A\r\n[Files]\r\n0=C:\\Windows"), L"x");
    EXPECT_EQ(RecordValues(L"RegistryValues"), Strings{L"D" + hkcu + Path() + L"*?Lines"});
    EXPECT_EQ(RecordValues(L"RegistryKeys"), Strings{L"D" + hkcu + Path(L"New")});

    // The record as the uninstaller reads it takes back exactly what was recorded.
    const IniDocument record = IniDocument::Parse(DecodeText(qz::Run().InstallRecord.Document.ToBytes(), TextEncoding::Ansi).text);
    EXPECT_EQ(record.Sections(), (Strings{L"RegistryValues", L"RegistryKeys"}));
    RemoveRegistryValues(qz::Run(), record);
    RemoveRegistryKeys(qz::Run(), record);
    EXPECT_EQ(Text(HKEY_CURRENT_USER, Path(), L"Mine"), L"the user's");
    EXPECT_EQ(Text(HKEY_CURRENT_USER, Path(), L"Lines"), std::nullopt);
    EXPECT_FALSE(RegistryKey::Exists(HKEY_CURRENT_USER, Path(L"New"), KEY_READ | KEY_WOW64_32KEY));
}

TEST_F(RegistryEntriesTest, AKeyThatCannotBeCreatedIsReported) {
    // A key name beyond the registry's 255 characters.
    const std::wstring tooLong(300, L'k');
    WriteRegistryEntry(Key(L"HKCU", tooLong) + L"*?Name*?REG_SZ*?x*?Yes*?No*?Default");
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text,
              L"Error creating registry key:\r\n" + hkcu + Path(tooLong) + L"\r\n\r\nAccess is denied.");
    EXPECT_EQ(qz::Run().Log.Lines(), Strings{L"Error creating registry key: " + hkcu + Path(tooLong)});
    EXPECT_TRUE(qz::Run().ErrorsOccurred);
    // Silent: logged, no box.
    qz::Run().SilentMode = true;
    WriteRegistryEntry(Key(L"HKCU", tooLong) + L"*?Name*?REG_SZ*?x*?Yes*?No*?Default");
    EXPECT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(qz::Run().Log.Lines().size(), 2u);
}

}  // namespace
}  // namespace qz
