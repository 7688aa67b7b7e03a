/*
 * Pins down how one registry list line is cut at "*?" into text fields, and how separate parsers
 * then read those fields: the key as a root and subkey, the type word, the yes flag, the view, and
 * the data as a number or as bytes. The last test does the same for file extension entries.
 * Splitting only counts and copies fields, so a line can split well and still fail in a parser.
 * The tests share no state and can run in any order.
 */
#include "core/lists/RegistryEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lists/ExtensionEntry.h"
#include "core/text/TextCodec.h"

namespace qz {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(RegistryEntryTest, SevenFieldsWithTheLastNotEmpty) {
    auto entry = SplitRegistryEntry(L"HKCU\\Software\\Vendor\\App*?Level*?REG_DWORD*?3*?Yes*?no*?Default");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->key, L"HKCU\\Software\\Vendor\\App");
    EXPECT_EQ(entry->valueName, L"Level");
    EXPECT_EQ(entry->type, L"REG_DWORD");
    EXPECT_EQ(entry->data, L"3");
    EXPECT_EQ(entry->overwrite, L"Yes");
    EXPECT_EQ(entry->uninstall, L"no");
    EXPECT_EQ(entry->view, L"Default");
    EXPECT_FALSE(SplitRegistryEntry(L"HKCU\\A*?N*?REG_SZ*?d*?Yes*?Yes*?"));  // empty view: six fields
    // An eighth field is refused as well, rather than dropped or joined to the view.
    EXPECT_FALSE(SplitRegistryEntry(L"HKCU\\A*?N*?REG_SZ*?d*?Yes*?Yes*?Default*?x"));
}

TEST(RegistryEntryTest, KeyFieldRootsAndTrailingBackslash) {
    // A row whose root is nullopt expects the field to be refused, and its subKey is then not
    // looked at.
    struct Case {
        const wchar_t* field;
        std::optional<RegistryRoot> root;
        const wchar_t* subKey;
    } cases[] = {
        {L"hklm\\Software\\A", RegistryRoot::LocalMachine, L"Software\\A"},
        {L"HKEY_CLASSES_ROOT\\.abc\\", RegistryRoot::ClassesRoot, L".abc"},
        {L"HKU\\.DEFAULT\\Software", RegistryRoot::Users, L".DEFAULT\\Software"},
        {L"HKCU\\", std::nullopt, L""},  // no backslash once the trailing one is gone
        {L"HKCU", std::nullopt, L""},
        {L"HKEY_CURRENT_CONFIG\\Software", std::nullopt, L""},
        {L"<Root>\\Software", std::nullopt, L""},  // the root is never expanded
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.field)));
        const auto location = ParseRegistryKeyField(c.field);
        // Comparing presence first keeps the dereferences below valid: past this point both sides
        // hold a value, or the row is skipped.
        ASSERT_EQ(location.has_value(), c.root.has_value());
        if (!location) continue;
        EXPECT_EQ(location->root, *c.root);
        EXPECT_EQ(location->subKey, c.subKey);
    }
    // The name comes back in its long form, whichever spelling the list used for the root.
    EXPECT_EQ(RegistryRootName(RegistryRoot::ClassesRoot), L"HKEY_CLASSES_ROOT");
    EXPECT_EQ(RegistryRootName(RegistryRoot::Users), L"HKEY_USERS");
}

TEST(RegistryEntryTest, TypesFlagsAndViewLetters) {
    EXPECT_EQ(ParseRegistryValueKind(L"reg_sz"), RegistryValueKind::String);
    EXPECT_EQ(ParseRegistryValueKind(L"REG_EXPAND_SZ"), RegistryValueKind::ExpandString);
    EXPECT_EQ(ParseRegistryValueKind(L"Reg_Dword"), RegistryValueKind::Dword);
    EXPECT_EQ(ParseRegistryValueKind(L"REG_BINARY"), RegistryValueKind::Binary);
    // A type outside the four above gives Unknown, so callers have to handle that value
    // themselves.
    EXPECT_EQ(ParseRegistryValueKind(L"REG_MULTI_SZ"), RegistryValueKind::Unknown);
    EXPECT_TRUE(IsYesField(L"yEs"));
    // The whole word is needed, in any case; a shortened form counts as no.
    EXPECT_FALSE(IsYesField(L"Y"));
    EXPECT_EQ(RegistryWrittenView(L"default"), RegistryViewChoice::Default);
    EXPECT_EQ(RegistryWrittenView(L"32-bit"), RegistryViewChoice::Bits32);
    EXPECT_EQ(RegistryWrittenView(L"64-BIT"), RegistryViewChoice::Bits64);
    // Any other view writes, and records, in the 32-bit view.
    for (const wchar_t* view : {L"64 bit", L"6", L"Wow", L"Defaults"})
        EXPECT_EQ(RegistryWrittenView(view), RegistryViewChoice::Bits32) << EncodeUtf8(view);
}

TEST(RegistryEntryTest, DwordData) {
    // Decimal text covers the signed 32-bit range and keeps its bit pattern, so -1 becomes
    // 0xFFFFFFFF. That is why 2147483648 is refused although $ffffffff, a larger number, is
    // accepted: "$" introduces up to eight hex digits.
    struct Case {
        const wchar_t* text;
        std::optional<uint32_t> value;
    } cases[] = {
        {L"3", 3u},           {L"-1", 0xFFFFFFFFu},       {L"$FF", 255u},
        {L"$ffffffff", 0xFFFFFFFFu}, {L"2147483647", 0x7FFFFFFFu}, {L"-2147483648", 0x80000000u},
        {L"12a", std::nullopt}, {L"", std::nullopt},        {L"$", std::nullopt},
        {L"$123456789", std::nullopt}, {L"$G1", std::nullopt}, {L"2147483648", std::nullopt},
        {L" 3", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseDwordData(c.text), c.value) << testing::PrintToString(std::wstring(c.text));
}

TEST(RegistryEntryTest, BinaryData) {
    // Bytes sit at a fixed step of three characters: two digits, then one that is skipped. "0AFF"
    // gives 0A, skips the F, and is left with a lone F, which is ignored. Empty text is a valid
    // value of no bytes, while one bad digit refuses the whole text.
    struct Case {
        std::wstring text;
        std::optional<Bytes> bytes;
    } cases[] = {
        {L"0A,FF,10", Bytes{0x0A, 0xFF, 0x10}},
        {L"0a ff 10 ", Bytes{0x0A, 0xFF, 0x10}},
        {L"0A FF 1", Bytes{0x0A, 0xFF}},  // a lone last digit is ignored
        {L"0A;FF", Bytes{0x0A, 0xFF}},
        {L"", Bytes{}},
        {L"7", Bytes{}},
        {L"GG", std::nullopt},
        {L"0A G1", std::nullopt},
        {L"0AFF", Bytes{0x0A}},  // the third character is the separator, whatever it is
    };
    for (const Case& c : cases) EXPECT_EQ(ParseBinaryData(c.text), c.bytes) << testing::PrintToString(c.text);

    // The limit counts bytes, not characters: the blank after the last pair adds nothing, so this
    // text is exactly full. One more pair makes the parser refuse it instead of cutting it short.
    std::wstring most;
    for (size_t i = 0; i < kMaxBinaryBytes; ++i) most += L"5A ";
    ASSERT_TRUE(ParseBinaryData(most));
    EXPECT_EQ(ParseBinaryData(most)->size(), kMaxBinaryBytes);
    EXPECT_FALSE(ParseBinaryData(most + L"5A"));
}

TEST(RegistryEntryTest, ExtensionEntries) {
    // Four separators give five fields. The icon file between two neighbouring separators may be
    // empty; only an empty last field breaks the count.
    auto entry = SplitExtensionEntry(L"qzd*?<InstallDir>\\App.exe*?Demo document*?*?2");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->extension, L"qzd");
    EXPECT_EQ(entry->program, L"<InstallDir>\\App.exe");
    EXPECT_EQ(entry->description, L"Demo document");
    EXPECT_EQ(entry->iconFile, L"");
    EXPECT_EQ(entry->iconIndex, L"2");
    EXPECT_FALSE(SplitExtensionEntry(L"qzd*?App.exe*?Doc*?icon.ico*?"));  // the index must be given
    for (const wchar_t* index : {L"0", L"12", L"-101"}) EXPECT_TRUE(IsIconIndex(index)) << index;
    // An index is an optional minus and decimal digits, with a limit on length: the eleven digits
    // at the end are refused.
    for (const wchar_t* index : {L"", L"-", L"abc", L"1.5", L"+1", L"12345678901"}) EXPECT_FALSE(IsIconIndex(index)) << index;
}

}  // namespace
}  // namespace qz
