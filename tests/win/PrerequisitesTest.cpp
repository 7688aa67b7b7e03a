/*
 * Tests how a setup checks its prerequisites: an entry is split at "*?" into fields, filtered by
 * platform, and its condition is tested against files, versions or the registry. While the
 * condition fails, the user is asked and the installer run, until it holds or the run ends. The
 * helper functions are called directly with tables of cases, the whole sequence through Check,
 * which turns the end of the run into an exit code. Everything shares the global run state, filled
 * before each test and reset after it. Some tests write under HKEY_LOCAL_MACHINE and need an
 * account that may do so.
 */
#include "system/Prerequisites.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/ini/IniDocument.h"
#include "core/text/TextCodec.h"
#include "platform/ComApartment.h"
#include "platform/FileIO.h"
#include "run/RunEnd.h"
#include "run/RunState.h"
#include "system/SystemInfo.h"
#include "tests/fixtures/FixtureProcess.h"
#include "tests/fixtures/ProgramProbe.h"
#include "tests/fixtures/ScopedRegistryValue.h"
#include "tests/fixtures/StandInFields.h"
#include "tests/fixtures/StandInPrompts.h"

namespace qz {
namespace {

using fixtures::ScopedRegistryValues;

// Test traces and failure messages take narrow text, so wide strings are turned into UTF-8 first.
std::string Narrow(const std::wstring& text) { return EncodeUtf8(text); }

// Naming the registry view outright makes a test write to the same place whether the test program
// itself is 32-bit or 64-bit.
constexpr REGSAM kView32 = KEY_WOW64_32KEY;
constexpr REGSAM kView64 = KEY_WOW64_64KEY;

// %s takes the product name and each <#> becomes a line break. The text must itself stay on one
// line, as SetUp puts it into an ini value.
const std::wstring kMessage8 =
    L"This installation requires %s to be installed on your computer.<#>Installation cannot "
    L"continue.<#><#>Would you like to install it now?";

// Boxes answered in turn from `answers`; No once they run out.
class AnsweringPrompts : public testing_support::StandInPrompts {
public:
    // Button ids such as IDYES, used up from the front. Fill the list before calling Check.
    std::vector<int> answers;
    int ShowMessage(std::wstring_view text, std::wstring_view caption, unsigned flags,
                    bool ownerless) override {
        // The base class records the box in `messages`, where the tests look at it; its own result
        // is dropped in favour of the queued answer.
        StandInPrompts::ShowMessage(text, caption, flags, ownerless);
        // No is the answer that ends the run, so a check that asks more often than expected stops
        // here and does not go on asking forever.
        return next_ < answers.size() ? answers[next_++] : IDNO;
    }

private:
    size_t next_ = 0;
};

// A run of a 32-bit setup with the language's messages 8 and 9, stand-in boxes, no pause between
// evaluations, and a scratch folder holding a file and a folder.
class PrerequisiteTest : public testing::Test {
protected:
    void SetUp() override {
        // The reset has to come first, since it would wipe whatever was set before it.
        qz::Run() = RunState();
        qz::Run().Fields = &fields;
        qz::Run().Prompts = &prompts;
        qz::Run().CheckCycleDelay = std::chrono::milliseconds(0);
        // The message boxes are expected to carry this caption.
        qz::Run().Look.caption = L"Demo Setup";
        // Message 8 is the question whether to install, message 9 the request to restart the setup
        // after an address was opened.
        qz::Run().LanguageStrings =
            IniDocument::Parse(L"[Messages]\n8=" + kMessage8 + L"\n9=Please restart this setup.\n");
        // One real file and one real folder let each existence test be tried against the right
        // kind of object, the wrong kind, and nothing at all.
        ASSERT_TRUE(WriteWholeFile(File(), "present"));
        ASSERT_TRUE(CreateDirectoryW(Folder().c_str(), nullptr));
    }
    // The run state points at `fields` and `prompts`, which are members of this fixture, so it
    // must let go of them before they are destroyed.
    void TearDown() override { qz::Run() = RunState(); }

    std::wstring Scratch() const { return scratch.Path().wstring(); }
    std::wstring File() const { return Scratch() + L"\\present.txt"; }
    std::wstring Folder() const { return Scratch() + L"\\sub"; }
    // Nothing is ever created under this name. It serves as a condition that cannot come true, and
    // as an installer path that no test expects to be run.
    std::wstring Missing() const { return Scratch() + L"\\missing"; }

    // CheckPrerequisite on `entry`: nullopt when it returned, else the exit code the run ended with.
    static std::optional<uint32_t> Check(const std::wstring& entry) {
        // Only RunEnd is caught; any other exception still fails the test.
        try {
            CheckPrerequisite(qz::Run(), entry);
        } catch (const RunEnd& end) {
            return end.exitCode;
        }
        return std::nullopt;
    }

    static std::wstring Entry(const std::vector<std::wstring>& fields) {
        std::wstring entry;
        // The separator is added once there is text before it, so the first field must not be
        // empty. Later empty fields are kept: "a", "" and "b" give "a*?*?b".
        for (const auto& field : fields) entry += (entry.empty() ? L"" : L"*?") + field;
        return entry;
    }

    // Declared in the fixture and not in the tests, so that both objects live as long as the run
    // state points at them.
    testing_support::StandInFields fields;
    AnsweringPrompts prompts;
    fixtures::ScratchFolder scratch{L"qzprereq-"};
};

TEST_F(PrerequisiteTest, EntriesNeedFiveOrSixFields) {
    using Fields = std::vector<std::wstring>;
    // Expected fields, or nullopt for a refused entry. With five fields the sixth is filled in as
    // empty. The row of five bare separators splits into six empty pieces, loses the last, counts
    // as five and is accepted; four or seven fields are refused.
    const struct {
        const wchar_t* entry;
        std::optional<Fields> fields;
    } cases[] = {
        {L"P*?I*?ANY*?FILE EXISTS*?S*?L", Fields{L"P", L"I", L"ANY", L"FILE EXISTS", L"S", L"L"}},
        {L"P*?I*?ANY*?FILE EXISTS*?S", Fields{L"P", L"I", L"ANY", L"FILE EXISTS", L"S", L""}},
        // The empty last field does not survive the splitting; the entry counts as five fields.
        {L"P*?I*?ANY*?FILE EXISTS*?S*?", Fields{L"P", L"I", L"ANY", L"FILE EXISTS", L"S", L""}},
        {L"*?*?*?*?*?", Fields{L"", L"", L"", L"", L"", L""}},
        {L"P*?I*?ANY*?FILE EXISTS", std::nullopt},
        {L"P*?I*?ANY*?FILE EXISTS*?S*?L*?X", std::nullopt},
        {L"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.entry));
        EXPECT_EQ(SplitPrerequisiteEntry(c.entry), c.fields);
    }

    // A malformed entry is passed over without a box, whatever it would test.
    const std::wstring missing = Missing();
    // Seven fields and four fields, both naming a file that does not exist: if either entry were
    // evaluated, a box would appear.
    for (const auto& entry : {Entry({L"P", L"I", L"ANY", L"FILE EXISTS", missing, L"", L"extra"}),
                              Entry({L"P", L"I", L"FILE EXISTS", missing})}) {
        EXPECT_EQ(Check(entry), std::nullopt);
    }
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(PrerequisiteTest, RegistrySubjectsSplitAtTheLastBackslash) {
    const struct {
        const wchar_t* subject;
        const wchar_t* keyPath;
        const wchar_t* valueName;
    } cases[] = {
        {L"HKLM\\SOFTWARE\\Vendor\\Product\\Version", L"SOFTWARE\\Vendor\\Product", L"Version"},
        {L"HKLM\\SOFTWARE\\Vendor\\Product\\", L"SOFTWARE\\Vendor\\Product", L""},  // default value
        {L"HKLM\\Solo", L"Solo", L"Solo"},                                          // one name serves as both
        {L"HKLM\\", L"", L""},
        {L"HKLM", L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.subject));
        // The second argument picks the half: true gives the key path without its root, false the
        // value name. Without any backslash, as in "HKLM", both halves are empty.
        EXPECT_EQ(SplitRegistryPath(c.subject, true), c.keyPath);
        EXPECT_EQ(SplitRegistryPath(c.subject, false), c.valueName);
    }
}

TEST_F(PrerequisiteTest, RegistryDataTextByType) {
    auto bytes = [](std::initializer_list<uint8_t> list) { return std::vector<uint8_t>(list); };
    // Builds string data as the registry usually stores it, with the closing null included: the 7
    // characters of "C:\\Apps" give (7 + 1) * 2 = 16 bytes. The expected text has no trace of that
    // null.
    auto text = [](const std::wstring& s) {
        const auto* p = reinterpret_cast<const uint8_t*>(s.c_str());
        return std::vector<uint8_t>(p, p + (s.size() + 1) * sizeof(wchar_t));
    };
    // Strings come back as they are, a double word as a signed decimal number read low byte first,
    // and every other type here as two-digit upper-case hex bytes joined by commas. Missing data
    // gives an empty text.
    const struct {
        const char* what;
        RegistryValue value;
        const wchar_t* data;
    } cases[] = {
        {"string", {REG_SZ, text(L"C:\\Apps")}, L"C:\\Apps"},
        {"expandable string, not expanded", {REG_EXPAND_SZ, text(L"%SystemRoot%\\x")}, L"%SystemRoot%\\x"},
        {"double word", {REG_DWORD, bytes({4, 0, 0, 0})}, L"4"},
        {"double word, signed", {REG_DWORD, bytes({0xFF, 0xFF, 0xFF, 0xFF})}, L"-1"},
        {"binary", {REG_BINARY, bytes({0x01, 0xAB, 0xFF})}, L"01,AB,FF"},
        {"empty binary", {REG_BINARY, {}}, L""},
        {"quad word as bytes", {REG_QWORD, bytes({1, 0, 0, 0, 0, 0, 0, 0})}, L"01,00,00,00,00,00,00,00"},
        {"multi-string as bytes", {REG_MULTI_SZ, bytes({0x41, 0, 0, 0, 0, 0})}, L"41,00,00,00,00,00"},
        {"empty string", {REG_SZ, {}}, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RegistryDataText(c.value), c.data);
    }
}

// Lies under HKLM\\SOFTWARE, which 64-bit Windows keeps separately for 32-bit and 64-bit programs;
// the test of the registry views depends on that.
const std::wstring kTestKey = L"SOFTWARE\\QzPrerequisiteTest";

TEST_F(PrerequisiteTest, EachKindHoldsOrNot) {
    const std::wstring product = kTestKey + L"\\Product";
    ScopedRegistryValues values;
    // All values go into the 32-bit view, because the loop below asks on behalf of a 32-bit setup
    // with platform "ANY", which reads that view. The empty name is the key's default value.
    ASSERT_TRUE(values.Set(HKEY_LOCAL_MACHINE, product, kView32, L"", std::wstring(L"default text")));
    ASSERT_TRUE(values.Set(HKEY_LOCAL_MACHINE, product, kView32, L"Path", std::wstring(L"C:\\Apps\\Demo")));
    ASSERT_TRUE(values.Set(HKEY_LOCAL_MACHINE, product, kView32, L"Level", DWORD{4}));
    ASSERT_TRUE(values.Set(HKEY_LOCAL_MACHINE, product, kView32, L"Blob",
                           RegistryValue{REG_BINARY, {0x01, 0xAB, 0xFF}}));
    // A key that exists and has a value but no default one, so a test for the default value must
    // fail although the key is there.
    ASSERT_TRUE(values.Set(HKEY_LOCAL_MACHINE, kTestKey + L"\\NoDefault", kView32, L"Other", DWORD{1}));

    const std::wstring key = L"HKLM\\" + product, missingKey = L"HKLM\\" + kTestKey + L"\\Missing";
    const std::wstring file = File(), folder = Folder(), missing = Missing();
    const std::wstring versioned = fixtures::FixturePath(L"verlow.dll");  // 1.2.3.4
    // Without version information the file counts as version 0, so it satisfies "greater or equal
    // 0".
    const std::wstring unversioned = fixtures::FixturePath(L"verless.dll");
    const struct {
        std::wstring kind, subject, limit;
        bool holds;
    } cases[] = {
        {L"FILE EXISTS", file, L"", true},
        {L"FILE EXISTS", missing, L"", false},
        {L"FILE EXISTS", folder, L"", false},  // a folder is no file
        {L"FILE DOESN'T EXIST", missing, L"", true},
        {L"FILE DOESN'T EXIST", file, L"", false},
        {L"FOLDER EXISTS", folder, L"", true},
        {L"FOLDER EXISTS", file, L"", false},
        {L"FOLDER DOESN'T EXIST", missing, L"", true},
        {L"FOLDER DOESN'T EXIST", folder, L"", false},
        {L"FILE VERSION GREATER OR EQUAL", versioned, L"1.2.3.4", true},
        {L"FILE VERSION GREATER OR EQUAL", versioned, L"1.2.3.5", false},
        {L"FILE VERSION GREATER OR EQUAL", missing, L"1.0", false},  // 0.0.0.0
        {L"FILE VERSION GREATER OR EQUAL", unversioned, L"0", true},
        {L"FILE VERSION LESS OR EQUAL", versioned, L"1.2.3.4", true},
        {L"FILE VERSION LESS OR EQUAL", versioned, L"1.2", false},
        {L"FILE VERSION LESS OR EQUAL", missing, L"0.0.0.1", true},
        {L"VARIABLE GREATER OR EQUAL", L"2.5", L"2.4", true},
        {L"VARIABLE GREATER OR EQUAL", L"2.5", L"2.10", false},  // versions, not decimals
        {L"VARIABLE LESS OR EQUAL", L"2.5", L"2.4", false},
        {L"VARIABLE LESS OR EQUAL", L"2.5", L"2.5", true},
        {L"REGISTRY KEY EXISTS", key, L"", true},
        {L"REGISTRY KEY EXISTS", L"hkey_local_machine\\" + product, L"", true},
        {L"REGISTRY KEY EXISTS", missingKey, L"", false},
        {L"REGISTRY KEY EXISTS", L"HKCU\\Software", L"", true},
        {L"REGISTRY KEY EXISTS", L"HKEY_USERS\\.DEFAULT", L"", true},
        {L"REGISTRY KEY EXISTS", L"HKCR\\CLSID", L"", true},
        {L"REGISTRY KEY DOESN'T EXIST", missingKey, L"", true},
        {L"REGISTRY KEY DOESN'T EXIST", key, L"", false},
        {L"REGISTRY VALUE EXISTS", key + L"\\Path", L"", true},
        {L"REGISTRY VALUE EXISTS", key + L"\\", L"", true},  // the default value
        {L"REGISTRY VALUE EXISTS", L"HKLM\\" + kTestKey + L"\\NoDefault\\", L"", false},
        {L"REGISTRY VALUE EXISTS", key + L"\\Nope", L"", false},
        {L"REGISTRY VALUE EXISTS", missingKey + L"\\Path", L"", false},
        {L"REGISTRY VALUE DOESN'T EXIST", key + L"\\Nope", L"", true},
        {L"REGISTRY VALUE DOESN'T EXIST", missingKey + L"\\Path", L"", true},
        {L"REGISTRY VALUE DOESN'T EXIST", key + L"\\Path", L"", false},
        {L"REGISTRY VALUE CONTENTS", key + L"\\Path", L"Apps", true},
        {L"REGISTRY VALUE CONTENTS", key + L"\\Path", L"apps", false},  // case counts
        {L"REGISTRY VALUE CONTENTS", key + L"\\Path", L"", true},
        {L"REGISTRY VALUE CONTENTS", key + L"\\Blob", L"AB,FF", true},
        {L"REGISTRY VALUE CONTENTS", key + L"\\Level", L"4", true},
        {L"REGISTRY VALUE CONTENTS", key + L"\\", L"default", true},
        {L"REGISTRY VALUE CONTENTS", key + L"\\Nope", L"", false},
        {L"REGISTRY VALUE DOESN'T CONTENT", key + L"\\Path", L"Other", true},
        {L"REGISTRY VALUE DOESN'T CONTENT", key + L"\\Path", L"Apps", false},
        {L"REGISTRY VALUE DOESN'T CONTENT", key + L"\\Nope", L"", true},
        {L"REGISTRY VALUE DOESN'T CONTENT", missingKey + L"\\Path", L"Apps", true},
        {L"REGISTRY VALUE GREATER OR EQUAL", key + L"\\Level", L"4.0", true},  // 4 reads as 4.0.0.0
        {L"REGISTRY VALUE GREATER OR EQUAL", key + L"\\Level", L"4.1", false},
        {L"REGISTRY VALUE GREATER OR EQUAL", key + L"\\Nope", L"0", false},
        {L"REGISTRY VALUE LESS OR EQUAL", key + L"\\Level", L"4.0", true},
        {L"REGISTRY VALUE LESS OR EQUAL", key + L"\\Level", L"3.9", false},
        {L"REGISTRY VALUE LESS OR EQUAL", key + L"\\Nope", L"9", false},
        // What cannot be tested does not hold the setup back.
        {L"", missing, L"", true},
        {L"FILE IS NEWER", missing, L"", true},
        {L"REGISTRY KEY EXISTS", L"HKEY_CURRENT_CONFIG\\Software", L"", true},
        {L"REGISTRY VALUE EXISTS", L"HKCC\\Software\\Nope", L"", true},
        {L"REGISTRY KEY EXISTS", L"HKLM", L"", true},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, as all rows share the same EXPECT line.
        SCOPED_TRACE(Narrow(c.kind + L" " + c.subject + L" " + c.limit));
        // The order here is kind, subject, limit, platform, which is not the order of an entry's
        // fields. The last argument, false, says the setup is 32-bit.
        EXPECT_EQ(PrerequisiteHolds({c.kind, c.subject, c.limit, L"ANY"}, false), c.holds);
    }
}

// The platform field chooses the registry view: 64-bit for "64-BIT", the setup's own for "ANY",
// and the 32-bit view for anything else.
TEST_F(PrerequisiteTest, RegistryViewFollowsThePlatformField) {
    ScopedRegistryValues values;
    // Written to the 64-bit view alone, so the value is found exactly when the test reads that
    // view.
    ASSERT_TRUE(values.Set(HKEY_LOCAL_MACHINE, kTestKey + L"\\Wide", kView64, L"Flag", DWORD{1}));
    const std::wstring subject = L"HKLM\\" + kTestKey + L"\\Wide\\Flag";
    // "64-BIT" wins even in a 32-bit setup, and only "ANY" follows the setup's own kind. The empty
    // field, "32-BIT" and the unknown "BOTH" read the 32-bit view even in a 64-bit setup and find
    // nothing.
    const struct {
        const wchar_t* platform;
        bool setup64Bit;
        bool found;
    } cases[] = {
        {L"64-BIT", false, true}, {L"ANY", true, true},     {L"ANY", false, false},
        {L"", true, false},       {L"32-BIT", true, false}, {L"BOTH", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(std::wstring(c.platform) + (c.setup64Bit ? L" 64-bit setup" : L"")));
        EXPECT_EQ(PrerequisiteHolds({L"REGISTRY VALUE EXISTS", subject, L"", c.platform}, c.setup64Bit), c.found);
        // The same choice of view must hold when only the key is asked for and no value.
        EXPECT_EQ(PrerequisiteHolds({L"REGISTRY KEY EXISTS", L"HKLM\\" + kTestKey + L"\\Wide", L"", c.platform},
                                    c.setup64Bit),
                  c.found);
    }
}

TEST_F(PrerequisiteTest, EntriesForTheOtherWindowsAreSkipped) {
    // Expected results hang on the machine: under WOW64, a 32-bit program on 64-bit Windows,
    // "64-BIT" entries apply and "32-BIT" ones do not; otherwise it is the reverse.
    const bool wow64 = TOSInfo::IsWOW64();
    EXPECT_EQ(PrerequisiteAppliesHere(L"64-BIT"), wow64);
    EXPECT_EQ(PrerequisiteAppliesHere(L"32-BIT"), !wow64);
    EXPECT_TRUE(PrerequisiteAppliesHere(L"ANY"));
    EXPECT_TRUE(PrerequisiteAppliesHere(L""));

    // Written in lower case: the field is compared upper-cased.
    const std::wstring other = wow64 ? L"32-bit" : L"64-bit", own = wow64 ? L"64-bit" : L"32-bit";
    // The condition would fail, so returning without a box shows that the entry was skipped before
    // it was evaluated.
    EXPECT_EQ(Check(Entry({L"P", Missing(), other, L"FILE EXISTS", Missing()})), std::nullopt);
    EXPECT_TRUE(prompts.messages.empty());
    // The same failing condition with the fitting platform: one box appears, the empty answer list
    // makes it a No, and the run ends.
    EXPECT_EQ(Check(Entry({L"P", Missing(), own, L"FILE EXISTS", Missing()})), kExitRequirement);
    EXPECT_EQ(prompts.messages.size(), 1u);
}

TEST_F(PrerequisiteTest, AHoldingConditionAsksNothing) {
    // The file is there, so the first evaluation already ends the check and the installer path,
    // which leads nowhere, is never used.
    EXPECT_EQ(Check(Entry({L"P", Missing(), L"ANY", L" file exists ", File()})), std::nullopt);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(PrerequisiteTest, WindowMessagesArePassedOverBeforeEachEvaluation) {
    // A run that ended inside a window message ends at the message pass.
    qz::Run().PendingEnd = kExitAborted;
    // The condition holds, so an evaluation would have returned normally. The exit code shows that
    // the pending end is looked at first.
    EXPECT_EQ(Check(Entry({L"P", Missing(), L"ANY", L"FILE EXISTS", File()})), kExitAborted);
}

TEST_F(PrerequisiteTest, NoEndsTheRunWithTheRequirementCode) {
    // A user variable is written as its name in angle brackets, a question mark and its value; the
    // product field of the entry refers to it.
    qz::Run().UserVariables = {L"<Product>?Demo Runtime"};
    prompts.answers = {IDNO};
    const std::wstring entry = Entry({L"<Product>", Missing(), L"ANY", L"FILE EXISTS", Missing()});
    EXPECT_EQ(Check(entry), kExitRequirement);
    ASSERT_EQ(prompts.messages.size(), 1u);
    const auto& box = prompts.messages[0];
    // The sentence must carry the variable's value, so the product field is expanded before it
    // replaces %s.
    EXPECT_TRUE(box.text.starts_with(L"This installation requires Demo Runtime to be installed on your computer."))
        << Narrow(box.text);
    // Every <#> of message 8 has to be replaced before the text reaches the box.
    EXPECT_EQ(box.text.find(L"<#>"), std::wstring::npos);
    EXPECT_EQ(box.caption, L"Demo Setup");
    EXPECT_EQ(box.flags, static_cast<unsigned>(MB_YESNO | MB_ICONWARNING));
    EXPECT_TRUE(box.ownerless);
}

// The installers are the probe program; the condition is the report it writes.
class PrerequisiteInstallerTest : public PrerequisiteTest {
protected:
    // Members are destroyed in reverse order, so the COM apartment outlives the probe program
    // declared after it.
    ComApartment com;
    fixtures::ProbeProgram probe{L"qzprereqinst-"};
};

TEST_F(PrerequisiteInstallerTest, YesRunsTheInstallerAndTestsAgain) {
    // <Marker> stands for the file the probe writes. It is absent at the first test and present at
    // the second, which makes the condition come true through the installer's own work.
    qz::Run().UserVariables = {L"<Product>?Demo Runtime", L"<Marker>?" + probe.ReportPath()};
    // A single Yes: if the condition still failed after the installer, the next box would get a No
    // and the run would end.
    prompts.answers = {IDYES};
    probe.Expect();
    // Five fields, the kind in mixed case with blanks, subject and installer through variables.
    const std::wstring entry =
        Entry({L"<Product>", probe.Exe() + L" /quiet /norestart", L"Any", L" File Exists", L"<Marker>"});
    EXPECT_EQ(Check(entry), std::nullopt);
    EXPECT_EQ(prompts.messages.size(), 1u);
    // Read without waiting. The check must itself have waited for the installer to finish, or its
    // second test would come too early.
    const auto report = probe.Report();
    ASSERT_TRUE(report) << "the installer did not run before the second test";
    // The installer field holds a whole command line, so the program is parted from its switches
    // and both arrive as separate arguments.
    EXPECT_EQ(report->arguments, (std::vector<std::wstring>{L"/quiet", L"/norestart"}));
}

TEST_F(PrerequisiteInstallerTest, AnInstallerThatDoesNotHelpIsOfferedAgain) {
    // The condition never comes true, so each Yes runs the installer and leads to another box; the
    // third box gets the No that ends the run.
    prompts.answers = {IDYES, IDYES, IDNO};
    probe.Expect();
    // The empty sixth field leaves a trailing separator, which is dropped in splitting, so this
    // counts as an entry of five fields.
    const std::wstring entry = Entry({L"Demo Runtime", probe.Exe(), L"ANY", L"FILE EXISTS", Missing(), L""});
    EXPECT_EQ(Check(entry), kExitRequirement);
    EXPECT_EQ(prompts.messages.size(), 3u);
    EXPECT_TRUE(probe.Report());
}

TEST_F(PrerequisiteInstallerTest, AnAddressIsOpenedAndTheRunEnds) {
    // Registers a scheme of the test's own with the probe as its handler, so opening the address
    // starts the probe and no browser.
    fixtures::ScopedUrlScheme scheme(L"qzprereq", probe.Exe());
    ASSERT_TRUE(scheme.Written());
    prompts.answers = {IDYES};
    probe.Expect();
    const std::wstring entry =
        Entry({L"Demo Runtime", L"qzprereq:get-runtime", L"ANY", L"FILE EXISTS", Missing()});
    // After a Yes to an address the run ends with the requirement code and no second test, as the
    // user has to fetch the product first.
    EXPECT_EQ(Check(entry), kExitRequirement);
    // Message 8 with the question comes first, then message 9; the single queued answer belongs to
    // the first.
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1].text, L"Please restart this setup.");
    // An opened address is not waited for, so the report may come after Check has returned and the
    // test has to wait for it.
    const auto report = probe.WaitForReport();
    ASSERT_TRUE(report);
    // The handler receives the complete address, scheme included, as one argument.
    EXPECT_EQ(report->arguments, (std::vector<std::wstring>{L"qzprereq:get-runtime"}));
}

TEST_F(PrerequisiteInstallerTest, ASilentRunInstallsWithoutAsking) {
    qz::Run().SilentMode = true;
    probe.Expect();
    // The condition is the probe's own report, so it fails at first and holds once the installer
    // has run.
    const std::wstring entry =
        Entry({L"Demo Runtime", probe.Exe(), L"ANY", L"FILE EXISTS", probe.ReportPath()});
    EXPECT_EQ(Check(entry), std::nullopt);
    EXPECT_TRUE(prompts.messages.empty());
    // With no box to confirm it, the report is the proof that the installer ran.
    EXPECT_TRUE(probe.Report());
}

// Nobody can answer No in a silent run: an installer that leaves the product missing ends it
// instead of being run again and again.
TEST_F(PrerequisiteInstallerTest, ASilentRunTriesTheInstallerOnce) {
    qz::Run().SilentMode = true;
    probe.Expect();
    const std::wstring entry = Entry({L"Demo Runtime", probe.Exe(), L"ANY", L"FILE EXISTS", Missing()});
    // The file stays missing after the one attempt, so the run ends with the same code a No would
    // give.
    EXPECT_EQ(Check(entry), kExitRequirement);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(probe.Report());

    // An address: opened without message 9, and the run ends.
    fixtures::ScopedUrlScheme scheme(L"qzprereq", probe.Exe());
    ASSERT_TRUE(scheme.Written());
    // Called again because a second launch of the probe is to be observed.
    probe.Expect();
    const std::wstring web = Entry({L"Demo Runtime", L"qzprereq:silent", L"ANY", L"FILE EXISTS", Missing()});
    EXPECT_EQ(Check(web), kExitRequirement);
    // Still empty after both halves of the test: neither the question nor the restart message was
    // shown.
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(probe.WaitForReport());
}

}  // namespace
}  // namespace qz
