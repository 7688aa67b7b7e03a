#include "install/Shortcuts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/Variables.h"
#include "core/ini/IniDocument.h"
#include "platform/ComApartment.h"
#include "platform/FileIO.h"
#include "platform/ShellLink.h"
#include "run/RunState.h"
#include "tests/fixtures/FixtureProcess.h"
#include "tests/fixtures/StandInRunTest.h"

namespace qz {
namespace {

using fixtures::ScratchFolder;
using Strings = std::vector<std::wstring>;

// The show command as the link file stores it (a 32-bit value at offset 0x3C of its header):
// Wine's link object saves it but reads back "normal" whatever the file says.
int StoredShowCommand(const std::wstring& link) {
    const auto bytes = ReadWholeFile(link);
    if (!bytes || bytes->size() < 0x40) return -1;
    return static_cast<unsigned char>((*bytes)[0x3C]) | static_cast<unsigned char>((*bytes)[0x3D]) << 8;
}

// An installation with an uninstall record; links go into a scratch folder.
class ShortcutsTest : public testing_support::StandInRunTest<> {
protected:
    void SetUp() override {
        StandInRunTest::SetUp();
        RunState& run = qz::Run();
        run.UninstallEnabled = true;
        run.LanguageStrings = IniDocument::Parse(
            L"[Messages]\n13=Error creating folder:<#>%s\n16=Error creating shortcut:<#>%s<#><#>Access is denied.\n");
        fields.installDir = folder.Path().wstring();
        for (auto& box : fields.taskChecks) box = CheckBoxState{{}, true, true};
        ASSERT_TRUE(WriteWholeFile(Tool(), "MZ"));
    }
    std::wstring File(const std::wstring& name) const { return (folder.Path() / name).wstring(); }
    std::wstring Tool() const { return File(L"Tool.exe"); }
    void Tick(TaskCheckBox box, bool ticked) { fields.taskChecks[static_cast<size_t>(box)].checked = ticked; }
    ComApartment com;
    ScratchFolder folder{L"qzlnk-"};
};

// What the link object reads back from a made link, field by field.
TEST_F(ShortcutsTest, LinksCarryTheirFieldsAsTheShellReadsThem) {
    ASSERT_TRUE(com.Initialized());
    struct Case {
        std::wstring entry;
        ShellLinkFields expected;
    } cases[] = {
        {L"<InstallDir>\\a.lnk*?<InstallDir>\\Tool.exe*?The tool*?/x \"a b\"*?C:\\Work*?<InstallDir>\\Tool.exe*?2*?Normal",
         {Tool(), L"/x \"a b\"", L"The tool", L"C:\\Work", Tool(), 2, SW_SHOWNORMAL}},
        // No working folder: the target's folder, since the target is there.
        {L"<InstallDir>\\b.lnk*?<InstallDir>\\Tool.exe*?*?*?*?*?0*?maximized",
         {Tool(), L"", L"", folder.Path().wstring(), L"", 0, SW_SHOWMAXIMIZED}},
        // ... and none when the target is missing; an icon index that is no number is 0.
        {L"<InstallDir>\\c.lnk*?<InstallDir>\\Missing.exe*?*?*?*?<InstallDir>\\Tool.exe*?abc*?MINIMIZED",
         {File(L"Missing.exe"), L"", L"", L"", Tool(), 0, SW_SHOWMINNOACTIVE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        CreateShortcutEntry(c.entry);
        const std::wstring link = ExpandVariables(c.entry.substr(0, c.entry.find(L"*?")));
        const auto read = ReadShellLink(link);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->target, c.expected.target);
        EXPECT_EQ(read->arguments, c.expected.arguments);
        EXPECT_EQ(read->description, c.expected.description);
        EXPECT_EQ(read->workingFolder, c.expected.workingFolder);
        EXPECT_EQ(read->iconFile, c.expected.iconFile);
        EXPECT_EQ(read->iconIndex, c.expected.iconIndex);
        EXPECT_EQ(StoredShowCommand(link), c.expected.showCommand);
    }
    EXPECT_EQ(RecordValues(L"Files"), (Strings{File(L"a.lnk"), File(L"b.lnk"), File(L"c.lnk")}));
    EXPECT_TRUE(prompts.messages.empty());
}

// The tasks page decides by the places an entry names anywhere in its text: every kind named
// must be ticked; the common Start menu and the start-up folders are not filtered.
TEST_F(ShortcutsTest, TheTaskBoxesFilterByThePlacesAnEntryNames) {
    struct Case {
        const wchar_t* named;  // put into the description, so that the link stays in the scratch folder
        bool startMenu, desktop, quickLaunch;
        bool made;
    } cases[] = {
        {L"<ProgramGroup>", false, true, true, false},
        {L"<ProgramsMenu>", false, true, true, false},
        {L"<CommonProgramsMenu>", false, true, true, false},
        {L"<StartMenu>", false, true, true, false},
        {L"<CommonStartMenu>", false, true, true, true},
        {L"<StartUp>", false, false, false, true},
        {L"<Desktop>", true, false, true, false},
        {L"<CommonDesktop>", true, false, true, false},
        {L"<QuickLaunch>", true, true, false, false},
        {L"<ProgramGroup> <Desktop>", true, false, true, false},
        {L"<ProgramGroup> <Desktop>", false, true, true, false},
        {L"<ProgramGroup> <Desktop>", true, true, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.named) + L" case " + std::to_wstring(n));
        Tick(TaskCheckBox::StartMenu, c.startMenu);
        Tick(TaskCheckBox::Desktop, c.desktop);
        Tick(TaskCheckBox::QuickLaunch, c.quickLaunch);
        const std::wstring link = File(L"f" + std::to_wstring(n++) + L".lnk");
        CreateShortcutEntry(link + L"*?<InstallDir>\\Tool.exe*?" + c.named + L"*?*?*?*?0*?Normal");
        EXPECT_EQ(FileExists(link), c.made);
    }
}

// Missing folders are made outermost first and recorded before the link.
TEST_F(ShortcutsTest, NewFoldersAreRecordedBeforeTheLink) {
    CreateShortcutEntry(L"<InstallDir>\\Group\\Sub\\Tool.lnk*?<InstallDir>\\Tool.exe*?*?*?*?*?0*?Normal");
    EXPECT_TRUE(FileExists(File(L"Group\\Sub\\Tool.lnk")));
    EXPECT_EQ(RecordValues(L"Folders"), (Strings{File(L"Group"), File(L"Group\\Sub")}));
    EXPECT_EQ(RecordValues(L"Files"), Strings{File(L"Group\\Sub\\Tool.lnk")});
}

// "Group " would come back from the record as "Group": reported before any folder is made.
TEST_F(ShortcutsTest, ALinkTheRecordCouldNotNameIsReportedBeforeItsFolders) {
    CreateShortcutEntry(L"<InstallDir>\\Group \\Tool.lnk*?<InstallDir>\\Tool.exe*?*?*?*?*?0*?Normal");
    EXPECT_FALSE(DirectoryExists(File(L"Group")));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, L"Error creating shortcut:\r\n" + File(L"Group \\Tool.lnk") + L"\r\n\r\nAccess is denied.");
    EXPECT_TRUE(qz::Run().ErrorsOccurred);
    EXPECT_TRUE(RecordValues(L"Files").empty());
    EXPECT_TRUE(RecordValues(L"Folders").empty());
}

TEST_F(ShortcutsTest, EntriesOfAnotherLengthAreIgnored) {
    // An empty window field drops out of the split: seven fields.
    CreateShortcutEntry(L"<InstallDir>\\a.lnk*?<InstallDir>\\Tool.exe*?*?*?*?*?0*?");
    CreateShortcutEntry(L"<InstallDir>\\b.lnk*?<InstallDir>\\Tool.exe*?*?*?*?*?0*?Normal*?extra");
    EXPECT_FALSE(FileExists(File(L"a.lnk")));
    EXPECT_FALSE(FileExists(File(L"b.lnk")));
    EXPECT_TRUE(prompts.messages.empty());
}

// Failures are reported with the entry's path and passed over; nothing is recorded for them.
TEST_F(ShortcutsTest, FailuresAreReportedAndPassedOver) {
    ASSERT_TRUE(WriteWholeFile(File(L"plain"), "x"));
    ASSERT_TRUE(CreateDir(File(L"taken.lnk")));
    CreateShortcutEntry(L"<InstallDir>\\plain\\Sub\\a.lnk*?<InstallDir>\\Tool.exe*?*?*?*?*?0*?Normal");
    CreateShortcutEntry(L"<InstallDir>\\taken.lnk*?<InstallDir>\\Tool.exe*?*?*?*?*?0*?Normal");
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[0].text, L"Error creating folder:\r\n" + File(L"plain"));
    EXPECT_EQ(prompts.messages[1].text, L"Error creating shortcut:\r\n" + File(L"taken.lnk") + L"\r\n\r\nAccess is denied.");
    EXPECT_EQ(prompts.messages[1].flags, static_cast<unsigned>(MB_OK | MB_ICONERROR));
    EXPECT_TRUE(qz::Run().ErrorsOccurred);
    EXPECT_TRUE(RecordValues(L"Files").empty());
    EXPECT_TRUE(RecordValues(L"Folders").empty());
    EXPECT_EQ(qz::Run().Log.Lines(), (Strings{L"Error creating directory: " + File(L"plain"),
                                              L"Error creating file: " + File(L"taken.lnk")}));
}

// A user without administrator rights installing for himself gets a common desktop's link on his
// own desktop; it still counts as a desktop link for the tasks page.
TEST_F(ShortcutsTest, PerUserInstallsPutCommonPlacesIntoTheUsersOwn) {
    RunState& run = qz::Run();
    run.PerUserInstall = true;
    run.IsAdmin = false;
    const std::wstring entry = L"<CommonDesktop>\\qz-peruser.lnk*?<InstallDir>\\Tool.exe*?*?*?*?*?0*?Normal";
    const std::wstring own = ExpandVariables(L"<Desktop>\\qz-peruser.lnk");
    const std::wstring common = ExpandVariables(L"<CommonDesktop>\\qz-peruser.lnk");
    ASSERT_NE(own, common);
    Tick(TaskCheckBox::Desktop, false);
    CreateShortcutEntry(entry);
    EXPECT_FALSE(FileExists(own));
    Tick(TaskCheckBox::Desktop, true);
    CreateShortcutEntry(entry);
    EXPECT_TRUE(FileExists(own));
    EXPECT_FALSE(FileExists(common));
    EXPECT_EQ(RecordValues(L"Files"), Strings{own});
    (void)DeleteFileAt(own);  // cleanup
}

}  // namespace
}  // namespace qz
