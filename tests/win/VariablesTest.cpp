/*
 * Expands texts holding names in angle brackets, such as <InstallDir>, and compares the results
 * with fixed strings or with other expansions. Values come from the keys given to Configure, the
 * global state behind qz::Run(), the `fields` object and Windows itself: its registry, folders and
 * environment. Several tests depend on order, since they set a source, expand, change the source
 * and expand again to see whether the new value shows. Registry values are planted through
 * ScopedRegistryValue objects, while environment variables are removed by hand at the end of their
 * test.
 */
#include "config/Variables.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/UserVariables.h"
#include "core/variables/VariableText.h"
#include "platform/RegistryKey.h"
#include "platform/ShellFolders.h"
#include "run/SetupLog.h"
#include "tests/fixtures/ScopedRegistryValue.h"
#include "tests/win/VariableTestRun.h"

namespace qz {
namespace {

using fixtures::ScopedRegistryValue;
using testing_support::VariableRunTest;

class VariablesTest : public VariableRunTest {};

// A kilobyte of ordinary text: brackets, percent signs, but no variable.
std::wstring PlainKilobyte() {
    std::wstring text;
    while (text.size() < 1024) text += L"Copy the files of 'Product' (100% < 2 > 1) to the folder. ";
    // The loop adds whole sentences of 58 characters and overshoots: 18 of them make 1044. The cut
    // brings the text to exactly 1024, ending in mid-sentence. The "< 2 >" in it looks like a name
    // in brackets but is none.
    return text.substr(0, 1024);
}

TEST_F(VariablesTest, TextsWithoutSystemNamesMakeNoSystemLookup) {
    Configure(L"[Setup]\nAppName=App\n");
    // An entry is the name, a question mark and the value. This value holds two further names, so
    // expanding <Mine> also has to resolve <AppName> and <InstallDir>, which come from the
    // configuration and the fields.
    qz::Run().UserVariables = {L"<Mine>?<AppName> in <InstallDir>"};
    fields.installDir = L"C:\\App";
    // The counter is compared with this starting value, not with zero, so lookups made earlier in
    // the process do not matter.
    const uint64_t before = BuiltInSystemLookups();
    for (const std::wstring& text : {PlainKilobyte(), std::wstring(L"<Mine>, <UserName>, <%NO_SUCH_VAR%>"),
                                     std::wstring(L"<ExitCode><#>"), std::wstring()})
        ExpandVariables(text);
    EXPECT_EQ(BuiltInSystemLookups(), before);

    // A name in the text is looked up (the program folder may take a second look, at the
    // shell's folder, where the registry names none).
    ExpandVariables(PlainKilobyte() + L"<ProgramFiles>");
    const uint64_t afterProgramFiles = BuiltInSystemLookups();
    EXPECT_GT(afterProgramFiles, before);
    ExpandVariables(L"<AppData>");
    // One name costs exactly one lookup here, which would fail if the expansion fetched values for
    // names the text does not hold.
    EXPECT_EQ(BuiltInSystemLookups(), afterProgramFiles + 1);
}

TEST_F(VariablesTest, ValuesFromTheRunAndTheFields) {
    Configure(
        L"[Setup]\nAppName=Test App\nAppVersion=1.2\nCompanyName=Co\nWebSite=http://w/\n"
        L"SupportLink=http://s/\nBuildDate=2024-05-06\nGUID={1234}\n");
    // A reference to the global state, so the assignments further down, such as PerUserInstall,
    // take effect at the next expansion.
    RunState& run = qz::Run();
    run.LanguageStrings = IniDocument::Parse(L"[Info]\nlng=de\nid=1031\n");
    run.ExePath = L"C:\\Downloads\\setup.exe";
    run.SetupTempDir = L"C:\\Temp\\QZTMP123";
    run.MainExecutable = L"C:\\App\\app.exe";
    run.WindowsName = L"Windows 7";
    run.WindowsVersion = L"6.1";
    run.AppNameVersion = L"Test App 1.2";
    run.LastExitCode = L"-5";
    // The folder ends in a backslash on purpose: "<InstallDir>\bin" must still come out with a
    // single separator.
    fields.installDir = L"C:\\Program Files\\App\\";
    fields.programGroup = L"Group";
    fields.userName = L"Ann";
    fields.userCompany = L"Ann's Co";
    fields.customInfo = L"serial";
    run.Languages = {L"English", L"Deutsch"};
    // The index counts from zero, so 1 picks "Deutsch" for <Language>.
    run.LanguageIndex = 1;

    // The first row also spells two names in other cases, <appversion> and <COMPANYNAME>, because
    // names match without regard to case.
    struct Case {
        std::wstring text, expected;
    } cases[] = {
        {L"<AppName> <appversion> <COMPANYNAME> <WebSite> <SupportLink>", L"Test App 1.2 Co http://w/ http://s/"},
        {L"<BuildDate> <GUID>", L"2024-05-06 {1234}"},
        {L"<InstallDir>\\bin", L"C:\\Program Files\\App\\bin"},
        {L"<InstallDrive>", L"C:"},
        {L"<UserName>|<UserCompany>|<CustomUserInfo>|<Language>", L"Ann|Ann's Co|serial|Deutsch"},
        {L"<Lng> <LngID>", L"de 1031"},
        {L"<CurrentDir>|<SetupExe>|<SetupFile>", L"C:\\Downloads|C:\\Downloads\\setup.exe|setup.exe"},
        {L"<SetupTempDir> <MainExecutable>", L"C:\\Temp\\QZTMP123 C:\\App\\app.exe"},
        {L"<Windows> <WindowsVersion> <AppNameVersion>", L"Windows 7 6.1 Test App 1.2"},
        {L"rc <ExitCode>", L"rc -5"},
    };
    for (const auto& c : cases) EXPECT_EQ(ExpandVariables(c.text), c.expected);

    // Composed values.
    EXPECT_EQ(ExpandVariables(L"<ProgramGroup>"), ExpandVariables(L"<CommonProgramsMenu>\\Group"));
    // The flag moves the program group from the common programs menu to the user's own. The
    // configured group name stays the last component.
    run.PerUserInstall = true;
    EXPECT_EQ(ExpandVariables(L"<ProgramGroup>"), ExpandVariables(L"<ProgramsMenu>\\Group"));
    // An empty group must yield the menu folder itself, without a separator left at its end.
    fields.programGroup.clear();
    EXPECT_EQ(ExpandVariables(L"<ProgramGroup>"), ExpandVariables(L"<ProgramsMenu>"));
    EXPECT_EQ(ExpandVariables(L"<QuickLaunch>"),
              ExpandVariables(L"<AppData>\\Microsoft\\Internet Explorer\\Quick Launch"));
    const std::wstring desktop = ExpandVariables(L"<Desktop>");
    ASSERT_NE(desktop.find(L'\\'), std::wstring::npos);
    // The last component is taken from the value because Windows may give the desktop folder
    // another name. The check is that the rest of the path is the profile folder.
    EXPECT_EQ(ExpandVariables(L"<UserProfile>\\") + LastComponentOf(desktop), desktop);
    EXPECT_EQ(ExpandVariables(L"<UserProfileName>"), LastComponentOf(ExpandVariables(L"<UserProfile>")));
    EXPECT_EQ(ExpandVariables(L"<AllUserProfile>"), ParentFolderOf(ExpandVariables(L"<CommonDesktop>")));
    EXPECT_EQ(ExpandVariables(L"<SystemDrive>"), ExpandVariables(L"<WindowsDir>").substr(0, 2));
    EXPECT_EQ(ExpandVariables(L"<SystemDir64>"), ExpandVariables(L"<SystemDir>"));
    EXPECT_EQ(ExpandVariables(L"<CommonMyDocuments>"), ExpandVariables(L"<CommonDocuments>"));

    // The dates come from the run's clock, in the user's format and as "yyyymmdd".
    qz::Run().Clock = [] { return CivilTime{2024, 2, 29, 23, 59, 58}; };
    EXPECT_EQ(ExpandVariables(L"<FormatDate>"), L"20240229");
    // SYSTEMTIME takes the day of the week between month and day, so the 4 is Thursday and the 29
    // the day. Windows formats this date itself, which keeps the expected text right under
    // whatever date format the user has set.
    SYSTEMTIME leapDay{2024, 2, 4, 29, 23, 59, 58, 0};
    wchar_t shortDate[128];
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &leapDay, nullptr, shortDate, 128);
    EXPECT_EQ(ExpandVariables(L"<Date>"), shortDate);
    qz::Run().Clock = nullptr;
}

TEST_F(VariablesTest, EveryBuiltInIsReplacedAndLosesItsTrailingBackslash) {
    // This folder and the temporary one below end in a backslash, so the loop has something to
    // trim in values that come from the run as well as in those from Windows.
    fields.installDir = L"C:\\App\\";
    fields.programGroup = L"";
    qz::Run().ExePath = L"C:\\setup.exe";
    qz::Run().SetupTempDir = L"C:\\Temp\\QZTMP001\\";
    for (auto name : kBuiltInVariables) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        const std::wstring value = ExpandVariables(name);
        EXPECT_NE(value, name);
        // An empty value passes: a name may have nothing to stand for, but it must not stay in the
        // text.
        EXPECT_TRUE(value.empty() || value.back() != L'\\') << testing::PrintToString(value);
        EXPECT_EQ(ResolveBuiltInVariable(name), value);
    }
    // The folder of C:\setup.exe is the root "C:\", which loses its backslash like other folders
    // and becomes "C:".
    EXPECT_EQ(ResolveBuiltInVariable(L"<CURRENTDIR>"), L"C:");
    // An unknown name gives nullopt and not an empty string, so a caller can tell it from a known
    // name with an empty value.
    EXPECT_EQ(ResolveBuiltInVariable(L"<NoSuchName>"), std::nullopt);
}

TEST_F(VariablesTest, InstallDrive) {
    struct Case {
        std::wstring folder, drive;
    } cases[] = {
        {L"D:\\Tools\\App", L"D:"},
        {L"C:\\", L"C:"},
        {L"", L"C:"},
        {L"\\\\server\\share\\App", L""},
        {L"App", L""},
    };
    for (const auto& c : cases) {
        fields.installDir = c.folder;
        // The square brackets frame the result, so a network or relative folder, which has no
        // drive, shows as "[]". An empty folder still gives "C:".
        EXPECT_EQ(ExpandVariables(L"[<InstallDrive>]"), L"[" + c.drive + L"]") << testing::PrintToString(c.folder);
    }
}

TEST_F(VariablesTest, FieldNamesStayWithoutFields) {
    Configure(L"[Setup]\nAppName=App\n");
    // With no fields to ask, names that depend on them stay in the text as written, while
    // <AppName> from the configuration is still replaced.
    qz::Run().Fields = nullptr;
    EXPECT_EQ(ExpandVariables(L"<InstallDir>\\<AppName>"), L"<InstallDir>\\App");
    EXPECT_EQ(ResolveBuiltInVariable(L"<UserName>"), std::nullopt);
}

TEST_F(VariablesTest, FieldsAreReadAtEachExpansionButUserVariablesKeepTheirValue) {
    Configure(L"[Variables]\n0=<Target>*?*?*?STRING*?<InstallDir>\\data*?DEFAULT\n");
    fields.installDir = L"C:\\First";
    // <Target> is worked out now, while the folder is C:\First, and keeps C:\First\data. The later
    // change to D:\Chosen reaches only the direct use of <InstallDir>.
    EvaluateUserVariables(2);
    fields.installDir = L"D:\\Chosen";
    EXPECT_EQ(ExpandVariables(L"<Target>|<InstallDir>"), L"C:\\First\\data|D:\\Chosen");
}

TEST_F(VariablesTest, ViewOfTheRegistryBackedNames) {
    // The program folders as a 64-bit Windows names them in its two views (a Wine prefix without
    // 32-bit support leaves the 32-bit view without them).
    const wchar_t* key = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    const std::wstring x86 = L"C:\\Program Files (x86)", native = L"C:\\Program Files";
    // The 32-bit and 64-bit registry views hold separate values under this key, so both are
    // filled. ProgramFilesDir differs between them, which shows the view that was read, and the
    // first value ends in a backslash that must not reach the result.
    ScopedRegistryValue values[] = {
        {HKEY_LOCAL_MACHINE, key, KEY_WOW64_32KEY, L"ProgramFilesDir", x86 + L"\\"},
        {HKEY_LOCAL_MACHINE, key, KEY_WOW64_32KEY, L"ProgramFilesDir (x86)", x86},
        {HKEY_LOCAL_MACHINE, key, KEY_WOW64_32KEY, L"ProgramW6432Dir", native},
        {HKEY_LOCAL_MACHINE, key, KEY_WOW64_64KEY, L"ProgramFilesDir", native},
        {HKEY_LOCAL_MACHINE, key, KEY_WOW64_64KEY, L"ProgramFilesDir (x86)", x86},
        {HKEY_LOCAL_MACHINE, key, KEY_WOW64_64KEY, L"ProgramW6432Dir", native},
    };
    for (const auto& value : values) ASSERT_TRUE(value.Written());

    struct Case {
        bool setup64;
        std::wstring text, expected;
    } cases[] = {
        {false, L"<ProgramFiles>", x86},
        {false, L"<ProgramFiles64>", native},
        {false, L"<ProgramFiles86>", x86},
        {true, L"<ProgramFiles>", native},
        {true, L"<ProgramFiles64>", native},
        {true, L"<ProgramFiles86>", x86},
    };
    for (const auto& c : cases) {
        qz::Run().Setup64Bit = c.setup64;
        EXPECT_EQ(ExpandVariables(c.text), c.expected) << (c.setup64 ? "64-bit " : "32-bit ") << c.text;
    }

    // Without the newer values, the program folder of the view.
    RegistryKey version;
    ASSERT_TRUE(version.Open(HKEY_LOCAL_MACHINE, key, KEY_ALL_ACCESS | KEY_WOW64_32KEY));
    // The two values go from the 32-bit view alone, the one a 32-bit setup reads. Both names then
    // fall back to that view's ProgramFilesDir, so even <ProgramFiles64> gives the x86 folder.
    ASSERT_TRUE(version.DeleteValue(L"ProgramW6432Dir"));
    ASSERT_TRUE(version.DeleteValue(L"ProgramFilesDir (x86)"));
    qz::Run().Setup64Bit = false;
    EXPECT_EQ(ExpandVariables(L"<ProgramFiles64>|<ProgramFiles86>"), x86 + L"|" + x86);
}

// Windows stores the 32-bit program folders as expandable strings; where the registry names no
// folder at all (a Wine prefix without 32-bit support), the shell's folder stands in, so that a
// path built on the variable is never relative.
TEST_F(VariablesTest, ProgramFoldersAreExpandedAndNeverEmpty) {
    const wchar_t* key = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    const std::wstring systemDrive = ReadEnvironmentVariable(L"SystemDrive");
    ASSERT_FALSE(systemDrive.empty());
    {
        // The registry hands out a REG_EXPAND_SZ text with %SystemDrive% still in it, so the
        // reader has to replace it. The block ends both objects before the second half takes the
        // same values away.
        ScopedRegistryValue stored(HKEY_LOCAL_MACHINE, key, KEY_WOW64_32KEY, L"ProgramFilesDir",
                                   L"%SystemDrive%\\Program Files (x86)", REG_EXPAND_SZ);
        ScopedRegistryValue common(HKEY_LOCAL_MACHINE, key, KEY_WOW64_32KEY, L"CommonFilesDir",
                                   L"%SystemDrive%\\Program Files (x86)\\Common Files\\", REG_EXPAND_SZ);
        ASSERT_TRUE(stored.Written() && common.Written());
        qz::Run().Setup64Bit = false;
        EXPECT_EQ(ExpandVariables(L"<ProgramFiles>|<CommonFiles>"),
                  systemDrive + L"\\Program Files (x86)|" + systemDrive + L"\\Program Files (x86)\\Common Files");
    }

    const wchar_t* names[] = {L"ProgramFilesDir", L"ProgramFilesDir (x86)", L"ProgramW6432Dir",
                              L"CommonFilesDir"};
    // Keeps the eight objects, four names in two views, alive until the test ends, so the values
    // stay absent during the loop below.
    std::vector<std::unique_ptr<ScopedRegistryValue>> missing;
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY})
        for (const wchar_t* name : names) {
            missing.push_back(std::make_unique<ScopedRegistryValue>(HKEY_LOCAL_MACHINE, key, view, name, std::nullopt));
            ASSERT_TRUE(missing.back()->Written()) << name;
        }
    for (bool setup64 : {false, true}) {
        qz::Run().Setup64Bit = setup64;
        for (const wchar_t* text : {L"<ProgramFiles>", L"<ProgramFiles64>", L"<ProgramFiles86>", L"<CommonFiles>"}) {
            const std::wstring folder = ExpandVariables(text);
            // An absolute path with something after the root: "C:\" alone has three characters and
            // fails.
            EXPECT_TRUE(folder.size() > 3 && folder[1] == L':' && folder[2] == L'\\')
                << (setup64 ? "64-bit " : "32-bit ") << std::wstring(text) << " = " << folder;
        }
    }
}

TEST_F(VariablesTest, LocalSettingsFallsBackToLocalAppData) {
    const wchar_t* key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    RegistryKey shellFolders;
    ASSERT_TRUE(shellFolders.Open(HKEY_CURRENT_USER, key, RegistryReadAccess(false)));
    // Where Windows has this value, it would be used and the fallback never reached, so there is
    // nothing to test.
    if (shellFolders.ValueExists(L"Local Settings")) GTEST_SKIP() << "this Windows names Local Settings itself";

    ScopedRegistryValue appData(HKEY_CURRENT_USER, key, KEY_WOW64_32KEY, L"Local AppData", L"X:\\Local\\");
    ASSERT_TRUE(appData.Written());
    EXPECT_EQ(ExpandVariables(L"<LocalSettings>"), L"X:\\Local");
    // "Local AppData" is still in place, so this shows that "Local Settings" wins when both exist.
    ScopedRegistryValue settings(HKEY_CURRENT_USER, key, KEY_WOW64_32KEY, L"Local Settings", L"X:\\Settings");
    EXPECT_EQ(ExpandVariables(L"<LocalSettings>"), L"X:\\Settings");
}

TEST_F(VariablesTest, EnvironmentReference) {
    ASSERT_TRUE(SetEnvironmentVariableW(L"QZ_TEST_ALPHA", L"alpha\\"));
    ASSERT_TRUE(SetEnvironmentVariableW(L"QZ_TEST_BETA", L"beta"));
    // Longer than MAX_PATH (260), so a value cut at a buffer of that size would be noticed.
    const std::wstring longValue(300, L'x');
    ASSERT_TRUE(SetEnvironmentVariableW(L"QZ_TEST_LONG", longValue.c_str()));
    // The first environment name is replaced wherever it recurs, in either case, but a second,
    // different name in the same text stays. The value keeps its trailing backslash, unlike a
    // built-in folder.
    EXPECT_EQ(ExpandVariables(L"<%QZ_TEST_ALPHA%>|<%qz_test_alpha%>|<%QZ_TEST_BETA%>"),
              L"alpha\\|alpha\\|<%QZ_TEST_BETA%>");
    EXPECT_EQ(ExpandVariables(L"<%QZ_TEST_UNSET%>."), L".");
    // A "%>" that comes before the "<%" does not close it, so the text stays unchanged.
    EXPECT_EQ(ExpandVariables(L"%>x<%QZ_TEST_BETA"), L"%>x<%QZ_TEST_BETA");
    EXPECT_EQ(ExpandVariables(L"<%QZ_TEST_LONG%>"), longValue);
    // A null value deletes the variable, which would otherwise remain in the process for later
    // tests.
    SetEnvironmentVariableW(L"QZ_TEST_ALPHA", nullptr);
    SetEnvironmentVariableW(L"QZ_TEST_BETA", nullptr);
    SetEnvironmentVariableW(L"QZ_TEST_LONG", nullptr);
}

TEST_F(VariablesTest, FormatAndExpand) {
    Configure(L"[Setup]\nAppName=App\n");
    fields.installDir = L"C:\\App";
    // The argument is put in before the names are expanded, so the <InstallDir> inside it is
    // replaced too. "%%" becomes one percent sign and "<#>" a line break.
    EXPECT_EQ(FormatAndExpand(L"Cannot create %s for <AppName> (100%%).<#>", L"<InstallDir>\\x"),
              L"Cannot create C:\\App\\x for App (100%).\r\n");
}

// A [Variables] section whose values hold their own names: the text stops growing at the
// limit and the setup log says where.
TEST_F(VariablesTest, RunawayExpansionStopsAndIsLogged) {
    Configure(L"[Setup]\n");
    // Each entry turns an A into AA. Applied one after the other, 28 of them would double the text
    // 28 times, to 268435456 characters.
    qz::Run().UserVariables.assign(28, L"A?AA");
    qz::Run().Log = SetupLog();
    EXPECT_EQ(ExpandVariables(L"A").size(), kMaxExpandedTextLength);
    EXPECT_EQ(qz::Run().Log.Lines(),
              std::vector<std::wstring>{L"Variable expansion stopped at " +
                                        std::to_wstring(kMaxExpandedTextLength) + L" characters: A"});
}

}  // namespace
}  // namespace qz
