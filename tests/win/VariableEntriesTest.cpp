// [Variables] entries read from the registry, in both views, and the two passes.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "config/UserVariables.h"
#include "config/Variables.h"
#include "platform/RegistryKey.h"
#include "run/RunEnd.h"
#include "tests/fixtures/StandInPrompts.h"
#include "tests/win/VariableTestRun.h"

namespace qz {
namespace {

using testing_support::VariableRunTest;

// HKLM\Software\QzSetupTests\<pid>, with different values in the 32-bit and the 64-bit view,
// removed from both views at the end.
class ViewKeys {
public:
    // Only builds the text: process 1234 gets "Software\QzSetupTests\1234". No key exists until
    // Create() is called for a view.
    ViewKeys() : path_(L"Software\\QzSetupTests\\" + std::to_wstring(GetCurrentProcessId())) {}
    // Deletes "QzSetupTests" itself, which takes the process key and its values along. A view
    // whose "Software" key cannot be opened is skipped without an error.
    ~ViewKeys() {
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            RegistryKey parent;
            // RegDeleteTreeW has no parameter for the view, so the view has to come from the
            // handle of the parent opened here.
            if (parent.Open(HKEY_LOCAL_MACHINE, L"Software", KEY_ALL_ACCESS | view))
                RegDeleteTreeW(parent.Handle(), L"QzSetupTests");
        }
    }
    // A copy would delete the keys when it is destroyed, while the original still relies on them.
    ViewKeys(const ViewKeys&) = delete;
    ViewKeys& operator=(const ViewKeys&) = delete;

    // EXPECT_TRUE rather than ASSERT_TRUE, because a fatal assertion can only stand in a function
    // that returns void. After a failure the caller still gets a key object back.
    RegistryKey Create(REGSAM view) const {
        RegistryKey key;
        EXPECT_TRUE(key.Create(HKEY_LOCAL_MACHINE, path_, KEY_ALL_ACCESS | view));
        return key;
    }
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
};

class VariableEntriesTest : public VariableRunTest {
protected:
    // The base class goes first, since it replaces the whole run state. "Text" and "Number" differ
    // between the views, so a result tells which view was read; the other values are written to
    // the 32-bit view alone. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        VariableRunTest::SetUp();
        RegistryKey key32 = keys_.Create(KEY_WOW64_32KEY);
        ASSERT_TRUE(key32.WriteString(L"Text", L"thirty-two"));
        ASSERT_TRUE(key32.WriteDword(L"Number", 32));
        // All bits set: expected back as the signed text "-1", not 4294967295.
        ASSERT_TRUE(key32.WriteDword(L"MinusOne", 0xFFFFFFFFu));
        // Stored with its %TEMP% reference, and the test expects that text back unexpanded.
        ASSERT_TRUE(key32.WriteString(L"Expandable", L"%TEMP%\\x", REG_EXPAND_SZ));
        // Four bytes, the size of a DWORD, so only the value's type can tell the two apart.
        ASSERT_TRUE(key32.WriteBinary(L"Bytes", {1, 2, 3, 4}));
        RegistryKey key64 = keys_.Create(KEY_WOW64_64KEY);
        ASSERT_TRUE(key64.WriteString(L"Text", L"sixty-four"));
        ASSERT_TRUE(key64.WriteDword(L"Number", 64));
        // Read again after the 64-bit writes: where both view flags lead to one key, "Text" would
        // by now be "sixty-four" and the view cases would prove nothing.
        ASSERT_EQ(key32.ReadString(L"Text"), L"thirty-two") << "the two views are one key here";
    }

    // The value `entry` gives the variable "<V>" in `pass`.
    std::wstring Evaluate(const std::wstring& entry, int pass = 1) {
        // Starting from an empty list makes the size check below exact and keeps variables of an
        // earlier call out of this entry's fields.
        qz::Run().UserVariables.clear();
        EvaluateVariableEntry(entry, pass);
        EXPECT_EQ(qz::Run().UserVariables.size(), 1u) << testing::PrintToString(entry);
        // The EXPECT above does not stop the function, and back() on an empty vector is undefined,
        // hence the placeholder text.
        return qz::Run().UserVariables.empty() ? std::wstring(L"(none)") : qz::Run().UserVariables.back();
    }

    // Built anew for each test and destroyed after TearDown(), so the registry values outlast the
    // test body.
    ViewKeys keys_;
};

TEST_F(VariableEntriesTest, RegistryValuesByViewAndType) {
    const std::wstring key = L"HKLM\\" + keys_.Path();
    struct Case {
        std::wstring key, valueName, type, view;
        // Decides what "DEFAULT" means: false reads "thirty-two", true reads "sixty-four". The
        // cases with an explicit view set it to the opposite of that view where it could mislead.
        bool setup64;
        std::wstring expected;
    } cases[] = {
        {key, L"Text", L"STRING", L"DEFAULT", false, L"thirty-two"},
        {key, L"Text", L"string", L"default", true, L"sixty-four"},
        {key, L"Text", L"STRING", L"32-BIT", true, L"thirty-two"},
        {key, L"Text", L"STRING", L"64-bit", false, L"sixty-four"},
        // Any other view text: the engine's own (32-bit) view, with full access.
        {key, L"Text", L"STRING", L"NATIVE", true, L"thirty-two"},
        {key, L"Number", L"DWORD", L"32-BIT", false, L"32"},
        {key, L"Number", L"INTEGER", L"64-BIT", false, L"64"},
        {key, L"MinusOne", L"Integer", L"DEFAULT", false, L"-1"},
        {key, L"Expandable", L"STRING", L"DEFAULT", false, L"%TEMP%\\x"},
        // A value of another type than asked, a missing value or key: the default.
        {key, L"Number", L"STRING", L"DEFAULT", false, L"def"},
        {key, L"Text", L"DWORD", L"DEFAULT", false, L"def"},
        {key, L"Bytes", L"STRING", L"DEFAULT", false, L"def"},
        {key, L"Bytes", L"DWORD", L"DEFAULT", false, L"def"},
        {key, L"Missing", L"STRING", L"DEFAULT", false, L"def"},
        {key + L"\\Missing", L"Text", L"STRING", L"DEFAULT", false, L"def"},
        {L"HKEY_LOCAL_MACHINE\\" + keys_.Path(), L"Text", L"STRING", L"32-BIT", false, L"thirty-two"},
        {L"hklm\\" + keys_.Path(), L"Text", L"STRING", L"32-BIT", false, L"thirty-two"},
        // No root: no registry access at all.
        {L"HKCC\\" + keys_.Path(), L"Text", L"STRING", L"32-BIT", false, L"def"},
        {L"", L"Text", L"STRING", L"32-BIT", false, L"def"},
    };
    for (const auto& c : cases) {
        const std::wstring entry =
            L"<V>*?" + c.key + L"*?" + c.valueName + L"*?" + c.type + L"*?def*?" + c.view;
        SCOPED_TRACE(testing::PrintToString(entry) + (c.setup64 ? " 64-bit setup" : ""));
        // Set for each case, because Evaluate() clears only the variable list and the rest of the
        // run state carries over.
        qz::Run().Setup64Bit = c.setup64;
        EXPECT_EQ(Evaluate(entry), L"<V>?" + c.expected);
    }
}

TEST_F(VariableEntriesTest, FieldsAreExpandedWithTheVariablesBeforeThem) {
    Configure(L"[Setup]\nAppName=App\n");
    qz::Run().UserVariables = {L"<Where>?" + keys_.Path(), L"<What>?Te"};
    // Called directly, since Evaluate() would clear the two variables set above. "<What>xt"
    // becomes "Text" and "<Where>" the test key's path, so the value is found and the default
    // "<AppName>" is not used.
    EvaluateVariableEntry(L"<V>*?HKLM\\<Where>*?<What>xt*?STRING*?<AppName>*?32-BIT", 1);
    // "Nothing" does not exist, so the default counts: "<AppName> <V>" becomes "App thirty-two",
    // which needs the result of the entry before.
    EvaluateVariableEntry(L"<W>*?HKLM\\<Where>*?Nothing*?STRING*?<AppName> <V>*?32-BIT", 1);
    EXPECT_EQ(qz::Run().UserVariables,
              (std::vector<std::wstring>{L"<Where>?" + keys_.Path(), L"<What>?Te", L"<V>?thirty-two",
                                         L"<W>?App thirty-two"}));
}

TEST_F(VariableEntriesTest, OnlyEntriesOfSixFieldsCount) {
    const std::wstring key = L"HKLM\\" + keys_.Path();
    // Five fields, seven, a sixth left empty after its separator, and an empty entry: none may add
    // a variable.
    for (const std::wstring& entry : {L"<V>*?" + key + L"*?Text*?STRING*?def",
                                      L"<V>*?" + key + L"*?Text*?STRING*?def*?DEFAULT*?x",
                                      L"<V>*?" + key + L"*?Text*?STRING*?def*?", std::wstring()}) {
        EvaluateVariableEntry(entry, 2);
        EXPECT_TRUE(qz::Run().UserVariables.empty()) << testing::PrintToString(entry);
    }
}

TEST_F(VariableEntriesTest, PassesFollowTheFileOrderAndTheSecondStartsAfresh) {
    // The empty key field names no root, so these entries yield their defaults. The keys 7, 1, x,
    // 0 are out of numeric order to show that position in the file decides.
    Configure(L"[Variables]\n"
              L"7=<B>*?*?*?STRING*?b<A>*?DEFAULT\n"
              L"1=<A>*?*?*?STRING*?a*?DEFAULT\n"
              L"x=<A>*?*?*?STRING*?*?\n"
              L"0=<A>*?*?*?STRING*?again*?DEFAULT\n");
    EvaluateUserVariables(1);
    // "<B>" comes before any "<A>" and so keeps the reference as plain text. Both "<A>" entries
    // are stored, while the one under "x", with its empty last field, leaves nothing.
    const std::vector<std::wstring> expected{L"<B>?b<A>", L"<A>?a", L"<A>?again"};
    EXPECT_EQ(qz::Run().UserVariables, expected);
    EXPECT_EQ(ExpandVariables(L"<A>"), L"a");  // the first of a name wins
    // The second pass empties the list first: nothing doubles, and <B> again sees no <A>.
    EvaluateUserVariables(2);
    // Without the emptying there would be six variables, and the second "<B>" would read "ba".
    EXPECT_EQ(qz::Run().UserVariables, expected);
}

TEST_F(VariableEntriesTest, MessageDefaultsAreVariablesToo) {
    // Pass 1 never shows a box, nor does a silent pass 2; the variable keeps the whole default.
    const std::wstring missing = L"HKLM\\" + keys_.Path() + L"\\Missing";
    const std::wstring message = L"<V>*?" + missing + L"*?x*?STRING*?MSG(Install it first)*?DEFAULT";
    EXPECT_EQ(Evaluate(message, 1), L"<V>?MSG(Install it first)");
    qz::Run().SilentMode = true;
    EXPECT_EQ(Evaluate(message, 2), L"<V>?MSG(Install it first)");
    // A value read wins over any default.
    qz::Run().SilentMode = false;
    // In pass 2 an applied HALT default would throw RunEnd, so getting a value back shows that the
    // default was not acted on.
    EXPECT_EQ(Evaluate(L"<V>*?HKLM\\" + keys_.Path() + L"*?Text*?STRING*?HALT(never)*?32-BIT", 2),
              L"<V>?thirty-two");
    EXPECT_EQ(Evaluate(L"<V>*?HKLM\\" + keys_.Path() + L"*?Text*?STRING*?MSG(never)*?32-BIT", 2),
              L"<V>?thirty-two");
    // Pass 1 leaves even "HALT(" alone.
    EXPECT_EQ(Evaluate(L"<V>*?" + missing + L"*?x*?STRING*?HALT(stop)*?DEFAULT", 1), L"<V>?HALT(stop)");
}

TEST_F(VariableEntriesTest, MessageAndHaltDefaultsInTheSecondPass) {
    // Shown without owner window and with the setup's name as caption; HALT then ends the run
    // quietly (exit code 0). Silent: no box, HALT still ends it.
    const std::wstring missing = L"HKLM\\" + keys_.Path() + L"\\Missing";
    qz::Run().AppNameVersion = L"Test App 1.0";
    struct Case {
        const wchar_t* defaultValue;
        bool silent;
        // nullopt means that the evaluation returned normally, without a RunEnd.
        std::optional<uint32_t> end;
        std::vector<unsigned> icons;
    };
    const Case cases[] = {
        {L"MSG(Install it first)", false, std::nullopt, {MB_ICONINFORMATION}},
        {L"HALT(Not on this machine)", false, kExitNormal, {MB_ICONWARNING}},
        {L"HALT(Not on this machine)", true, kExitNormal, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.defaultValue)) + (c.silent ? " silent" : ""));
        // A new recorder for each case, so boxes of an earlier case are not counted again.
        testing_support::StandInPrompts prompts;
        qz::Run().Prompts = &prompts;
        qz::Run().SilentMode = c.silent;
        std::optional<uint32_t> end;
        try {
            EvaluateVariableEntry(L"<V>*?" + missing + L"*?x*?STRING*?" + c.defaultValue + L"*?DEFAULT", 2);
        } catch (const RunEnd& e) {
            end = e.exitCode;
        }
        // Reached on both the normal and the RunEnd path, before `prompts` goes out of scope and
        // would leave the run state with a dangling pointer.
        qz::Run().Prompts = nullptr;
        EXPECT_EQ(end, c.end);
        std::vector<unsigned> icons;
        for (const auto& shown : prompts.messages) {
            // The mask drops the button and other style bits, leaving the icon to compare.
            icons.push_back(shown.flags & MB_ICONMASK);
            EXPECT_TRUE(shown.ownerless);
            EXPECT_EQ(shown.caption, L"Test App 1.0");
        }
        // Also checks the number of boxes: in the silent case the loop above has nothing to visit,
        // and only this comparison shows that no box came up.
        EXPECT_EQ(icons, c.icons);
    }
}

}  // namespace
}  // namespace qz
