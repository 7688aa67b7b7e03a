// The uninstaller's reversal against Wine's registry and files: what the installation's own
// actions write and record is undone from that record, and nothing else is touched.
#include "uninstall/Uninstallation.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "InstalledFonts.h"
#include "LanguageTestFont.h"
#include "core/ini/IniDocument.h"
#include "core/text/TextCodec.h"
#include "install/Associations.h"
#include "install/EnvironmentEntries.h"
#include "install/IniEntries.h"
#include "install/InstallRecord.h"
#include "install/Registrations.h"
#include "install/RegistryEntries.h"
#include "platform/FileIO.h"
#include "platform/RegistryKey.h"
#include "run/RunState.h"
#include "tests/fixtures/FixtureProcess.h"
#include "tests/fixtures/ScopedRegistryValue.h"
#include "tests/fixtures/StandInRunTest.h"
#include "uninstall/RestoreEnvironment.h"

namespace qz {
namespace {

using fixtures::ScratchFolder;
using Strings = std::vector<std::wstring>;
constexpr REGSAM kViews[] = {KEY_WOW64_32KEY, KEY_WOW64_64KEY};

#ifdef _WIN64
constexpr REGSAM kOwnView = KEY_WOW64_64KEY;
#else
constexpr REGSAM kOwnView = KEY_WOW64_32KEY;
#endif
constexpr wchar_t kTypeLibKey[] = L"TypeLib\\{5C1F0A3E-9D1B-4E8A-A7C2-3B6F2D9E4A51}";  // tests/fixtures/typelib.idl

bool KeyExists(HKEY root, const std::wstring& path, REGSAM view) {
    return RegistryKey::Exists(root, path, KEY_READ | view);
}

std::optional<std::wstring> Text(HKEY root, const std::wstring& path, const std::wstring& name, REGSAM view) {
    RegistryKey key;
    if (!key.Open(root, path, KEY_READ | view)) return std::nullopt;
    return key.ReadString(name);
}

// A non-administrator's per-user installation with an uninstall record into a scratch folder,
// the record then taken as the uninstaller reads it. Registry entries go below a scratch key
// of this process in HKCU, in both views; environment variables are scratch ones of the user.
class UninstallationTest : public testing_support::StandInRunTest<> {
protected:
    void SetUp() override {
        StandInRunTest::SetUp();
        RunState& run = qz::Run();
        run.UninstallEnabled = true;
        run.SilentMode = true;
        run.PerUserInstall = true;
        fields.installDir = (folder.Path() / L"Qz App").wstring();
        run.SetupConfig = IniDocument::Parse(L"[Setup]\nAppName=Qz App\nGUID=" + scratch + L"\n");
        run.InstallRecord = InstallRecordDocument{};
        RemoveScratchKeys();
    }
    void TearDown() override {
        RemoveScratchKeys();
        StandInRunTest::TearDown();
    }
    void RemoveScratchKeys() {
        for (REGSAM view : kViews) {
            RegistryKey parent;
            if (parent.Open(HKEY_CURRENT_USER, L"Software", KEY_ALL_ACCESS | view)) parent.DeleteTree(scratch, view);
            RegistryKey classes;
            if (!classes.Open(HKEY_CURRENT_USER, L"Software\\Classes", KEY_ALL_ACCESS | view)) continue;
            classes.DeleteTree(L"." + extension, view);
            classes.DeleteTree(extension + L"file", view);
        }
    }
    std::wstring Path(const std::wstring& below = L"") const {
        return L"Software\\" + scratch + (below.empty() ? L"" : L"\\" + below);
    }
    std::wstring File(const std::wstring& name) const { return fields.installDir + L"\\" + name; }
    // The record as the uninstaller reads it back from "Uninstall.ini".
    static IniDocument SavedRecord() {
        const IniDocument& record = qz::Run().InstallRecord.Document;
        return IniDocument::FromBytes(record.ToBytes(), TextEncoding::Ansi);
    }

    const std::wstring scratch = L"QzUninstTest" + std::to_wstring(GetCurrentProcessId());
    const std::wstring extension = L"qzu" + std::to_wstring(GetCurrentProcessId() % 1000);
    ScratchFolder folder{L"qzuninst-"};
    fixtures::ScopedRegistryValues environment;
};

// Install, then uninstall from the record: registry keys and values in the views the entries
// named, an association, an INI value, environment changes of each kind, files in nested
// folders. A folder that holds a file of the user's stays, and so does everything that was
// there before the installation.
TEST_F(UninstallationTest, WhatTheInstallationRecordedIsUndone) {
    // Before: a key with a value of its own, an INI file of the user's, three variables.
    for (REGSAM view : kViews) {
        RegistryKey key;
        ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, Path(L"Existing"), KEY_ALL_ACCESS | view));
        ASSERT_TRUE(key.WriteString(L"Mine", L"kept"));
    }
    const std::wstring appended = scratch + L"Path", overwritten = scratch + L"Home", created = scratch + L"New";
    ASSERT_TRUE(environment.Set(HKEY_CURRENT_USER, L"Environment", KEY_WOW64_32KEY, appended,
                                std::optional<std::wstring>(L"C:\\bin"), REG_EXPAND_SZ));
    ASSERT_TRUE(environment.Set(HKEY_CURRENT_USER, L"Environment", KEY_WOW64_32KEY, overwritten,
                                std::optional<std::wstring>(L"C:\\old"), REG_SZ));
    ASSERT_TRUE(environment.Set(HKEY_CURRENT_USER, L"Environment", KEY_WOW64_32KEY, created,
                                std::optional<std::wstring>(), REG_SZ));
    const std::wstring userIni = (folder.Path() / L"user.ini").wstring();
    const std::string userIniBytes = EncodeText(L"; mine\r\n[Main]\r\nA=1\r\n\r\n[Other]\r\nB=2\r\n", TextEncoding::Utf8Bom);
    ASSERT_TRUE(WriteWholeFile(userIni, userIniBytes));

    // The installation's actions, recording as they go.
    ASSERT_TRUE(ForceDirectories(File(L"bin\\plugins")) && ForceDirectories(File(L"docs")));
    for (const wchar_t* folderName : {L"", L"\\bin", L"\\bin\\plugins", L"\\docs"})
        AddToInstallRecord(L"Folders", fields.installDir + folderName);
    for (const wchar_t* name : {L"app.exe", L"bin\\tool.dll", L"bin\\plugins\\p.dll", L"docs\\readme.txt"}) {
        ASSERT_TRUE(WriteWholeFile(File(name), "installed"));
        AddToInstallRecord(L"Files", File(name));
    }
    ASSERT_TRUE(WriteWholeFile(File(L"docs\\notes.txt"), "the user's own"));
    const std::wstring hkcu = L"HKEY_CURRENT_USER\\" + Path();
    for (const wchar_t* entry : {L"%s\\Created\\Deep*?Value*?REG_SZ*?one*?Yes*?Yes*?Default",
                                 L"%s\\Existing*?Added*?REG_DWORD*?7*?Yes*?Yes*?32-bit",
                                 L"%s\\Existing*?Added64*?REG_SZ*?x*?Yes*?Yes*?64-bit",
                                 L"%s\\Created64*?V*?REG_SZ*?y*?Yes*?Yes*?64-bit"}) {
        std::wstring text = entry;
        text.replace(text.find(L"%s"), 2, hkcu);
        WriteRegistryEntry(text);
    }
    CreateAssociation(extension + L"*?<InstallDir>\\app.exe*?Qz document*?<InstallDir>\\app.exe*?0");
    WriteIniEntry(userIni + L"*?Main*?Added*?yes*?Yes*?Yes");
    WriteIniEntry(L"<InstallDir>\\app.ini*?Main*?A*?1*?Yes*?Yes");
    SetEnvironmentEntry(appended + L"*?<InstallDir>\\bin*?Append*?Yes");
    SetEnvironmentEntry(overwritten + L"*?<InstallDir>*?Overwrite*?Yes");
    SetEnvironmentEntry(created + L"*?1*?Overwrite*?Yes");
    ASSERT_FALSE(qz::Run().ErrorsOccurred) << EncodeUtf8(qz::Run().Log.Lines().empty() ? L"" : qz::Run().Log.Lines()[0]);
    ASSERT_TRUE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\." + extension, KEY_WOW64_32KEY));

    const IniDocument record = SavedRecord();
    qz::Run() = RunState();
    qz::Run().Prompts = &prompts;
    TakeRecordGeneral(record);
    EXPECT_FALSE(RunUninstallation(record).failed) << EncodeUtf8(qz::Run().Log.Lines().empty() ? L"" : qz::Run().Log.Lines()[0]);

    for (REGSAM view : kViews) {
        SCOPED_TRACE(view == KEY_WOW64_32KEY ? "32-bit view" : "64-bit view");
        EXPECT_EQ(Text(HKEY_CURRENT_USER, Path(L"Existing"), L"Mine", view), L"kept");
        EXPECT_FALSE(Text(HKEY_CURRENT_USER, Path(L"Existing"), L"Added", view));
        EXPECT_FALSE(Text(HKEY_CURRENT_USER, Path(L"Existing"), L"Added64", view));
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, Path(L"Created"), view));
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, Path(L"Created64"), view));
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\." + extension, view));
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\" + extension + L"file", view));
    }
    EXPECT_EQ(Text(HKEY_CURRENT_USER, L"Environment", appended, KEY_WOW64_32KEY), L"C:\\bin");
    EXPECT_EQ(Text(HKEY_CURRENT_USER, L"Environment", overwritten, KEY_WOW64_32KEY), L"C:\\old");
    EXPECT_FALSE(Text(HKEY_CURRENT_USER, L"Environment", created, KEY_WOW64_32KEY));
    EXPECT_EQ(ReadWholeFile(userIni), userIniBytes);
    EXPECT_FALSE(FileExists(File(L"app.ini")));
    for (const wchar_t* name : {L"app.exe", L"bin\\tool.dll", L"bin\\plugins\\p.dll", L"docs\\readme.txt"})
        EXPECT_FALSE(FileExists(File(name))) << EncodeUtf8(name);
    EXPECT_FALSE(DirectoryExists(File(L"bin")));
    EXPECT_TRUE(FileExists(File(L"docs\\notes.txt")));
    EXPECT_TRUE(DirectoryExists(fields.installDir));
    EXPECT_TRUE(prompts.messages.empty());
}

// An uninstallation that finds its work done already (a second run, or the user deleted
// things) removes nothing else and reports no failure; the Add/Remove Programs entry goes.
TEST_F(UninstallationTest, WhatIsGoneAlreadyIsNoFailure) {
    const std::wstring uninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + scratch;
    RegistryKey entry;
    ASSERT_TRUE(entry.Create(HKEY_CURRENT_USER, uninstallKey, KEY_ALL_ACCESS | KEY_WOW64_32KEY));
    entry.Close();
    const IniDocument record = IniDocument::Parse(
        L"[General]\nx64=0\n[Files]\n0=" + File(L"gone.exe") + L"\n[Folders]\n0=" + File(L"gone") +
        L"\n[RegistryKeys]\n0=3HKEY_CURRENT_USER\\" + Path(L"Gone") + L"\n1=DHKEY_CURRENT_USER\\" + uninstallKey +
        L"\n[RegistryValues]\n0=6HKEY_CURRENT_USER\\" + Path(L"Gone") + L"*?Value\n[INIValues]\n0=" +
        File(L"gone.ini") + L"*?Main*?A\n[Environment]\n0=D" + scratch + L"\n1=U" + scratch + L"X*?C:\\x\n");
    TakeRecordGeneral(record);
    EXPECT_FALSE(RunUninstallation(record).failed);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, uninstallKey, KEY_WOW64_32KEY));
    EXPECT_FALSE(qz::Run().ErrorsOccurred);
}

// Registrations: the font is taken out, the type library and the ActiveX library unregistered.
TEST_F(UninstallationTest, RegistrationsAreTakenBack) {
    ASSERT_TRUE(ForceDirectories(fields.installDir));
    ASSERT_TRUE(WriteWholeFile(File(L"QzUnFont.ttf"), testing_support::TinyFont(L"QzUnFont")));
    ASSERT_TRUE(CopyFileW(fixtures::FixturePath(L"qztest.tlb").c_str(), File(L"qztest.tlb").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(fixtures::FixturePath(L"qzactivex.dll").c_str(), File(L"qz activex.dll").c_str(), FALSE));
    RegisterFont(File(L"QzUnFont.ttf"), true);
    RegisterTypeLibrary(File(L"qztest.tlb"), true);
    qz::Run().Setup64Bit = true;  // the fixture registers itself in the 64-bit view, by the native tool
    RegisterActiveX(File(L"qz activex.dll"), true);
    ASSERT_TRUE(testing_support::FaceInstalled(L"QzUnFont"));
    ASSERT_TRUE(KeyExists(HKEY_CLASSES_ROOT, kTypeLibKey, kOwnView));
    ASSERT_TRUE(Text(HKEY_CURRENT_USER, L"Software\\QzTest", L"ActiveX", KEY_WOW64_64KEY));

    const IniDocument record = SavedRecord();
    qz::Run() = RunState();
    qz::Run().Setup64Bit = true;
    EXPECT_FALSE(RunUninstallation(record).failed);
    EXPECT_FALSE(testing_support::FaceInstalled(L"QzUnFont"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, std::wstring(kTypeLibKey) + L"\\1.0", kOwnView));
    EXPECT_FALSE(Text(HKEY_CURRENT_USER, L"Software\\QzTest", L"ActiveX", KEY_WOW64_64KEY));
}

TEST(UninstallEnvironmentTest, TheAddedTextIsTakenOutAsAWholeElement) {
    struct Case {
        const wchar_t* value;
        const wchar_t* added;
        std::optional<std::wstring> restored;
    } cases[] = {
        {L"C:\\bin;C:\\app", L"C:\\app", L"C:\\bin"},                  // appended
        {L"C:\\app;C:\\bin", L"C:\\app", L"C:\\bin"},                  // prepended
        {L"C:\\bin;C:\\app;C:\\later", L"C:\\app", L"C:\\bin;C:\\later"},  // something appended since
        {L"C:\\bin;C:\\apps", L"C:\\app", std::nullopt},               // only a longer element
        {L"C:\\bin", L"C:\\app", std::nullopt},                        // the user took it out
    };
    for (const Case& c : cases) EXPECT_EQ(WithoutAddedText(c.value, c.added), c.restored) << EncodeUtf8(c.value);
}

}  // namespace
}  // namespace qz
