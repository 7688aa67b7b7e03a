/*
 * Checks the expansion of variable names in a text, along with the placeholder, path and
 * case-insensitive replacement helpers beside it. The tests hand the expander a FakeValues, which
 * answers lookups from plain containers and records what was asked of it. That lets a test check
 * both the resulting text and which values were computed, in which order. Table-driven tests build
 * a fresh FakeValues per case so that records do not carry over; where one object serves several
 * expansions, its list of asked names is cleared in between.
 */
#include "core/variables/VariableText.h"

#include <gtest/gtest.h>

#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qz {
namespace {

// Values by name; a built-in without an entry is worth "[name]", one mapped to nullopt fails.
class FakeValues : public VariableValues {
public:
    // Each entry reads "name?value" and is split at its first "?", so "<Q>?a?b" gives <Q> the
    // value "a?b". The order matters, because entries are applied from first to last.
    std::vector<std::wstring> user;
    // Keys must use the exact spelling of kBuiltInVariables: BuiltIn looks up the table's name,
    // not the spelling found in the text.
    std::map<std::wstring, std::optional<std::wstring>> builtIns;
    std::map<std::wstring, std::wstring> environment;
    std::wstring exitCode = L"0";
    // Mutable because the interface's methods are const, yet the calls have to be recorded.
    mutable std::vector<std::wstring> asked;         // built-in names, in the order asked
    mutable std::vector<std::wstring> environmentAsked;

    const std::vector<std::wstring>& UserVariables() const override { return user; }
    std::optional<std::wstring> BuiltIn(size_t index) const override {
        // at() throws for an index outside the table, so a wrong row fails the test instead of
        // reading past the end.
        const std::wstring name(kBuiltInVariables.at(index));
        asked.push_back(name);
        auto it = builtIns.find(name);
        // The bracketed fallback makes a computed value visible in the result: <Date> without an
        // entry turns into "[<Date>]".
        return it == builtIns.end() ? L"[" + name + L"]" : it->second;
    }
    std::wstring Environment(const std::wstring& name) const override {
        environmentAsked.push_back(name);
        // This lookup is case-sensitive, so a test that refers to both "temp" and "TEMP" needs an
        // entry for each.
        auto it = environment.find(name);
        return it == environment.end() ? std::wstring() : it->second;
    }
    std::wstring ExitCode() const override { return exitCode; }
    mutable std::vector<size_t> stoppedAt;  // lengths told by ExpansionStopped
    mutable std::wstring stoppedText;
    void ExpansionStopped(std::wstring_view text, size_t length) const override {
        stoppedAt.push_back(length);
        // Copies the view into a string, so the text can still be compared after the expansion has
        // returned.
        stoppedText = text;
    }
};

struct ExpandCase {
    const char* what;
    std::wstring text;
    std::vector<std::wstring> user;
    std::map<std::wstring, std::optional<std::wstring>> builtIns;
    std::wstring expected;
};

// User variables are replaced first, in list order, then the built-ins in table order, and "<#>"
// at the end. A value is therefore expanded by what comes after it: with <B>, <A>, <C> defined in
// that order, <B> becomes "<A>" and then "a", while the "<A>" brought in by <C> arrives too late
// and stays.
TEST(VariableTextTest, ReplacementOrderAndItsConsequences) {
    const ExpandCase cases[] = {
        {"names in any case", L"<programfiles>\\x <APPNAME>", {}, {{L"<ProgramFiles>", L"C:\\PF"}, {L"<AppName>", L"App"}},
         L"C:\\PF\\x App"},
        {"every occurrence", L"<AppName>-<appname>", {}, {{L"<AppName>", L"A"}}, L"A-A"},
        {"a built-in value loses one trailing backslash", L"<TempDir>\\x", {}, {{L"<TempDir>", L"C:\\T\\\\"}},
         L"C:\\T\\\\x"},
        {"a user variable hides the built-in", L"<AppName>", {L"<AppName>?Mine"}, {{L"<AppName>", L"Theirs"}}, L"Mine"},
        {"a user value keeps its trailing backslash", L"<Dir>", {L"<Dir>?C:\\x\\"}, {}, L"C:\\x\\"},
        {"a user value is expanded by the built-ins", L"<Dest>", {L"<Dest>?<InstallDir>\\bin"},
         {{L"<InstallDir>", L"C:\\App"}}, L"C:\\App\\bin"},
        {"a user value is expanded by the user variables after it only", L"<B>|<C>",
         {L"<B>?<A>", L"<A>?a", L"<C>?<A>"}, {}, L"a|<A>"},
        {"a built-in value is expanded by the later rows", L"<InstallDir>", {},
         {{L"<InstallDir>", L"C:\\<AppName>"}, {L"<AppName>", L"App"}}, L"C:\\App"},
        {"but not by the earlier ones", L"<AppName>", {}, {{L"<AppName>", L"<InstallDir>"}}, L"<InstallDir>"},
        {"a failing value leaves its name and the next rows go on", L"<Desktop>;<StartMenu>", {},
         {{L"<Desktop>", std::nullopt}, {L"<StartMenu>", L"S"}}, L"<Desktop>;S"},
        {"line breaks come last", L"<#><#><Note>", {L"<Note>?a<#>b"}, {}, L"\r\n\r\na\r\nb"},
        {"<ExitCode> in a user value", L"<Rc>", {L"<Rc>?rc=<exitcode>"}, {}, L"rc=7"},
        {"a user name without brackets", L"Hello NAME", {L"name?World"}, {}, L"Hello World"},
        {"a value may hold \"?\"", L"<Q>", {L"<Q>?a?b"}, {}, L"a?b"},
        {"an entry without name defines nothing", L"x?y", {L"?v"}, {}, L"x?y"},
        {"the longer name is its own variable", L"<SystemDir64>", {}, {{L"<SystemDir64>", L"S64"}}, L"S64"},
        {"unknown names stay", L"<Nothing> <Programfiles", {}, {}, L"<Nothing> <Programfiles"},
        {"empty text", L"", {}, {}, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeValues values;
        values.user = c.user;
        values.builtIns = c.builtIns;
        // Differs from the default "0", so the "rc=7" case shows that the value really comes from
        // ExitCode.
        values.exitCode = L"7";
        EXPECT_EQ(ExpandVariableText(c.text, values), c.expected);
    }
}

// User variables whose values hold their own names double the text at every entry: the
// expansion stops at the limit instead of running out of memory.
TEST(VariableTextTest, SelfDoublingVariablesStopAtTheLimit) {
    FakeValues values;
    // Each entry turns every A into AA, so all 28 would give 2^28 characters. The first 20 fit,
    // and the 21st is refused.
    values.user.assign(28, L"A?AA");
    const std::wstring expanded = ExpandVariableText(L"A", values);
    EXPECT_EQ(expanded.size(), kMaxExpandedTextLength);  // 2^20 is the last doubling that fits
    EXPECT_EQ(expanded.find_first_not_of(L'A'), std::wstring::npos);
    // One report although further entries remain after the refused one: the first stop ends the
    // whole expansion. The length told is the one reached so far.
    EXPECT_EQ(values.stoppedAt, std::vector<size_t>{kMaxExpandedTextLength});
    // The text told is the one passed in, not the million characters it had grown to.
    EXPECT_EQ(values.stoppedText, L"A");
}

// The limit is tested against the length a replacement would produce. With "ab<#>" and a limit of
// 7, "a?aaaa" would turn 5 characters into 8, so the text stays at 5 and neither "b?c" nor "<#>"
// is applied. A replacement that does not lengthen the text passes even above the limit: three
// "<#>" shrink from 9 to 6 characters under a limit of 2.
TEST(VariableTextTest, AReplacementPastTheLimitEndsTheExpansion) {
    struct Case {
        const char* what;
        std::wstring text;
        std::vector<std::wstring> user;
        size_t limit;
        std::wstring expected;
        // Text lengths at which a stop is expected; empty when the expansion runs to its end.
        std::vector<size_t> stoppedAt;
    } cases[] = {
        {"up to the limit", L"ab", {L"a?aaaa"}, 5, L"aaaab", {}},
        {"one past it: nothing more is replaced", L"ab<#>", {L"a?aaaa", L"b?c"}, 7, L"ab<#>", {5}},
        {"the replacements before the stop stay", L"ab", {L"b?c", L"a?aaaa"}, 4, L"ac", {2}},
        {"a longer text may still shrink", L"<#><#><#>", {}, 2, L"\r\n\r\n\r\n", {}},
        {"and keep its length", L"xyz", {L"x?X"}, 2, L"Xyz", {}},
        {"but not grow", L"xyz", {L"x?XX"}, 2, L"xyz", {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeValues values;
        values.user = c.user;
        EXPECT_EQ(ExpandVariableText(c.text, values, c.limit), c.expected);
        EXPECT_EQ(values.stoppedAt, c.stoppedAt);
    }

    // Built-in values are not computed once the expansion has stopped.
    FakeValues values;
    // The text has 10 characters and would grow to 17, past the limit of 8, so the built-in step
    // is not reached.
    values.user = {L"x?xxxxxxxx"};
    EXPECT_EQ(ExpandVariableText(L"x<AppName>", values, 8), L"x<AppName>");
    EXPECT_TRUE(values.asked.empty());
}

TEST(VariableTextTest, OnlyTheNamesInTheTextAreComputedInTableOrder) {
    FakeValues values;
    values.user = {L"<Mine>?<AppVersion>"};
    EXPECT_EQ(ExpandVariableText(L"<Date> <ProgramFiles> <Date> <Mine>", values),
              L"[<Date>] [<ProgramFiles>] [<Date>] [<AppVersion>]");
    // <Date> comes first in the text but last here, since the table sets the order, and it is
    // asked once for its two occurrences. <AppVersion> appears because the value of <Mine> brought
    // it in before the built-ins were looked at.
    EXPECT_EQ(values.asked, (std::vector<std::wstring>{L"<ProgramFiles>", L"<AppVersion>", L"<Date>"}));

    // Hidden by a user variable: never computed.
    values.asked.clear();
    values.user = {L"<ProgramFiles>?P"};
    (void)ExpandVariableText(L"<ProgramFiles>", values);  // only what it asks for counts here
    EXPECT_TRUE(values.asked.empty());

    // Angle brackets alone cause no lookup: <Programs> is not a known name, and without "<%" the
    // environment is not asked either.
    for (const std::wstring text : {L"plain text, no names at all", L"a < b and c > d, <Programs>"}) {
        values.asked.clear();
        EXPECT_EQ(ExpandVariableText(text, values), text);
        EXPECT_TRUE(values.asked.empty());
        EXPECT_TRUE(values.environmentAsked.empty());
    }
}

// The name lies between the first "<%" and the first "%>". Every occurrence of that one reference
// is replaced in any case after a single lookup, and a second name stays as text. When "%>" comes
// before "<%", the name is empty: it is still asked for, but nothing in the text matches it.
TEST(VariableTextTest, OneEnvironmentReferencePerText) {
    struct Case {
        const char* what;
        std::wstring text;
        std::wstring expected;
        std::vector<std::wstring> asked;
    } cases[] = {
        {"one reference", L"<%TEMP%>\\x", L"C:\\Temp\\x", {L"TEMP"}},
        {"each occurrence, in any case", L"<%temp%>;<%TEMP%>", L"C:\\Temp;C:\\Temp", {L"temp"}},
        {"only the first of two names", L"<%TEMP%>;<%HOME%>", L"C:\\Temp;<%HOME%>", {L"TEMP"}},
        {"\"%>\" only before \"<%\"", L"a%>b<%c", L"a%>b<%c", {L""}},
        {"an unset variable", L"[<%NOPE%>]", L"[]", {L"NOPE"}},
        {"no further expansion but <ExitCode> and <#>", L"<%ODD%>", L"<AppName>7\r\n", {L"ODD"}},
        {"no reference", L"100% <> 50%", L"100% <> 50%", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeValues values;
        // ODD shows where this step stands: its value arrives after the built-ins, so <AppName>
        // stays, but before <ExitCode> and "<#>", which are still replaced.
        values.environment = {{L"TEMP", L"C:\\Temp"}, {L"temp", L"C:\\Temp"}, {L"ODD", L"<AppName><ExitCode><#>"}};
        values.exitCode = L"7";
        EXPECT_EQ(ExpandVariableText(c.text, values), c.expected);
        EXPECT_EQ(values.environmentAsked, c.asked);
    }
}

// An empty name and nullopt differ: nullopt means that one of the two marks is missing, an empty
// name that both exist with nothing usable between them.
TEST(VariableTextTest, EnvironmentReferenceName) {
    EXPECT_EQ(EnvironmentReferenceName(L"x<%PATH%>y<%TEMP%>"), L"PATH");
    EXPECT_EQ(EnvironmentReferenceName(L"%>x<%PATH"), L"");
    EXPECT_EQ(EnvironmentReferenceName(L"<%%>"), L"");
    EXPECT_EQ(EnvironmentReferenceName(L"<%PATH"), std::nullopt);
    EXPECT_EQ(EnvironmentReferenceName(L"PATH%>"), std::nullopt);
}

// The one argument fills each %s and %S, and "%%" becomes "%". A "%" before anything else stays,
// which is why "% %" keeps both signs.
TEST(VariableTextTest, FormatText) {
    struct Case {
        std::wstring format, argument, expected;
    } cases[] = {
        {L"Cannot create %s.", L"C:\\x", L"Cannot create C:\\x."},
        {L"%S and %s", L"a", L"a and a"},
        {L"100%% of %s", L"<AppName>", L"100% of <AppName>"},
        {L"%d %x % %", L"a", L"%d %x % %"},
        {L"ends with %", L"a", L"ends with %"},
        {L"no placeholder", L"a", L"no placeholder"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatText(c.format, c.argument), c.expected);
}

TEST(VariableTextTest, FormatTextWithOneArgumentPerPlaceholder) {
    EXPECT_EQ(FormatText(L"installed %s<#>older (%s) ?", {L"App 2.0", L"1.5"}), L"installed App 2.0<#>older (1.5) ?");
    EXPECT_EQ(FormatText(L"%s, %s and %s%%", {L"a"}), L"a,  and %");  // missing arguments stay empty
}

// The split is at the last backslash, so "D:\" has the parent "D:" and an empty last component. A
// network path has no drive, whereas an empty path falls back to "C:".
TEST(VariableTextTest, PathParts) {
    struct Case {
        std::wstring path, drive, parent, last;
    } cases[] = {
        {L"C:\\Program Files\\App", L"C:", L"C:\\Program Files", L"App"},
        {L"D:\\", L"D:", L"D:", L""},
        {L"\\\\server\\share\\App", L"", L"\\\\server\\share", L"App"},
        {L"App", L"", L"", L"App"},
        {L"", L"C:", L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.path));
        EXPECT_EQ(InstallDriveOf(c.path), c.drive);
        EXPECT_EQ(ParentFolderOf(c.path), c.parent);
        EXPECT_EQ(LastComponentOf(c.path), c.last);
    }
}

// The second replacement finds the "<bb>" inserted by the first under the name "<BB>", so inserted
// text must be searchable in any case just like the original.
TEST(VariableTextTest, FoldedTextKeepsItsTwinAligned) {
    FoldedText text(L"<a>x<A>");
    text.ReplaceAll(L"<A>", L"<bb>");
    EXPECT_EQ(text.Text(), L"<bb>x<bb>");
    EXPECT_TRUE(text.Contains(L"<BB>X<BB>"));
    text.ReplaceAll(L"<BB>", L"");
    EXPECT_EQ(text.Text(), L"x");
    // Inserted text is not searched again; otherwise the "a" inside "<a>" would match without end.
    EXPECT_EQ(ReplaceNoCase(L"aAa", L"a", L"<a>"), L"<a><a><a>");

    FoldedText bounded(L"a-a");
    // Both matches together would make 5 characters. The call refuses as a whole and leaves the
    // text unchanged, rather than replacing the one match that would still fit.
    EXPECT_FALSE(bounded.ReplaceAll(L"A", L"bb", 4));
    EXPECT_EQ(bounded.Text(), L"a-a");
    EXPECT_TRUE(bounded.ReplaceAll(L"A", L"bb", 5));
    EXPECT_TRUE(bounded.Contains(L"BB-BB"));
}

TEST(VariableTextTest, BuiltInVariableIndex) {
    // Every name finds its own row, in any case.
    for (size_t row = 0; row < kBuiltInVariables.size(); ++row) {
        const std::wstring name(kBuiltInVariables[row]);
        SCOPED_TRACE(testing::PrintToString(name));
        EXPECT_EQ(BuiltInVariableIndex(name), row);
        EXPECT_EQ(BuiltInVariableIndex(UpperCase(name)), row);
    }
    EXPECT_EQ(BuiltInVariableIndex(L"<SendTo>"), std::nullopt);  // the name is spelt <SentTo>
    // The angle brackets belong to the name, so a name lacking one or both is not found.
    EXPECT_EQ(BuiltInVariableIndex(L"ProgramFiles"), std::nullopt);
    EXPECT_EQ(BuiltInVariableIndex(L"<ProgramFiles"), std::nullopt);
}

}  // namespace
}  // namespace qz
