// [Extensions] entries associated in Wine's registry, with their records and the clean-up of the
// user's own choices.
#include "install/Associations.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/ini/IniDocument.h"
#include "platform/RegistryKey.h"
#include "run/RunState.h"
#include "tests/fixtures/StandInRunTest.h"

namespace qz {
namespace {

using Strings = std::vector<std::wstring>;
// The helpers below add this view to their access rights, so set-up, checks and clean-up look at
// the same side of the registry.
constexpr REGSAM kView = KEY_WOW64_32KEY;
const std::wstring kFileExts = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts";

// An extension of this process's own, removed from every place the action touches.
class AssociationsTest : public testing_support::StandInRunTest<> {
protected:
    // Keys are removed before the test too, in case an earlier process with the same ID ended
    // before its TearDown.
    void SetUp() override {
        StandInRunTest::SetUp();
        RunState& run = qz::Run();
        run.UninstallEnabled = true;
        run.IsAdmin = true;
        run.LanguageStrings = IniDocument::Parse(L"[Messages]\n20=Error creating association for:<#>%s<#><#>Access is denied.\n");
        run.SetupConfig = IniDocument::Parse(L"[Setup]\nAppName=Qz App\n");
        fields.installDir = L"C:\\Program Files\\Qz App";
        RemoveKeys();
    }
    void TearDown() override {
        RemoveKeys();
        StandInRunTest::TearDown();
    }
    // Covers both roots, since an association may be made for the machine or for the user. A
    // Classes key that cannot be opened is skipped, and trees that do not exist are no error here.
    // The Explorer settings exist per user, hence the single pass for FileExts.
    void RemoveKeys() const {
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            RegistryKey classes;
            if (!classes.Open(root, L"SOFTWARE\\Classes", KEY_ALL_ACCESS | kView)) continue;
            (void)classes.DeleteTree(L"." + ext, kView);  // cleanup
            (void)classes.DeleteTree(ext + L"file", kView);  // cleanup
        }
        RegistryKey fileExts;
        if (fileExts.Open(HKEY_CURRENT_USER, kFileExts, KEY_ALL_ACCESS | kView)) (void)fileExts.DeleteTree(L"." + ext, kView);  // cleanup
    }
    // Gives nullopt when the key does not open, so comparing with an expected text fails for a
    // missing key just as for a wrong value.
    static std::optional<std::wstring> Default(HKEY root, const std::wstring& path) {
        RegistryKey key;
        if (!key.Open(root, path, KEY_READ | kView)) return std::nullopt;
        return key.ReadString(L"");
    }
    static bool Exists(HKEY root, const std::wstring& path) { return RegistryKey::Exists(root, path, KEY_READ | kView); }
    // A failed assertion in here leaves only this helper: the test is marked as failed but goes on
    // with its next line.
    static void Create(HKEY root, const std::wstring& path) {
        RegistryKey key;
        ASSERT_TRUE(key.Create(root, path, KEY_ALL_ACCESS | kView));
    }
    static Strings RecordedKeys() { return RecordValues(L"RegistryKeys"); }
    // The user's own settings for the extension, which may hide a machine-wide association.
    void PlantUserChoices() const {
        // Plants one key in each of the two places the action treats differently: the user's
        // class, and Explorer's stored choice.
        Create(HKEY_CURRENT_USER, L"Software\\Classes\\." + ext + L"\\OpenWithProgids");
        Create(HKEY_CURRENT_USER, kFileExts + L"\\." + ext + L"\\UserChoice");
    }

    // Held without the dot. For process 1234 it is qz1234, which gives the extension key .qz1234
    // and the class qz1234file.
    const std::wstring ext = L"qz" + std::to_wstring(GetCurrentProcessId());
};

TEST_F(AssociationsTest, KeysValuesAndRecordsOfAMachineWideAssociation) {
    PlantUserChoices();
    // The five fields are extension, program, description, icon file and icon index. The icon file
    // is empty here, so the program itself serves as the icon's source and DefaultIcon ends in Qz
    // App.exe,0.
    CreateAssociation(ext + L"*?<InstallDir>\\Qz App.exe*?<AppName> document*?*?0");
    const std::wstring program = L"C:\\Program Files\\Qz App\\Qz App.exe";
    const std::wstring classKey = L"SOFTWARE\\Classes\\" + ext + L"file";
    EXPECT_EQ(Default(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\." + ext), ext + L"file");
    EXPECT_EQ(Default(HKEY_LOCAL_MACHINE, classKey), L"Qz App document");
    EXPECT_EQ(Default(HKEY_LOCAL_MACHINE, classKey + L"\\DefaultIcon"), program + L",0");
    // The program path in quotes, so that the shell never runs "C:\Program.exe" for it.
    EXPECT_EQ(Default(HKEY_LOCAL_MACHINE, classKey + L"\\shell\\open\\command"), L"\"" + program + L"\" \"%1\"");
    // The order matters to the comparison: the extension's key first, then the class it points to.
    // The subkeys for icon and command get no lines of their own.
    EXPECT_EQ(RecordedKeys(), (Strings{L"3HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\." + ext,
                                       L"3HKEY_LOCAL_MACHINE\\" + classKey}));
    // Both of the user's own settings are gone.
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, L"Software\\Classes\\." + ext));
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, kFileExts + L"\\." + ext));
    // A machine-wide association writes no class for the user as well.
    EXPECT_FALSE(Exists(HKEY_CURRENT_USER, classKey));
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_FALSE(qz::Run().ErrorsOccurred);
}

TEST_F(AssociationsTest, PerUserAssociationsKeepTheUsersClassButNotTheUsersChoice) {
    // The third case is the telling one: the install is not per user, but without administrator
    // rights the association still goes to HKEY_CURRENT_USER.
    struct Case {
        bool perUser, admin;
    } cases[] = {{true, true}, {true, false}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "per-user " << c.perUser << ", administrator " << c.admin);
        // Each case needs the class to be absent and the record empty, because keys that already
        // exist are not recorded as the product's.
        RemoveKeys();
        qz::Run().InstallRecord = {};
        qz::Run().PerUserInstall = c.perUser;
        qz::Run().IsAdmin = c.admin;
        // Planted before the association, so that the user's extension key already exists when the
        // action reaches it.
        PlantUserChoices();
        // A program the entry quotes itself keeps its quotes.
        CreateAssociation(ext + L"*?\"C:\\App.exe\"*?Doc*?C:\\Icons\\doc.ico*?2");
        const std::wstring classKey = L"SOFTWARE\\Classes\\" + ext + L"file";
        EXPECT_EQ(Default(HKEY_CURRENT_USER, L"SOFTWARE\\Classes\\." + ext), ext + L"file");
        EXPECT_EQ(Default(HKEY_CURRENT_USER, classKey + L"\\DefaultIcon"), L"C:\\Icons\\doc.ico,2");
        EXPECT_EQ(Default(HKEY_CURRENT_USER, classKey + L"\\shell\\open\\command"), L"\"C:\\App.exe\" \"%1\"");
        EXPECT_FALSE(Exists(HKEY_LOCAL_MACHINE, classKey));
        // Unlike in the machine-wide case, the user's class key stays, as the association itself
        // is written there; only Explorer's stored choice is removed.
        EXPECT_TRUE(Exists(HKEY_CURRENT_USER, L"Software\\Classes\\." + ext + L"\\OpenWithProgids"));
        EXPECT_FALSE(Exists(HKEY_CURRENT_USER, kFileExts + L"\\." + ext));
        // The user's extension key was there before: only the new class is the product's.
        EXPECT_EQ(RecordedKeys(), Strings{L"3HKEY_CURRENT_USER\\" + classKey});
    }
}

TEST_F(AssociationsTest, EntriesOfAnotherLengthAndRunsWithoutRecord) {
    CreateAssociation(ext + L"*?C:\\App.exe*?Doc*?C:\\doc.ico");  // four fields
    CreateAssociation(ext + L"*?C:\\App.exe*?Doc*?C:\\doc.ico*?");  // the empty index is lost
    // Neither entry has five usable fields, so no key is made and nothing is recorded.
    EXPECT_FALSE(Exists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\." + ext));
    EXPECT_TRUE(RecordedKeys().empty());

    // Without an uninstaller the association is still made, but no record is kept, since nothing
    // would read it.
    qz::Run().UninstallEnabled = false;
    CreateAssociation(ext + L"*?C:\\App.exe*?Doc*?*?0");
    EXPECT_EQ(Default(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Classes\\." + ext), ext + L"file");
    EXPECT_TRUE(RecordedKeys().empty());
}

}  // namespace
}  // namespace qz
