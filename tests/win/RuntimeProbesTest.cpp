/*
 * Writes under HKEY_LOCAL_MACHINE what an installed runtime leaves there, asks the probes and
 * compares their answers. Some probes answer with a level, an index into a table of names with
 * kNotInstalled for none; others answer with a version text, where "0.0" or an empty text means
 * none. The cases are tables: each one puts its writes into its own ScopedRegistryValues and
 * relies on those of the case before being gone. Most probes are told whether the setup is 64-bit,
 * which selects the registry view. The tests need the right to write to that hive.
 */
#include "system/RuntimeProbes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/text/TextCodec.h"
#include "tests/fixtures/ScopedRegistryValue.h"

namespace qz {
namespace {

using fixtures::ScopedRegistryValues;

std::string Narrow(std::wstring_view text) { return EncodeUtf8(std::wstring(text)); }

// One registry write of a case, under HKEY_LOCAL_MACHINE: a key alone, a text or a double word.
struct Write {
    std::wstring key;
    std::wstring name;
    // At most one of text and number is set. With neither, Apply hands on an empty optional text,
    // which is how a key alone is written.
    std::optional<std::wstring> text;
    std::optional<DWORD> number;
};
Write Key(std::wstring key) { return {std::move(key), L"", std::nullopt, std::nullopt}; }
Write Text(std::wstring key, std::wstring name, std::wstring text) {
    return {std::move(key), std::move(name), std::move(text), std::nullopt};
}
// The optional counts as set even for 0, so "Install 0" is written as a real double word and not
// as a key alone.
Write Number(std::wstring key, std::wstring name, DWORD number) {
    return {std::move(key), std::move(name), std::nullopt, number};
}

// These flags name the registry view outright, so the writes land in the same place whether the
// test program is 32-bit or 64-bit.
constexpr REGSAM kView32 = KEY_WOW64_32KEY;
constexpr REGSAM kView64 = KEY_WOW64_64KEY;

// The probes of a 32-bit setup read the 32-bit view: each test but the last asks as one.
constexpr bool kSetup32Bit = false;

class RuntimeProbesTest : public testing::Test {
protected:
    // The caller owns the values, so they outlast this call and are still there when the probe
    // runs. A failed ASSERT leaves only this function: the remaining writes are skipped, but the
    // calling test goes on to its checks.
    static void Apply(ScopedRegistryValues& values, const std::vector<Write>& writes, REGSAM view = kView32) {
        for (const Write& w : writes) {
            bool written = w.number ? values.Set(HKEY_LOCAL_MACHINE, w.key, view, w.name, *w.number)
                                    : values.Set(HKEY_LOCAL_MACHINE, w.key, view, w.name, w.text);
            ASSERT_TRUE(written) << Narrow(w.key) << "\\" << Narrow(w.name);
        }
    }
};

// Ends in a backslash, so that a version's key can be appended directly. It must stay above
// kFull40, which is built from it during initialisation in the order of definition.
const std::wstring kNdp = L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\";
const std::wstring kPolicy10 = L"SOFTWARE\\Microsoft\\.NETFramework\\Policy\\v1.0";
const std::wstring kClient35 = L"SOFTWARE\\Microsoft\\NET Framework Setup\\DotNetClient\\v3.5";
const Write kFull40 = Number(kNdp + L"v4\\Full", L"Install", 1);
// Lies in the same key as kFull40 and refines its level, so the cases list it together with that
// write.
Write Release(DWORD number) { return Number(kNdp + L"v4\\Full", L"Release", number); }

TEST_F(RuntimeProbesTest, DotNetLevelFollowsTheStepsInOrder) {
    // A framework already present would raise the levels below, so the test stops here instead of
    // reporting many misleading failures.
    ASSERT_EQ(GetDotNetLevel(kSetup32Bit), kNotInstalled) << "the prefix has a .NET Framework";
    const struct {
        const char* what;
        std::vector<Write> writes;
        // The steps run from old to new and a later match replaces the level. Release refines the
        // 8 of the full 4.0: from 378389 it is 9, 378675 and 378758 give 10, and 379893 or the
        // later 528040 give 11; 1000 leaves it at 8. When a value has the wrong type the level
        // reached so far stands: 2.0 gives 2, the text in 3.5 stops the probe, and the full 4.0 is
        // not reached.
        int level;
    } cases[] = {
        {"only the 1.0 policy key", {Key(kPolicy10)}, 0},
        {"1.1", {Number(kNdp + L"v1.1.4322", L"Install", 1)}, 1},
        {"2.0 with Install 0", {Number(kNdp + L"v2.0.50727", L"Install", 0)}, kNotInstalled},
        {"3.0 by InstallSuccess", {Number(kNdp + L"v3.0\\Setup", L"InstallSuccess", 1)}, 3},
        {"3.0 key without its value", {Key(kNdp + L"v3.0\\Setup")}, kNotInstalled},
        {"3.5", {Number(kNdp + L"v3.5", L"Install", 1)}, 4},
        {"3.5 SP1", {Number(kNdp + L"v3.5", L"Install", 1), Number(kNdp + L"v3.5", L"SP", 1)}, 6},
        {"3.5 SP1 and the 3.5 client: the later step wins with a lower level",
         {Number(kNdp + L"v3.5", L"Install", 1), Number(kNdp + L"v3.5", L"SP", 1),
          Number(kClient35, L"Install", 1)},
         5},
        {"4.0 client", {Number(kNdp + L"v4\\Client", L"Install", 1)}, 7},
        {"4.0 full without Release", {kFull40}, 8},
        {"Release 378389", {kFull40, Release(378389)}, 9},
        {"Release 378675", {kFull40, Release(378675)}, 10},
        {"Release 378758", {kFull40, Release(378758)}, 10},
        {"Release 379893", {kFull40, Release(379893)}, 11},
        {"a later release", {kFull40, Release(528040)}, 11},
        {"Release below 4.5", {kFull40, Release(1000)}, 8},
        {"everything up to 4.5.1",
         {Key(kPolicy10), Number(kNdp + L"v2.0.50727", L"Install", 1), Number(kNdp + L"v3.5", L"Install", 1),
          Number(kNdp + L"v4\\Client", L"Install", 1), kFull40, Release(378675)},
         10},
        // A value of another type is a registry error: the probe ends with what it has.
        {"Install as text ends the probe",
         {Number(kNdp + L"v2.0.50727", L"Install", 1), Text(kNdp + L"v3.5", L"Install", L"1"), kFull40},
         2},
        {"Release as text ends the probe", {kFull40, Text(kNdp + L"v4\\Full", L"Release", L"379893")}, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew in each round, so that a case does not see the writes of the one before.
        ScopedRegistryValues values;
        Apply(values, c.writes);
        EXPECT_EQ(GetDotNetLevel(kSetup32Bit), c.level);
    }
    EXPECT_EQ(LevelName(DotNetNames, 0), L"1.0");
    EXPECT_EQ(LevelName(DotNetNames, 10), L"4.5.1");
    EXPECT_EQ(LevelName(DotNetNames, 11), L"4.5.2");
    // Levels outside the table give an empty text and no error: kNotInstalled here, and 12 below,
    // one after the 4.5.2 at 11.
    EXPECT_EQ(LevelName(DotNetNames, kNotInstalled), L"");
    EXPECT_EQ(LevelName(DotNetNames, 12), L"");
}

// The name tables are part of the configuration format: a required level is stored as an index.
TEST_F(RuntimeProbesTest, LevelTablesKeepTheirOrder) {
    // A name inserted in the middle would shift the ones after it and so change the meaning of
    // stored levels. This is the 5 that the case with the 3.5 client expects above.
    EXPECT_EQ(DotNetNames[5], L"3.5 SP1 Client");
    EXPECT_EQ(DotNetNames[8], L"4.0 Full");
    EXPECT_EQ(SqlCompactNames[2], L"3.5 SP2");
    EXPECT_EQ(SqlCompactNames[3], L"4.0");
    // The level that 10.50.1600.1 gives in the SQL Server test: probe and table have to agree on
    // the index.
    EXPECT_EQ(SqlServerNames[9], L"2008 R2");
    EXPECT_EQ(SqlServerNames[11], L"2008 R2 SP2");
    EXPECT_EQ(SqlServerNames[14], L"2014");
}

TEST_F(RuntimeProbesTest, ParseDecimalIgnoresTheLocale) {
    const struct {
        const wchar_t* text;
        // No value means that the text is not a number as a whole. One sign, one point and an
        // exponent are accepted, and a digit may be missing on one side of the point, as in ".5"
        // and "5.", but not on both. Spaces or other characters left over at either end refuse the
        // text.
        std::optional<double> value;
    } cases[] = {
        {L"11.0", 11.0},
        {L"10", 10.0},
        {L"1.8", 1.8},
        {L"-2.5", -2.5},
        {L"+3", 3.0},
        {L".5", 0.5},
        {L"5.", 5.0},
        {L"1e2", 100.0},
        {L"1,5", std::nullopt},  // the comma of some locales is no separator here
        {L"DC", std::nullopt},
        {L"", std::nullopt},
        {L".", std::nullopt},
        {L"10.1.3", std::nullopt},
        {L" 1", std::nullopt},
        {L"1 ", std::nullopt},
        {L"inf", std::nullopt},
        {L"nan", std::nullopt},
        {L"0x10", std::nullopt},
        {L"1e", std::nullopt},
        {L"1.x", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        // Compared exactly, so 1.8 has to come out as the same double that the compiler makes of
        // the literal.
        EXPECT_EQ(ParseDecimal(c.text), c.value);
    }
}

const std::wstring kReader = L"SOFTWARE\\Adobe\\Acrobat Reader\\";

TEST_F(RuntimeProbesTest, ReaderVersionIsTheGreatestNumericSubkey) {
    // "0.0" is the answer when no version is found, so here it shows that the cases start from
    // nothing.
    ASSERT_EQ(GetReaderVersion(), L"0.0") << "the prefix has Adobe Reader";
    const struct {
        std::vector<std::wstring> subkeys;
        // The names compare as numbers: 11.0 beats 9.0, though as text "9.0" would come last, and
        // 2015 beats 11.0. The winner is then shortened, so that "11.05" gives "11.0".
        const wchar_t* version;
    } cases[] = {
        {{L"9.0", L"10.0", L"11.0", L"DC"}, L"11.0"},
        {{L"11.0", L"9.0"}, L"11.0"},
        {{L"DC"}, L"0.0"},
        {{L"10.1.3", L"9.0"}, L"9.0"},  // not a number: skipped
        {{L"11.05"}, L"11.0"},          // major and the first digit of the minor
        {{L"11.0", L"2015"}, L"2015"},  // a name without a minor is kept whole
        {{L"0"}, L"0.0"},               // not greater than nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.version));
        ScopedRegistryValues values;
        std::vector<Write> writes;
        // Keys without values are enough, since the version is taken from the subkey's name.
        for (const auto& name : c.subkeys) writes.push_back(Key(kReader + name));
        Apply(values, writes);
        EXPECT_EQ(GetReaderVersion(), c.version);
    }
}

const std::wstring kJava = L"SOFTWARE\\JavaSoft\\Java Runtime Environment\\";

TEST_F(RuntimeProbesTest, JavaVersionTakesOnlyTheOneDotNaming) {
    ASSERT_EQ(GetJavaVersion(kSetup32Bit), L"0.0") << "the prefix has a Java runtime";
    const struct {
        std::vector<std::wstring> subkeys;
        // The answer is the first three characters of a name: "1.8.0_45" gives "1.8". A name
        // counts only with a point in second place and a digit after it, so "10", "1." and "1.x"
        // are passed over.
        const wchar_t* version;
    } cases[] = {
        {{L"1.6", L"1.6.0_31", L"1.7", L"1.7.0_67", L"1.8"}, L"1.8"},
        {{L"1.8.0_45"}, L"1.8"},
        {{L"1.8", L"1.6"}, L"1.8"},
        {{L"10", L"9"}, L"0.0"},  // second character not "."
        {{L"1."}, L"0.0"},        // two characters only
        {{L"1.x", L"1.5"}, L"1.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.version));
        ScopedRegistryValues values;
        std::vector<Write> writes;
        for (const auto& name : c.subkeys) writes.push_back(Key(kJava + name));
        Apply(values, writes);
        EXPECT_EQ(GetJavaVersion(kSetup32Bit), c.version);
    }
}

const std::wstring kExplorer = L"SOFTWARE\\Microsoft\\Internet Explorer";

TEST_F(RuntimeProbesTest, IEVersionPrefersSvcVersion) {
    const struct {
        const char* what;
        // Both are handed to Set in each case, an empty one standing for an absent value. This
        // test does not first check that the prefix has no Internet Explorer, so neither value may
        // be left out.
        std::optional<std::wstring> version, svcVersion;
        const wchar_t* answer;
    } cases[] = {
        {"both", L"9.11.9600.17420", L"11.0.9600.17420", L"11.0.9600.17420"},
        {"Version only", L"8.0.6001.18702", std::nullopt, L"8.0.6001.18702"},
        {"svcVersion only", std::nullopt, L"10.0.9200.16521", L"10.0.9200.16521"},
        {"neither", std::nullopt, std::nullopt, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedRegistryValues values;
        ASSERT_TRUE(values.Set(HKEY_LOCAL_MACHINE, kExplorer, kView32, L"Version", c.version));
        ASSERT_TRUE(values.Set(HKEY_LOCAL_MACHINE, kExplorer, kView32, L"svcVersion", c.svcVersion));
        EXPECT_EQ(GetIEVersion(kSetup32Bit), c.answer);
    }
    // A value of another type counts as absent.
    ScopedRegistryValues values;
    ASSERT_TRUE(values.Set(HKEY_LOCAL_MACHINE, kExplorer, kView32, L"Version", std::wstring(L"9.0")));
    // svcVersion comes first when it is a text, so the answer "9.0" shows that its type is checked
    // before it is preferred.
    ASSERT_TRUE(values.Set(HKEY_LOCAL_MACHINE, kExplorer, kView32, L"svcVersion", DWORD{11}));
    EXPECT_EQ(GetIEVersion(kSetup32Bit), L"9.0");
}

const std::wstring kCompact35 = L"SOFTWARE\\Microsoft\\Microsoft SQL Server Compact Edition\\v3.5\\ENU";
const std::wstring kCompact40 = L"SOFTWARE\\Microsoft\\Microsoft SQL Server Compact Edition\\v4.0\\ENU";

TEST_F(RuntimeProbesTest, SqlCompactLevel) {
    ASSERT_EQ(GetSqlCompactLevel(kSetup32Bit), kNotInstalled) << "the prefix has SQL Server Compact";
    const std::wstring version = L"DesktopRuntimeVersion", servicePack = L"DesktopRuntimeServicePackLevel";
    const struct {
        const char* what;
        std::vector<Write> writes;
        // The version text has to begin with "3.5" before the service pack counts: 3.5.8080.0 with
        // "2" gives 2, while 3.0.1 with "2" gives nothing. A 4.0 version gives 3 whatever 3.5 has.
        // The point belongs to the match, so "40.1" is not taken for a 4.x.
        int level;
    } cases[] = {
        {"3.5", {Text(kCompact35, version, L"3.5.5386.0")}, 0},
        {"3.5 SP1", {Text(kCompact35, version, L"3.5.5692.0"), Text(kCompact35, servicePack, L"1")}, 1},
        {"3.5 SP2", {Text(kCompact35, version, L"3.5.8080.0"), Text(kCompact35, servicePack, L"2")}, 2},
        {"3.5 SP2 and 4.0",
         {Text(kCompact35, version, L"3.5.8080.0"), Text(kCompact35, servicePack, L"2"),
          Text(kCompact40, version, L"4.0.8482.1")},
         3},
        {"4.0 only", {Text(kCompact40, version, L"4.0.8876.1")}, 3},
        {"3.0 under the 3.5 key",
         {Text(kCompact35, version, L"3.0.1"), Text(kCompact35, servicePack, L"2")},
         kNotInstalled},
        {"a service pack without 3.5", {Text(kCompact35, servicePack, L"2")}, kNotInstalled},
        {"40 is no 4.x", {Text(kCompact40, version, L"40.1")}, kNotInstalled},
        // Read as text: a double word counts as absent.
        {"service pack as a double word",
         {Text(kCompact35, version, L"3.5.8080.0"), Number(kCompact35, servicePack, 2)},
         0},
        {"version as a double word", {Number(kCompact40, version, 4)}, kNotInstalled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedRegistryValues values;
        Apply(values, c.writes);
        EXPECT_EQ(GetSqlCompactLevel(kSetup32Bit), c.level);
    }
}

// The number is the version times ten: 90 for 9.0, 120 for 12.0. 2008 and 2008 R2 share the key
// 100, and only the version text, 10.0 or 10.50, tells them apart.
std::wstring ClientTools(const wchar_t* number) {
    return L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\" + std::wstring(number) +
           L"\\Tools\\ClientSetup\\CurrentVersion";
}
const std::wstring kExpress =
    L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\SQLEXPRESS\\MSSQLServer\\CurrentVersion";
// The name of the value; the keys above happen to end in the same word.
const std::wstring kCurrent = L"CurrentVersion";

TEST_F(RuntimeProbesTest, SqlServerLevelFromClientToolsElseExpress) {
    ASSERT_EQ(GetSqlServerLevel(kSetup32Bit), kNotInstalled) << "the prefix has SQL Server";
    const struct {
        const char* what;
        std::vector<Write> writes;
        // The client tools keys are read from old to new and the last one that matches decides:
        // 10.50.4000.0 gives 11, and 11.0.2100.60 beside it makes that 12. A text that matches
        // nothing changes nothing, so 9.00.2047.00 keeps its 1 beside "13.0". Express is asked
        // only if no client tools key matched, whether there is none or, as with "7.0", its
        // version is unknown.
        int level;
    } cases[] = {
        {"2005", {Text(ClientTools(L"90"), kCurrent, L"9.00.1399.06")}, 0},
        {"2005 SP4", {Text(ClientTools(L"90"), kCurrent, L"9.00.5000.00")}, 4},
        {"2008", {Text(ClientTools(L"100"), kCurrent, L"10.0.1600.22")}, 5},
        {"2008 SP3", {Text(ClientTools(L"100"), kCurrent, L"10.00.5500.0")}, 8},
        {"2008 R2", {Text(ClientTools(L"100"), kCurrent, L"10.50.1600.1")}, 9},
        {"2008 R2 SP2", {Text(ClientTools(L"100"), kCurrent, L"10.50.4000.0")}, 11},
        {"2008 R2 SP2 and 2012",
         {Text(ClientTools(L"100"), kCurrent, L"10.50.4000.0"),
          Text(ClientTools(L"110"), kCurrent, L"11.0.2100.60")},
         12},
        {"2012 SP1", {Text(ClientTools(L"110"), kCurrent, L"11.0.3000.0")}, 13},
        {"2012 SP1, other spelling", {Text(ClientTools(L"110"), kCurrent, L"11.00.3000.00")}, 13},
        {"2014", {Text(ClientTools(L"120"), kCurrent, L"12.0.2000.8")}, 14},
        {"a later key that matches nothing keeps the level",
         {Text(ClientTools(L"90"), kCurrent, L"9.00.2047.00"), Text(ClientTools(L"110"), kCurrent, L"13.0")},
         1},
        {"a later key with a lower version wins",
         {Text(ClientTools(L"110"), kCurrent, L"11.0.2100.60"),
          Text(ClientTools(L"120"), kCurrent, L"12.0.2000.8")},
         14},
        {"only Express 2008 R2", {Text(kExpress, kCurrent, L"10.50.1600.1")}, 9},
        // Express tests "10.5", the client tools "10.50".
        {"Express 10.5", {Text(kExpress, kCurrent, L"10.5.1600")}, 9},
        {"client tools 10.5", {Text(ClientTools(L"100"), kCurrent, L"10.5.1600")}, kNotInstalled},
        {"only Express 2005 SP2", {Text(kExpress, kCurrent, L"9.00.3042.00")}, 2},
        {"only Express 2012 SP1", {Text(kExpress, kCurrent, L"11.00.3000.00")}, 13},
        {"client tools found: Express not asked",
         {Text(ClientTools(L"90"), kCurrent, L"9.00.5000.00"), Text(kExpress, kCurrent, L"12.0.2000.8")},
         4},
        {"client tools that match nothing: Express asked",
         {Text(ClientTools(L"100"), kCurrent, L"7.0"), Text(kExpress, kCurrent, L"11.0.2100.60")},
         12},
        {"client tools key without the value", {Key(ClientTools(L"100"))}, kNotInstalled},
        {"a double word counts as absent", {Number(ClientTools(L"120"), kCurrent, 12)}, kNotInstalled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedRegistryValues values;
        Apply(values, c.writes);
        EXPECT_EQ(GetSqlServerLevel(kSetup32Bit), c.level);
    }
}

// A 64-bit setup reads the 64-bit view, except for Reader, which is always read in the 32-bit one.
TEST_F(RuntimeProbesTest, RegistryViewFollowsTheSetupButReaderIsAlways32Bit) {
    // Each round has two halves: first the values lie in the setup's own view and are found, then
    // only in the other view and are missed. The first half shows that the values themselves are
    // valid, so a miss in the second can come only from the view.
    for (const bool setup64Bit : {false, true}) {
        SCOPED_TRACE(setup64Bit ? "64-bit setup" : "32-bit setup");
        const REGSAM own = setup64Bit ? kView64 : kView32, other = setup64Bit ? kView32 : kView64;
        {
            // The block ends before the second half writes, so that nothing is left in the setup's
            // own view.
            ScopedRegistryValues values;
            Apply(values,
                  {Number(kNdp + L"v2.0.50727", L"Install", 1), Key(kJava + L"1.7"),
                   Text(kCompact40, L"DesktopRuntimeVersion", L"4.0.8876.1"),
                   Text(ClientTools(L"120"), kCurrent, L"12.0.2000.8")},
                  own);
            // Reader goes into the 32-bit view in both rounds, so a 64-bit setup has to find it
            // outside its own view.
            Apply(values, {Key(kReader + L"11.0")}, kView32);
            EXPECT_EQ(GetDotNetLevel(setup64Bit), 2);
            EXPECT_EQ(GetJavaVersion(setup64Bit), L"1.7");
            EXPECT_EQ(GetSqlCompactLevel(setup64Bit), 3);
            EXPECT_EQ(GetSqlServerLevel(setup64Bit), 14);
            EXPECT_EQ(GetReaderVersion(), L"11.0");
        }
        {
            ScopedRegistryValues values;
            Apply(values,
                  {Number(kNdp + L"v2.0.50727", L"Install", 1), Key(kJava + L"1.7"),
                   Text(kCompact40, L"DesktopRuntimeVersion", L"4.0.8876.1"),
                   Text(ClientTools(L"120"), kCurrent, L"12.0.2000.8")},
                  other);
            // The reverse for Reader: in the 64-bit view it is missed, even in the round where
            // that is the setup's own.
            Apply(values, {Key(kReader + L"11.0")}, kView64);
            // This half needs a 64-bit Windows. A 32-bit one has a single view and ignores the
            // flags, so the values would be found.
            EXPECT_EQ(GetDotNetLevel(setup64Bit), kNotInstalled);
            EXPECT_EQ(GetJavaVersion(setup64Bit), L"0.0");
            EXPECT_EQ(GetSqlCompactLevel(setup64Bit), kNotInstalled);
            EXPECT_EQ(GetSqlServerLevel(setup64Bit), kNotInstalled);
            EXPECT_EQ(GetReaderVersion(), L"0.0");
        }
    }
}

}  // namespace
}  // namespace qz
