#include "system/SystemInfo.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"
#include "platform/FileIO.h"
#include "platform/FsRedirection.h"
#include "platform/RegistryKey.h"
#include "platform/SystemLibrary.h"
#include "tests/fixtures/FixtureProcess.h"
#include "tests/fixtures/ScopedRegistryValue.h"

namespace qz {
namespace {

using fixtures::FixturePath;
using fixtures::ScopedRegistryValue;
using fixtures::ScratchFolder;

std::wstring OwnPath() {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

std::wstring LowerCase(std::wstring text) {
    CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

TEST(FindProcessTest, MatchesTheFileNameInAnyFolderAndLetterCase) {
    auto child = fixtures::Start(FixturePath(L"windetect.exe"), {L"unused"}, CREATE_SUSPENDED);
    ASSERT_TRUE(child);
    const auto self = static_cast<int64_t>(GetCurrentProcessId());
    const auto childId = static_cast<int64_t>(child->id);
    struct Case {
        std::wstring query;
        int64_t expected;
    } cases[] = {
        {OwnPath(), self},
        {UpperCase(OwnPath()), self},
        {LowerCase(ExtractFileName(OwnPath())), self},
        {L"D:\\Somewhere Else\\WinDetect.EXE", childId},
        {L"windetect.exe", childId},
        {L"qz-no-such-program-4711.exe", kNoProcess},
        {L"windetect", kNoProcess},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindProcess(c.query), c.expected) << testing::PrintToString(c.query);
        EXPECT_EQ(IsProcessRunning(c.query), c.expected != kNoProcess);
    }

    TerminateProcess(child->process.get(), 0);
    WaitForSingleObject(child->process.get(), INFINITE);
    EXPECT_EQ(FindProcess(L"windetect.exe"), kNoProcess);
}

// IsWOW64 tells the engine whether Windows is 64-bit (the 32-bit product asks whether it runs
// under WOW64, its twin knows it). Windows tells every process, 32 or 64-bit, its processor's
// architecture: the two must agree.
TEST(OsInfoTest, AnswersWhetherWindowsIsSixtyFourBit) {
    SYSTEM_INFO native{};
    GetNativeSystemInfo(&native);
    const WORD architecture = native.wProcessorArchitecture;
    const bool windows64 = architecture == PROCESSOR_ARCHITECTURE_AMD64 ||
                           architecture == PROCESSOR_ARCHITECTURE_ARM64 ||
                           architecture == PROCESSOR_ARCHITECTURE_IA64;
    EXPECT_EQ(TOSInfo::IsWOW64(), windows64) << "processor architecture " << architecture;
}

TEST(AdminRightsTest, UserOfAFreshWinePrefixIsAdministrator) {
    if (!fixtures::RunningUnderWine()) GTEST_SKIP() << "depends on the Wine prefix's user";
    EXPECT_TRUE(IsAdministrator());
    EXPECT_TRUE(HasAdminRights());
}

TEST(AdminRightsTest, TokenGroupFallbackAgreesWithCheckTokenMembership) {
    // Administrators, Users, Power Users, Backup Operators.
    for (DWORD rid : {544u, 545u, 547u, 551u}) {
        SidPtr sid = MakeBuiltinGroupSid(rid);
        ASSERT_TRUE(sid);
        EXPECT_EQ(IsUserInGroupByTokenGroups(sid.get()), IsUserInGroup(rid)) << rid;
    }
}

TEST(AdminRightsTest, OnlyEnabledGroupsThatAreNotDenyOnlyCount) {
    SidPtr admins = MakeBuiltinGroupSid(kAdministratorsGroup);
    SidPtr users = MakeBuiltinGroupSid(545);
    ASSERT_TRUE(admins && users);
    struct Case {
        DWORD adminAttributes;
        bool expected;
    } cases[] = {
        {SE_GROUP_ENABLED, true},
        {SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED | SE_GROUP_OWNER,
         true},
        {0, false},
        {SE_GROUP_ENABLED_BY_DEFAULT, false},
        {SE_GROUP_USE_FOR_DENY_ONLY, false},
        {SE_GROUP_USE_FOR_DENY_ONLY | SE_GROUP_ENABLED, false},
    };
    for (const auto& c : cases) {
        // The Administrators entry comes second, after an enabled entry of another group.
        SID_AND_ATTRIBUTES groups[] = {{users.get(), SE_GROUP_ENABLED},
                                       {admins.get(), c.adminAttributes}};
        EXPECT_EQ(GroupsGrantMembership(groups, 2, admins.get()), c.expected)
            << std::hex << c.adminAttributes;
    }
    SID_AND_ATTRIBUTES usersOnly[] = {{users.get(), SE_GROUP_ENABLED}};
    EXPECT_FALSE(GroupsGrantMembership(usersOnly, 1, admins.get()));
    EXPECT_FALSE(GroupsGrantMembership(nullptr, 0, admins.get()));
}

// Only a 32-bit process under WOW64 is redirected. There the guard switches redirection off for
// its scope: a file written to the system folder then lands in the 64-bit one, while system
// libraries still load; afterwards the same path leads to SysWOW64 again. For any other process
// the switch fails, the guard knows it did nothing, and the file stays where it was written.
TEST(FsRedirectionTest, OffOnlyForA32BitProcessUnderWow64) {
    const bool redirected = sizeof(void*) == 4 && TOSInfo::IsWOW64();
    wchar_t system[MAX_PATH] = {}, wow64[MAX_PATH] = {};
    ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
    const std::wstring name = L"\\qzredir-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    const std::wstring file = system + name;
    {
        const FsRedirectionOff redirection(true);
        EXPECT_EQ(redirection.Active(), redirected);
        EXPECT_TRUE(LoadSystemLibrary(L"version.dll"));
        EXPECT_TRUE(WriteWholeFile(file, "x"));
    }
    const FsRedirectionOff notAsked(false);
    EXPECT_FALSE(notAsked.Active());
    EXPECT_EQ(ReadWholeFile(file).has_value(), !redirected);  // SysWOW64 has no such file
    if (redirected) {
        ASSERT_GT(GetSystemWow64DirectoryW(wow64, MAX_PATH), 0u);
        EXPECT_FALSE(ReadWholeFile(wow64 + name).has_value());
    }
    const FsRedirectionOff cleanup(redirected);
    EXPECT_EQ(ReadWholeFile(file), "x");
    EXPECT_TRUE(DeleteFileW(file.c_str()));
}

// windetect.exe's report: "reported" -> {"6.1"}, "setup32"/"setup64" -> the four texts.
std::map<std::wstring, std::vector<std::wstring>> RunWinDetect(const ScratchFolder& folder) {
    const std::wstring out = folder.Path().wstring() + L"\\windetect.txt";
    EXPECT_EQ(fixtures::RunToEnd(FixturePath(L"windetect.exe"), {out}), 0u);
    std::map<std::wstring, std::vector<std::wstring>> report;
    std::wstring text = DecodeUtf8(ReadWholeFile(out).value_or(""));
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find(L'\n', start);
        std::wstring line = text.substr(start, end - start);
        start = end == std::wstring::npos ? text.size() : end + 1;
        std::vector<std::wstring> fields;
        for (size_t from = 0;;) {
            size_t tab = line.find(L'\t', from);
            fields.push_back(line.substr(from, tab - from));
            if (tab == std::wstring::npos) break;
            from = tab + 1;
        }
        report[fields[0]] = std::vector<std::wstring>(fields.begin() + 1, fields.end());
    }
    return report;
}

// Wine takes the version it reports from HKCU\Software\Wine\AppDefaults\<program>\Version when
// a program starts (per program, so other programs of the prefix are not affected), but does not
// change the registry's version key. The test therefore also writes the edition's values into
// the version key of the 32-bit view, which a 32-bit setup reads; a 64-bit Wine prefix has no
// such key of its own.
TEST(DetectWindowsTest, NamesEachWindowsThatWineCanReport) {
    if (!fixtures::RunningUnderWine()) GTEST_SKIP() << "sets the Windows version Wine reports";
    const std::wstring kVersionKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
    struct Case {
        std::wstring wineVersion;
        std::wstring productName;
        std::wstring installationType;
        std::wstring reported;  // what Windows reports under the engine's manifest
        std::wstring expectedName;
    } cases[] = {
        {L"winxp64", L"Microsoft Windows XP", L"", L"5.2", L"Windows XP"},
        {L"win2003", L"Microsoft Windows Server 2003", L"", L"5.2", L"Windows Server 2003"},
        {L"vista", L"Windows Vista (TM) Business", L"Client", L"6.0", L"Windows Vista"},
        {L"win2008", L"Windows Server (R) 2008 Standard", L"Server", L"6.0",
         L"Windows Server 2008"},
        {L"win7", L"Windows 7 Professional", L"Client", L"6.1", L"Windows 7"},
        {L"win2008r2", L"Windows Server 2008 R2 Standard", L"Server", L"6.1",
         L"Windows Server 2008 R2"},
        {L"win8", L"Windows 8 Pro", L"Client", L"6.2", L"Windows 8"},
        {L"win81", L"Windows 8.1 Pro", L"Client", L"6.3", L"Windows 8.1"},
        // The manifest lists nothing after 8.1, so Windows 10 reports 6.3.
        {L"win10", L"Windows 10 Pro", L"Client", L"6.3", L"Windows 8.1"},
        {L"win10", L"Windows Server 2016 Standard", L"Server", L"6.3",
         L"Windows Server 2012 R2"},
    };
    ScratchFolder folder(L"qzwindetect");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.wineVersion + L" " + c.productName));
        ScopedRegistryValue version(HKEY_CURRENT_USER,
                                    L"Software\\Wine\\AppDefaults\\windetect.exe",
                                    KEY_WOW64_64KEY, L"Version", c.wineVersion);
        ScopedRegistryValue product(HKEY_LOCAL_MACHINE, kVersionKey, KEY_WOW64_32KEY,
                                    L"ProductName", c.productName);
        ScopedRegistryValue type(HKEY_LOCAL_MACHINE, kVersionKey, KEY_WOW64_32KEY,
                                 L"InstallationType", c.installationType);
        ScopedRegistryValue current(HKEY_LOCAL_MACHINE, kVersionKey, KEY_WOW64_32KEY,
                                    L"CurrentVersion", c.reported);
        ScopedRegistryValue owner(HKEY_LOCAL_MACHINE, kVersionKey, KEY_WOW64_32KEY,
                                  L"RegisteredOwner", L"Zoë Owner");
        ScopedRegistryValue organization(HKEY_LOCAL_MACHINE, kVersionKey, KEY_WOW64_32KEY,
                                         L"RegisteredOrganization", L"Test Org");
        ASSERT_TRUE(version.Written() && product.Written() && type.Written() &&
                    current.Written() && owner.Written() && organization.Written());

        auto report = RunWinDetect(folder);
        EXPECT_EQ(report[L"reported"], std::vector<std::wstring>{c.reported});
        EXPECT_EQ(report[L"setup32"], (std::vector<std::wstring>{c.expectedName, c.reported,
                                                                 L"Zoë Owner", L"Test Org"}));
        // A 64-bit setup reads the 64-bit view, which the test leaves alone.
        RegistryKey key64;
        ASSERT_TRUE(key64.Open(HKEY_LOCAL_MACHINE, kVersionKey, RegistryReadAccess(true)));
        ASSERT_EQ(report[L"setup64"].size(), 4u);
        EXPECT_EQ(report[L"setup64"][1], key64.ReadString(L"CurrentVersion").value_or(L""));
    }
}

}  // namespace
}  // namespace qz
