// An installed copy found at start-up: the downgrade question, its removal through its
// uninstaller (a stand-in program that leaves the entry in place) and the binding of an update.
#include "app/ExistingInstallation.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "config/Variables.h"
#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"
#include "core/ini/IniDocument.h"
#include "platform/FileIO.h"
#include "run/RunEnd.h"
#include "tests/fixtures/ProgramProbe.h"
#include "tests/fixtures/ScopedRegistryValue.h"
#include "tests/fixtures/StandInRunTest.h"

namespace qz {
namespace {

using fixtures::ProbeProgram;
using fixtures::ScopedRegistryValue;

constexpr wchar_t kEntries[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr wchar_t kGuid[] = L"{QZ-EXISTING-COPY-TEST}";

// Boxes answered in turn from a list (No once the list is used up), the texts kept.
class ScriptedPrompts : public testing_support::StandInPrompts {
public:
    std::deque<int> answers;
    int ShowMessage(std::wstring_view text, std::wstring_view caption, unsigned flags, bool ownerless) override {
        messages.push_back({std::wstring(text), std::wstring(caption), flags, ownerless});
        if (answers.empty()) return IDNO;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class ExistingInstallationTest : public testing_support::StandInRunTest<ScriptedPrompts> {
protected:
    void SetUp() override {
        StandInRunTest::SetUp();
        qz::Run().LanguageStrings = IniDocument::Parse(
            L"[Messages]\n10=Installed: %s<#>Install the older %s ?\n11=Remove %s ?\n"
            L"25=\"%s\" is not installed.\n");
    }

    // The product's configuration.
    static void Configure(const std::wstring& setupKeys) {
        qz::Run().SetupConfig = IniDocument::Parse(std::wstring(L"[Setup]\nAppName=QzExisting\nGUID=") + kGuid +
                                               L"\nWebSite=https://example.test\n" + setupKeys);
    }

    // The installed copy: its entry names the stand-in uninstaller (as `uninstallString` writes
    // it, by default its plain path), its record the version.
    void Install(const std::optional<std::wstring>& version, const std::wstring& entryName = kGuid,
                 const std::wstring& recordExtra = L"", const std::optional<std::wstring>& uninstallString = {}) {
        if (version) {
            ASSERT_TRUE(WriteWholeFile(uninstaller.Folder() + L"\\Uninstall.ini",
                                       "[General]\r\nAppVersion=" + EncodeUtf8(*version) + "\r\n" +
                                           EncodeUtf8(recordExtra)));
        }
        const HKEY root = qz::Run().PerUserInstall ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
        entry.emplace(root, kEntries + entryName, KEY_WOW64_32KEY, L"UninstallString",
                      uninstallString.value_or(uninstaller.Exe()));
        ASSERT_TRUE(entry->Written());
    }

    // The run's end code, or nullopt when start-up goes on.
    std::optional<uint32_t> Handle() {
        try {
            HandleExistingInstallation(qz::Run(), fields);
        } catch (const RunEnd& end) {
            return end.exitCode;
        }
        return std::nullopt;
    }

    // The argument lines of the stand-in uninstaller's runs.
    std::vector<std::wstring> UninstallerRuns() const {
        std::vector<std::wstring> runs;
        const auto bytes = ReadWholeFile(uninstaller.Folder() + L"\\progprobe.runs");
        if (!bytes) return runs;
        const std::wstring text = DecodeUtf8(*bytes);
        for (size_t start = 0; start < text.size();) {
            const size_t end = text.find(L'\n', start);
            runs.push_back(text.substr(start, end - start).substr(5));  // after "args="
            start = end + 1;
        }
        return runs;
    }

    std::vector<std::wstring> Shown() const {
        std::vector<std::wstring> texts;
        for (const auto& message : prompts.messages) texts.push_back(message.text);
        return texts;
    }

    ProbeProgram uninstaller{L"qzexisting"};
    std::optional<ScopedRegistryValue> entry;
};

TEST_F(ExistingInstallationTest, NewInstallationRemovesTheInstalledCopy) {
    const std::wstring yes = L"Remove QzExisting 1.5 ?";
    struct Case {
        const wchar_t* name;
        std::wstring installed, setupKeys;
        bool silent;
        std::deque<int> answers;
        std::vector<std::wstring> shown, runs;
        std::optional<uint32_t> end;
    } cases[] = {
        // The same version is removed after the question, which is asked again while the
        // (stand-in) uninstaller leaves the entry; No quits. The uninstaller is told it is an
        // upgrade's, and keeps the user's files.
        {L"same version", L"1.5", L"AppVersion=1.5", false, {IDYES, IDNO}, {yes, yes}, {L"/UPGRADE"}, 0},
        {L"downgrade declined", L"2.0", L"AppVersion=1.5", false, {IDNO},
         {L"Installed: QzExisting 2.0\r\nInstall the older 1.5 ?"}, {}, 0},
        // Different texts, neither newer: still a downgrade.
        {L"1.0 by 1.00", L"1.0", L"AppVersion=1.00", false, {IDNO},
         {L"Installed: QzExisting 1.0\r\nInstall the older 1.00 ?"}, {}, 0},
        // Removed without a question, and given up when the copy stays after two runs.
        {L"silent prompt", L"1.0", L"AppVersion=1.5\nPromptSilentUninstall=1", false, {}, {}, {L"/S /UPGRADE", L"/S /UPGRADE"}, 1},
        {L"silent run", L"2.0", L"AppVersion=1.5", true, {}, {}, {L"/S /UPGRADE", L"/S /UPGRADE"}, 1},
        {L"left in place", L"1.0", L"AppVersion=1.5\nPromptUninstall=0", false, {}, {}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Configure(c.setupKeys);
        qz::Run().SilentMode = c.silent;
        Install(c.installed);
        (void)DeleteFileAt(uninstaller.Folder() + L"\\progprobe.runs");  // there may be none
        prompts.messages.clear();
        prompts.answers = c.answers;
        EXPECT_EQ(Handle(), c.end);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(UninstallerRuns(), c.runs);
        entry.reset();
    }
}

TEST_F(ExistingInstallationTest, NoEntryMeansNothingInstalled) {
    Configure(L"AppVersion=1.5");
    EXPECT_EQ(Handle(), std::nullopt);
    EXPECT_TRUE(prompts.messages.empty());
    // An entry under the product's name is found when none has the GUID.
    qz::Run().SilentMode = true;
    Install(L"1.0", L"QzExisting");
    EXPECT_EQ(Handle(), 1u);
    EXPECT_EQ(UninstallerRuns().size(), 2u);
}

// An entry whose record or uninstaller is gone (an uninstallation that ended early, a folder
// deleted by hand) is no installed copy: logged and left, never run; a new installation goes on
// and an update finds nothing to update.
TEST_F(ExistingInstallationTest, AnEntryWithoutItsRecordOrUninstallerIsNoInstalledCopy) {
    struct Case {
        const wchar_t* name;
        bool record;
        std::wstring uninstallString;
    } cases[] = {
        {L"no record", false, uninstaller.Exe()},
        {L"no uninstaller", true, uninstaller.Folder() + L"\\gone\\Uninstall.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        for (const wchar_t* mode : {L"InstallMode=0", L"InstallMode=1"}) {
            Configure(std::wstring(mode) + L"\nAppVersion=1.5");
            qz::Run().SilentMode = true;
            qz::Run().Log = {};
            Install(L"1.0", kGuid, L"", c.uninstallString);
            if (!c.record) { ASSERT_TRUE(DeleteFileAt(uninstaller.Folder() + L"\\Uninstall.ini")); }
            (void)DeleteFileAt(uninstaller.Folder() + L"\\progprobe.runs");  // there may be none
            EXPECT_EQ(FindInstalledCopy(qz::Run()).uninstallPath, L"");
            EXPECT_EQ(Handle(), mode[12] == L'0' ? std::nullopt : std::optional<uint32_t>(0));
            EXPECT_TRUE(UninstallerRuns().empty());
            const std::vector<std::wstring>& log = qz::Run().Log.Lines();
            EXPECT_NE(std::find(log.begin(), log.end(),
                                L"Add/Remove Programs entry without its uninstaller or record, taken as not installed: " +
                                    c.uninstallString),
                      log.end());
            entry.reset();
        }
    }
}

TEST_F(ExistingInstallationTest, UpdateRequiresTheCopyWithinItsVersionRange) {
    struct Case {
        const wchar_t* name;
        std::optional<std::wstring> installed;
        std::wstring setupKeys;
        bool silent;
        std::vector<std::wstring> shown;
        std::optional<uint32_t> end;
    } cases[] = {
        {L"no copy", std::nullopt, L"", false, {L"\"QzExisting\" is not installed.\r\n\r\nhttps://example.test"}, 0},
        {L"no copy, silent", std::nullopt, L"", true, {}, 0},
        {L"below the minimum", L"1.9", L"CheckVersions=1\nCheckMinVer=2.0", false,
         {L"\"QzExisting 2.0 .. \" is not installed."}, 0},
        {L"above the maximum", L"2.1", L"CheckVersions=1\nCheckMinVer=1.0\nCheckMaxVer=2.0", false,
         {L"\"QzExisting 1.0 .. 2.0\" is not installed."}, 0},
        {L"range not checked", L"2.1", L"CheckMaxVer=2.0", false, {}, std::nullopt},
        {L"within the range", L"2.0", L"CheckVersions=1\nCheckMinVer=1.0\nCheckMaxVer=2.0", false, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Configure(L"InstallMode=1\nAppVersion=2.5\n" + c.setupKeys);
        qz::Run().SilentMode = c.silent;
        if (c.installed) Install(c.installed);
        prompts.messages.clear();
        EXPECT_EQ(Handle(), c.end);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_TRUE(UninstallerRuns().empty());
        entry.reset();
    }
}

TEST_F(ExistingInstallationTest, UpdateTakesOverTheFolderAndAStartMenuGroup) {
    for (const bool perUser : {false, true}) {
        SCOPED_TRACE(perUser ? "per user" : "all users");
        qz::Run().PerUserInstall = perUser;
        const std::wstring menu = ExpandVariables(perUser ? L"<ProgramsMenu>" : L"<CommonProgramsMenu>");
        struct Case {
            std::wstring recordedGroup;
            bool locked;
        } cases[] = {
            {UpperCase(menu) + L"\\Lantern\\Demo", true},  // letter case aside
            {L"D:\\Elsewhere\\Demo", false},                // outside the Start menu: stays editable
        };
        for (const Case& c : cases) {
            Configure(L"InstallMode=1\nAppVersion=2.0\nMainExecutable=<InstallDir>\\demo.exe");
            fields = {};
            fields.SetProgramGroups({L"Offered", L"Other"});
            Install(L"1.0", kGuid, L"ProgramGroupDir=" + c.recordedGroup + L"\r\n");
            EXPECT_EQ(Handle(), std::nullopt);
            EXPECT_EQ(fields.installDir, uninstaller.Folder());
            EXPECT_FALSE(fields.installDirEnabled);
            EXPECT_EQ(qz::Run().MainExecutable, uninstaller.Folder() + L"\\demo.exe");
            const std::vector<std::wstring> groups =
                c.locked ? std::vector<std::wstring>{L"Lantern\\Demo"} : std::vector<std::wstring>{L"Offered", L"Other"};
            EXPECT_EQ(fields.programGroups, groups);
            EXPECT_EQ(fields.programGroupEnabled, !c.locked);
            EXPECT_EQ(fields.TaskCheck(TaskCheckBox::StartMenu).enabled, !c.locked);
            entry.reset();
        }
    }
}

// The entry this engine writes, its path quoted (arguments after it or not), and the plain path
// of older setups all name the same installed copy, in its folder with a blank.
TEST_F(ExistingInstallationTest, TheEntryNamesTheUninstallerQuotedOrNot) {
    const std::wstring exe = uninstaller.Exe();
    for (const std::wstring& uninstallString : {exe, L"\"" + exe + L"\"", L"\"" + exe + L"\" /S"}) {
        SCOPED_TRACE(testing::PrintToString(uninstallString));
        Configure(L"InstallMode=1\nAppVersion=2.0\nCheckVersions=1\nCheckMinVer=1.0");
        fields = {};
        Install(L"1.0", kGuid, L"", uninstallString);
        EXPECT_EQ(FindInstalledCopy(qz::Run()).uninstallPath, exe);
        EXPECT_EQ(FindInstalledCopy(qz::Run()).version, L"1.0");
        // The update binds itself to the copy instead of ending.
        EXPECT_EQ(Handle(), std::nullopt);
        EXPECT_EQ(fields.installDir, uninstaller.Folder());
        EXPECT_TRUE(prompts.messages.empty());
        entry.reset();
    }
}

}  // namespace
}  // namespace qz
