/*
 * Exercises RegistryKey against the real registry: values read back by type, opening as opposed to
 * creating, moving, the separation of the two views, and deletes that accept absence. The tests
 * that write there take their path from a TestKey, which creates nothing itself and removes the
 * tree when it goes out of scope. Full-access keys prepare the state, and read-only ones beside
 * them show what the access mask refuses.
 */
#include "platform/RegistryKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace qz {
namespace {

// A key of its own for each test, under `root` in `view`, removed with everything below it.
class TestKey {
public:
    // Only composes the path, with the process id as its last level; the key comes into being when
    // the test calls Create on Path().
    TestKey(HKEY root, REGSAM view)
        : root_(root), view_(view),
          path_(L"Software\\QzSetupTests\\" + std::to_wstring(GetCurrentProcessId())) {}
    // Deletes the whole "QzSetupTests" tree, not just this process's level, and only in the view
    // given. A test that writes in both views of HKLM therefore needs two instances. Locals
    // declared after the TestKey are destroyed before this runs. The result is ignored because the
    // test may have created nothing.
    ~TestKey() {
        RegistryKey parent;
        if (parent.Open(root_, L"Software", KEY_ALL_ACCESS | view_))
            RegDeleteTreeW(parent.Handle(), L"QzSetupTests");
    }
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;
    const std::wstring& Path() const { return path_; }

private:
    HKEY root_;
    REGSAM view_;
    std::wstring path_;
};

TEST(RegistryKeyTest, ValuesReadBackByType) {
    TestKey testKey(HKEY_CURRENT_USER, KEY_WOW64_64KEY);
    RegistryKey key;
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, testKey.Path(), KEY_ALL_ACCESS | KEY_WOW64_64KEY));
    ASSERT_TRUE(key.WriteString(L"Text", L"Grüße"));
    ASSERT_TRUE(key.WriteString(L"Expandable", L"%TEMP%\\x", REG_EXPAND_SZ));
    ASSERT_TRUE(key.WriteString(L"", L"default"));
    // The largest DWORD shows that no number is reserved to mean "no value": absence is told by
    // the empty optional alone.
    ASSERT_TRUE(key.WriteDword(L"Number", 0xFFFFFFFFu));
    ASSERT_TRUE(key.WriteBinary(L"Bytes", {0x0A, 0xFF, 0x10}));
    // Written without its terminator, as some programs do.
    const wchar_t raw[] = L"abc";
    // The raw API is used to choose the byte count: 3 * sizeof(wchar_t) is 6 bytes, which leaves
    // the terminating null out. ReadString must still return exactly the three characters.
    ASSERT_EQ(RegSetValueExW(key.Handle(), L"Unterminated", 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(raw), 3 * sizeof(wchar_t)),
              ERROR_SUCCESS);

    // An empty optional means that the typed read must refuse the value's type: "Number" is no
    // string, and "Bytes" is neither string nor number. The case with the empty name is the key's
    // default value.
    struct Case {
        std::wstring name;
        std::optional<std::wstring> text;
        std::optional<DWORD> number;
        DWORD type;
    } cases[] = {
        {L"Text", L"Grüße", std::nullopt, REG_SZ},
        {L"Expandable", L"%TEMP%\\x", std::nullopt, REG_EXPAND_SZ},
        {L"", L"default", std::nullopt, REG_SZ},
        {L"Unterminated", L"abc", std::nullopt, REG_SZ},
        {L"Number", std::nullopt, 0xFFFFFFFFu, REG_DWORD},
        {L"Bytes", std::nullopt, std::nullopt, REG_BINARY},
    };
    RegistryKey reader;
    ASSERT_TRUE(reader.Open(HKEY_CURRENT_USER, testKey.Path(), RegistryReadAccess(true)));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        EXPECT_TRUE(reader.ValueExists(c.name));
        EXPECT_EQ(reader.ReadString(c.name), c.text);
        EXPECT_EQ(reader.ReadDword(c.name), c.number);
        auto value = reader.ReadValue(c.name);
        ASSERT_TRUE(value);
        EXPECT_EQ(value->type, c.type);
    }
    EXPECT_EQ(reader.ReadValue(L"Bytes")->data, (std::vector<uint8_t>{0x0A, 0xFF, 0x10}));

    EXPECT_FALSE(reader.ValueExists(L"Missing"));
    EXPECT_FALSE(reader.ReadString(L"Missing"));
    // The same delete succeeds below through `key`, so it is the access of `reader` that refuses
    // it, not the value.
    EXPECT_FALSE(reader.DeleteValue(L"Text"));  // read-only access
    EXPECT_TRUE(key.DeleteValue(L"Text"));
    EXPECT_FALSE(reader.ValueExists(L"Text"));
    // Plain DeleteValue reports an absent value as a failure; DeleteValueIfPresent, tested further
    // down, does not.
    EXPECT_FALSE(key.DeleteValue(L"Text"));
}

TEST(RegistryKeyTest, OpensOnlyExistingKeysAndListsSubkeys) {
    TestKey testKey(HKEY_CURRENT_USER, KEY_WOW64_64KEY);
    const REGSAM all = KEY_ALL_ACCESS | KEY_WOW64_64KEY;
    RegistryKey key;
    // Must come before the first Create: Open may not bring the key into being, and the reason for
    // its failure stays readable on the closed object.
    EXPECT_FALSE(key.Open(HKEY_CURRENT_USER, testKey.Path(), all));
    EXPECT_EQ(key.LastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(key.IsOpen());
    // Create makes the missing levels on the way, so this yields the test key, B and Deeper. The
    // second call reuses the same object, which then stands for A.
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, testKey.Path() + L"\\B\\Deeper", all));
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, testKey.Path() + L"\\A", all));
    // No view flag is needed here, since both views share HKCU's Software key.
    EXPECT_TRUE(RegistryKey::Exists(HKEY_CURRENT_USER, testKey.Path() + L"\\B", KEY_READ));

    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, testKey.Path(), KEY_READ));
    // Only direct children are listed, so "Deeper" must not appear. Sorting keeps the comparison
    // independent of the order in which the registry enumerates them.
    auto names = key.SubKeyNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"A", L"B"}));

    // The handle goes to `moved`; the emptied object must remain usable and answer like a closed
    // key, with no names and no value.
    RegistryKey moved = std::move(key);
    EXPECT_FALSE(key.IsOpen());
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_TRUE(key.SubKeyNames().empty());
    EXPECT_FALSE(key.ReadString(L""));
}

// The 32-bit engine and its 64-bit twin must see the same keys: the view is always named. Read
// access, of either setup, only reads.
TEST(RegistryKeyTest, ThirtyTwoAndSixtyFourBitViewsAreSeparate) {
    // Both objects hold the same path text, since it depends on the process id alone. Only the
    // view flags tell the keys apart, and each object clears its own view.
    TestKey key32(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY);
    TestKey key64(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY);
    RegistryKey key;
    ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, key32.Path(), KEY_ALL_ACCESS | KEY_WOW64_32KEY));
    ASSERT_TRUE(key.WriteString(L"View", L"32"));

    EXPECT_TRUE(RegistryKey::Exists(HKEY_LOCAL_MACHINE, key32.Path(), RegistryReadAccess(false)));
    // Has to stand before the second Create: so far the key exists in the 32-bit view only.
    EXPECT_FALSE(RegistryKey::Exists(HKEY_LOCAL_MACHINE, key64.Path(), RegistryReadAccess(true)));

    ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, key64.Path(), KEY_ALL_ACCESS | KEY_WOW64_64KEY));
    ASSERT_TRUE(key.WriteString(L"View", L"64"));
    RegistryKey reader;
    ASSERT_TRUE(reader.Open(HKEY_LOCAL_MACHINE, key32.Path(), RegistryReadAccess(false)));
    EXPECT_EQ(reader.ReadString(L"View"), L"32");
    EXPECT_FALSE(reader.WriteString(L"View", L"written"));
    ASSERT_TRUE(reader.Open(HKEY_LOCAL_MACHINE, key64.Path(), RegistryReadAccess(true)));
    EXPECT_EQ(reader.ReadString(L"View"), L"64");
    EXPECT_FALSE(reader.WriteString(L"View", L"written"));
    // Read again after the refused write, to show that the stored text was left as it was.
    EXPECT_EQ(reader.ReadString(L"View"), L"64");
}

// What is absent already is no failure for the "if present" deletes, and only a key that is
// really absent is missing; a key that is not open fails. The view flags alone choose the view.
TEST(RegistryKeyTest, DeletesOfWhatIsAbsentSucceedAndOnlyAbsentKeysAreMissing) {
    // HKLM's software keys, unlike HKCU's, differ by view.
    TestKey testKey(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY);
    TestKey otherView(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY);
    const REGSAM all32 = KEY_ALL_ACCESS | KEY_WOW64_32KEY;
    RegistryKey key;
    ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, testKey.Path() + L"\\Tree\\Deeper", all32));
    // The object is moved from Tree\Deeper back to the test key, because the deletes below name
    // "Value" and "Tree" relative to it.
    ASSERT_TRUE(key.Open(HKEY_LOCAL_MACHINE, testKey.Path(), all32));
    ASSERT_TRUE(key.WriteString(L"Value", L"x"));

    // The view flag alone, without any access rights, must give the same answer as full access in
    // the next check.
    EXPECT_FALSE(RegistryKey::KeyMissing(HKEY_LOCAL_MACHINE, testKey.Path() + L"\\Tree", KEY_WOW64_32KEY));
    EXPECT_FALSE(RegistryKey::KeyMissing(HKEY_LOCAL_MACHINE, testKey.Path() + L"\\Tree", all32));
    EXPECT_TRUE(RegistryKey::KeyMissing(HKEY_LOCAL_MACHINE, testKey.Path() + L"\\Tree", KEY_WOW64_64KEY));
    EXPECT_TRUE(RegistryKey::KeyMissing(HKEY_LOCAL_MACHINE, testKey.Path() + L"\\None\\Tree", KEY_WOW64_32KEY));
    // A name no key can have: the open fails otherwise than with "not found", which is no absence.
    EXPECT_FALSE(RegistryKey::KeyMissing(HKEY_LOCAL_MACHINE, testKey.Path() + L"\\Tree\\" + std::wstring(300, L'x'),
                                         KEY_WOW64_32KEY));

    // The first pass deletes what is there; the second finds nothing and must succeed as well.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_TRUE(key.DeleteValueIfPresent(L"Value"));
        EXPECT_TRUE(key.DeleteTreeIfPresent(L"Tree", KEY_WOW64_32KEY));
    }
    EXPECT_FALSE(key.ValueExists(L"Value"));
    EXPECT_TRUE(RegistryKey::KeyMissing(HKEY_LOCAL_MACHINE, testKey.Path() + L"\\Tree", KEY_WOW64_32KEY));

    RegistryKey reader;
    ASSERT_TRUE(reader.Open(HKEY_LOCAL_MACHINE, testKey.Path(), KEY_READ | KEY_WOW64_32KEY));
    ASSERT_TRUE(key.WriteString(L"Kept", L"x"));
    EXPECT_FALSE(reader.DeleteValueIfPresent(L"Kept"));  // read-only access
    EXPECT_TRUE(reader.ValueExists(L"Kept"));
    RegistryKey closed;
    // A key that was never opened cannot tell whether the value is absent, so it must not report
    // success.
    EXPECT_FALSE(closed.DeleteValueIfPresent(L"Kept"));
    EXPECT_FALSE(closed.DeleteTreeIfPresent(L"Tree", KEY_WOW64_32KEY));
}

TEST(RegistryKeyTest, TheSetupsOwnViewIsNamedForBothEngines) {
    // The macros are plain integer constants while REGSAM is unsigned; the cast gives both sides
    // of the comparison one type.
    EXPECT_EQ(RegistrySetupView(false), static_cast<REGSAM>(KEY_WOW64_32KEY));
    EXPECT_EQ(RegistrySetupView(true), static_cast<REGSAM>(KEY_WOW64_64KEY));
}

}  // namespace
}  // namespace qz
