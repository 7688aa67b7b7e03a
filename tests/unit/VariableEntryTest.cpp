/*
 * Covers the parsing of list entries that give a variable its value from the registry, or a
 * default. An entry is split into six text fields, and further parsers read the key field, the
 * view, the type and the default, which may turn out to be a message or halt instruction. Each
 * parser is called directly with text, so a test shows the rule of one step alone. Words are
 * matched without regard to case throughout.
 */
#include "core/lists/VariableEntry.h"

#include <gtest/gtest.h>

#include <string>

namespace qz {
namespace {

// Five separators make six fields. Empty fields in the middle count, as in the row that ends in
// "x", but the last one must hold text.
TEST(VariableEntryTest, ExactlySixFields) {
    struct Case {
        std::wstring entry;
        bool valid;
    } cases[] = {
        {L"<V>*?HKCU\\Software\\X*?Value*?STRING*?def*?DEFAULT", true},
        {L"<V>*?*?*?*?*?x", true},
        {L"<V>*?HKCU\\Software\\X*?Value*?STRING*?def", false},
        {L"<V>*?HKCU\\Software\\X*?Value*?STRING*?def*?DEFAULT*?more", false},
        // An empty last field is lost in the split.
        {L"<V>*?HKCU\\Software\\X*?Value*?STRING*?def*?", false},
        {L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.entry));
        EXPECT_EQ(SplitVariableEntry(c.entry).has_value(), c.valid);
    }
    // The split interprets nothing: "dword" keeps its case and "MSG(x)" stays whole, ready for
    // ClassifyDefault.
    auto entry = SplitVariableEntry(L"<V>*?HKLM\\K*?N*?dword*?MSG(x)*?64-bit");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, L"<V>");
    EXPECT_EQ(entry->key, L"HKLM\\K");
    EXPECT_EQ(entry->valueName, L"N");
    EXPECT_EQ(entry->type, L"dword");
    EXPECT_EQ(entry->defaultValue, L"MSG(x)");
    EXPECT_EQ(entry->view, L"64-bit");
}

TEST(VariableEntryTest, RegistryLocation) {
    // The root ends at the first backslash, which must be present, and the rest is the subkey as
    // written. "HKLM\" is therefore accepted with an empty subkey, whereas ParseRegistryKeyField
    // refuses a root with nothing after it.
    struct Case {
        std::wstring field;
        std::optional<RegistryRoot> root;
        std::wstring subKey;
    } cases[] = {
        {L"HKEY_CLASSES_ROOT\\.txt", RegistryRoot::ClassesRoot, L".txt"},
        {L"hkcr\\.txt", RegistryRoot::ClassesRoot, L".txt"},
        {L"HKEY_CURRENT_USER\\Software\\A\\B", RegistryRoot::CurrentUser, L"Software\\A\\B"},
        {L"Hkcu\\Software", RegistryRoot::CurrentUser, L"Software"},
        {L"hkey_local_machine\\SOFTWARE", RegistryRoot::LocalMachine, L"SOFTWARE"},
        {L"HKLM\\", RegistryRoot::LocalMachine, L""},
        {L"HKEY_USERS\\.DEFAULT", RegistryRoot::Users, L".DEFAULT"},
        {L"HKU\\S-1-5-18", RegistryRoot::Users, L"S-1-5-18"},
        {L"HKCC\\System", std::nullopt, L""},
        {L"HKCU", std::nullopt, L""},
        {L"\\Software", std::nullopt, L""},
        {L"H", std::nullopt, L""},
        {L"", std::nullopt, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.field));
        auto location = ParseRegistryLocation(c.field);
        // Presence is compared before either value is read, and a refused field has nothing more
        // to compare.
        ASSERT_EQ(location.has_value(), c.root.has_value());
        if (!location) continue;
        EXPECT_EQ(location->root, *c.root);
        EXPECT_EQ(location->subKey, c.subKey);
    }
}

TEST(VariableEntryTest, ViewAndType) {
    EXPECT_EQ(ParseRegistryViewChoice(L"default"), RegistryViewChoice::Default);
    EXPECT_EQ(ParseRegistryViewChoice(L"32-Bit"), RegistryViewChoice::Bits32);
    EXPECT_EQ(ParseRegistryViewChoice(L"64-BIT"), RegistryViewChoice::Bits64);
    // A view that is not one of the three known words, the empty one included, gets a choice of
    // its own here. RegistryWrittenView maps such text to the 32-bit view instead, so the two
    // functions cannot replace each other.
    EXPECT_EQ(ParseRegistryViewChoice(L"64bit"), RegistryViewChoice::OwnViewFullAccess);
    EXPECT_EQ(ParseRegistryViewChoice(L""), RegistryViewChoice::OwnViewFullAccess);
    EXPECT_TRUE(IsStringVariableType(L"String"));
    // Only the list's own word for text counts; the registry's type name does not.
    EXPECT_FALSE(IsStringVariableType(L"REG_SZ"));
    EXPECT_FALSE(IsStringVariableType(L"DWORD"));
}

TEST(VariableEntryTest, MessageAndHaltDefaults) {
    // The text is what follows the bracket, less the last character, whatever that is: "MSG(no
    // bracket" loses its t. The rows put the shortest accepted value at six characters, so
    // "Halt()" halts with an empty text, while "MSG()" and "HALT(" are ordinary defaults. The word
    // must stand at the very start, without a leading blank.
    struct Case {
        std::wstring value;
        DefaultAction action;
        std::wstring text;
    } cases[] = {
        {L"MSG(Please install the runtime first.)", DefaultAction::Message, L"Please install the runtime first."},
        {L"msg(x)", DefaultAction::Message, L"x"},
        {L"MSG(no bracket", DefaultAction::Message, L"no bracke"},
        {L"MSG()", DefaultAction::None, L""},  // five characters: too short to count
        {L"HALT(Not on this machine)", DefaultAction::Halt, L"Not on this machine"},
        {L"Halt()", DefaultAction::Halt, L""},
        {L"HALT(", DefaultAction::None, L""},
        {L" MSG(x)", DefaultAction::None, L""},
        {L"MESSAGE(x)", DefaultAction::None, L""},
        {L"C:\\Program Files", DefaultAction::None, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.value));
        SpecialDefault special = ClassifyDefault(c.value);
        EXPECT_EQ(special.action, c.action);
        // Checked for ordinary defaults too: with action None the text stays empty and does not
        // repeat the value.
        EXPECT_EQ(special.text, c.text);
    }
}

}  // namespace
}  // namespace qz
