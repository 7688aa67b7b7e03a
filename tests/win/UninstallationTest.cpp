// The uninstaller's reversal against Wine's registry and files: what the installation's own
// actions write and record is undone from that record, and nothing else is touched.
#include "uninstall/Uninstallation.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "InstalledFonts.h"
#include "LanguageTestFont.h"
#include "ShellNotices.h"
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
#include "tests/fixtures/PlantedNames.h"
#include "tests/fixtures/ScopedRegistryValue.h"
#include "tests/fixtures/StandInRunTest.h"
#include "undo/RestoreEnvironment.h"
#include "uninstall/UninstallPrompts.h"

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
            if (parent.Open(HKEY_CURRENT_USER, L"Software", KEY_ALL_ACCESS | view)) (void)parent.DeleteTree(scratch, view);  // cleanup
            RegistryKey classes;
            if (!classes.Open(HKEY_CURRENT_USER, L"Software\\Classes", KEY_ALL_ACCESS | view)) continue;
            (void)classes.DeleteTree(L"." + extension, view);  // cleanup
            (void)classes.DeleteTree(extension + L"file", view);  // cleanup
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
// there before the uninstallation, such as what stands under the name that INI edits once
// wrote beside their file ("<file>.qztmp").
TEST_F(UninstallationTest, WhatTheInstallationRecordedIsUndone) {
    // Before: a key with values of its own (two the installation writes over, each in one
    // view), an INI file of the user's, three variables.
    const RegistryValue multiLine{REG_MULTI_SZ, {'a', 0, '\r', 0, '\n', 0, 0, 0, 'b', 0, 0, 0, 0, 0}};
    for (REGSAM view : kViews) {
        RegistryKey key;
        ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, Path(L"Existing"), KEY_ALL_ACCESS | view));
        ASSERT_TRUE(key.WriteString(L"Mine", L"kept"));
        ASSERT_TRUE(key.WriteValue(L"Earlier", multiLine));
        ASSERT_TRUE(key.WriteDword(L"Count", 5));
    }
    const std::wstring appended = scratch + L"Path", overwritten = scratch + L"Home", created = scratch + L"New";
    ASSERT_TRUE(environment.Set(HKEY_CURRENT_USER, L"Environment", KEY_WOW64_32KEY, appended,
                                std::optional<std::wstring>(L"C:\\bin"), REG_EXPAND_SZ));
    ASSERT_TRUE(environment.Set(HKEY_CURRENT_USER, L"Environment", KEY_WOW64_32KEY, overwritten,
                                std::optional<std::wstring>(L"C:\\old"), REG_SZ));
    ASSERT_TRUE(environment.Set(HKEY_CURRENT_USER, L"Environment", KEY_WOW64_32KEY, created,
                                std::optional<std::wstring>(), REG_SZ));
    const std::wstring userIni = (folder.Path() / L"user.ini").wstring();
    const std::string userIniBytes =
        EncodeText(L"; mine\r\n[Main]\r\nA=1\r\nShade = dark ; mine\r\n\r\n[Other]\r\nB=2\r\n", TextEncoding::Utf8Bom);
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
                                 L"%s\\Created64*?V*?REG_SZ*?y*?Yes*?Yes*?64-bit",
                                 // Written over earlier data, one of them twice.
                                 L"%s\\Existing*?Earlier*?REG_SZ*?ours*?Yes*?Yes*?32-bit",
                                 L"%s\\Existing*?Earlier*?REG_DWORD*?9*?Yes*?Yes*?32-bit",
                                 L"%s\\Existing*?Count*?REG_SZ*?ours*?Yes*?Yes*?64-bit"}) {
        std::wstring text = entry;
        text.replace(text.find(L"%s"), 2, hkcu);
        WriteRegistryEntry(text);
    }
    CreateAssociation(extension + L"*?<InstallDir>\\app.exe*?Qz document*?<InstallDir>\\app.exe*?0");
    WriteIniEntry(userIni + L"*?Main*?Added*?yes*?Yes*?Yes");
    WriteIniEntry(userIni + L"*?Main*?Shade*?light*?Yes*?Yes");
    WriteIniEntry(userIni + L"*?Main*?Shade*?pale*?Yes*?Yes");
    WriteIniEntry(L"<InstallDir>\\app.ini*?Main*?A*?1*?Yes*?Yes");
    SetEnvironmentEntry(appended + L"*?<InstallDir>\\bin*?Append*?Yes");
    SetEnvironmentEntry(overwritten + L"*?<InstallDir>*?Overwrite*?Yes");
    SetEnvironmentEntry(created + L"*?1*?Overwrite*?Yes");
    ASSERT_FALSE(qz::Run().ErrorsOccurred) << EncodeUtf8(qz::Run().Log.Lines().empty() ? L"" : qz::Run().Log.Lines()[0]);
    ASSERT_TRUE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\." + extension, KEY_WOW64_32KEY));
    ASSERT_EQ(Text(HKEY_CURRENT_USER, Path(L"Existing"), L"Count", KEY_WOW64_64KEY), L"ours");

    ScratchFolder elsewhere{L"qzuninst-elsewhere-"};
    fixtures::PlantedNames planted(elsewhere.Path());
    ASSERT_TRUE(planted.HardLink(userIni + L".qztmp"));
    const IniDocument record = SavedRecord();
    qz::Run() = RunState();
    qz::Run().Prompts = &prompts;
    TakeRecordGeneral(qz::Run(), record);
    EXPECT_FALSE(RunUninstallation(qz::Run(), record).failed) << EncodeUtf8(qz::Run().Log.Lines().empty() ? L"" : qz::Run().Log.Lines()[0]);

    for (REGSAM view : kViews) {
        SCOPED_TRACE(view == KEY_WOW64_32KEY ? "32-bit view" : "64-bit view");
        EXPECT_EQ(Text(HKEY_CURRENT_USER, Path(L"Existing"), L"Mine", view), L"kept");
        RegistryKey existing;
        ASSERT_TRUE(existing.Open(HKEY_CURRENT_USER, Path(L"Existing"), KEY_READ | view));
        const std::optional<RegistryValue> earlier = existing.ReadValue(L"Earlier");
        ASSERT_TRUE(earlier);
        EXPECT_EQ(earlier->type, static_cast<DWORD>(REG_MULTI_SZ));
        EXPECT_EQ(earlier->data, multiLine.data);
        EXPECT_EQ(existing.ReadDword(L"Count"), 5u);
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
    EXPECT_EQ(planted.Changed(), Strings{});
    EXPECT_EQ(fixtures::NamesIn(folder.Path().wstring()), (Strings{L"Qz App", L"user.ini", L"user.ini.qztmp"}));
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
    TakeRecordGeneral(qz::Run(), record);
    UninstallOutcome outcome = RunUninstallation(qz::Run(), record);
    EXPECT_FALSE(outcome.failed);
    RemoveLeftovers(qz::Run(), record, outcome);
    EXPECT_FALSE(outcome.failed);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, uninstallKey, KEY_WOW64_32KEY));
    EXPECT_FALSE(qz::Run().ErrorsOccurred);
}

FILETIME LastWritten(HKEY root, const std::wstring& path, REGSAM view) {
    RegistryKey key;
    FILETIME written{};
    if (key.Open(root, path, KEY_READ | view))
        RegQueryInfoKeyW(key.Handle(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, &written);
    return written;
}

// The record "Uninstall.ini" and the Add/Remove Programs entry go last, once everything else is
// gone: an uninstallation that ends before (killed, crashed) can be run again from them. That
// second run passes over what is done (no failure, no question about the record left in the
// folder) and writes nothing again, not even the earlier data put back already.
TEST_F(UninstallationTest, TheRecordAndTheEntryGoLastSoThatASecondRunCompletes) {
    const std::wstring uninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + scratch;
    RegistryKey existing;
    ASSERT_TRUE(existing.Create(HKEY_CURRENT_USER, Path(L"Existing"), KEY_ALL_ACCESS | KEY_WOW64_32KEY));
    ASSERT_TRUE(existing.WriteString(L"Earlier", L"the user's"));
    existing.Close();
    RegistryKey entry;
    ASSERT_TRUE(entry.Create(HKEY_CURRENT_USER, uninstallKey, KEY_ALL_ACCESS | KEY_WOW64_32KEY));
    entry.Close();
    ASSERT_TRUE(ForceDirectories(fields.installDir));
    AddToInstallRecord(L"Folders", fields.installDir);
    ASSERT_TRUE(WriteWholeFile(File(L"app.exe"), "installed"));
    AddToInstallRecord(L"Files", File(L"app.exe"));
    WriteRegistryEntry(L"HKEY_CURRENT_USER\\" + Path(L"Existing") + L"*?Earlier*?REG_SZ*?ours*?Yes*?Yes*?32-bit");
    AddToInstallRecord(L"RegistryKeys", L"DHKEY_CURRENT_USER\\" + uninstallKey);
    AddToInstallRecord(L"Files", File(L"Uninstall.ini"));
    ASSERT_TRUE(qz::Run().InstallRecord.Document.WriteString(L"General", L"InstallDir", fields.installDir));
    const IniDocument record = SavedRecord();
    ASSERT_TRUE(WriteWholeFile(File(L"Uninstall.ini"), record.ToBytes()));
    qz::Run() = RunState();
    qz::Run().Prompts = &prompts;
    prompts.messageAnswer = IDYES;
    TakeRecordGeneral(qz::Run(), record);

    EXPECT_FALSE(RunUninstallation(qz::Run(), record).failed);
    EXPECT_FALSE(FileExists(File(L"app.exe")));
    EXPECT_EQ(Text(HKEY_CURRENT_USER, Path(L"Existing"), L"Earlier", KEY_WOW64_32KEY), L"the user's");
    EXPECT_TRUE(FileExists(File(L"Uninstall.ini")));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, uninstallKey, KEY_WOW64_32KEY));
    const FILETIME putBack = LastWritten(HKEY_CURRENT_USER, Path(L"Existing"), KEY_WOW64_32KEY);
    Sleep(50);

    UninstallOutcome outcome = RunUninstallation(qz::Run(), record);
    EXPECT_FALSE(outcome.failed);
    const FILETIME again = LastWritten(HKEY_CURRENT_USER, Path(L"Existing"), KEY_WOW64_32KEY);
    EXPECT_EQ(CompareFileTime(&putBack, &again), 0) << "the earlier data was written again";
    EXPECT_EQ(Text(HKEY_CURRENT_USER, Path(L"Existing"), L"Earlier", KEY_WOW64_32KEY), L"the user's");
    EXPECT_TRUE(FileExists(File(L"Uninstall.ini")));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, uninstallKey, KEY_WOW64_32KEY));
    RemoveLeftovers(qz::Run(), record, outcome);
    EXPECT_FALSE(outcome.failed);
    EXPECT_FALSE(FileExists(File(L"Uninstall.ini")));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, uninstallKey, KEY_WOW64_32KEY));
    EXPECT_FALSE(DirectoryExists(fields.installDir));
    EXPECT_TRUE(prompts.messages.empty());
}

// A name the record's line cannot hold (ending in a blank, which its reading trims) would come
// back as another's name, the user's: such an entry is refused before anything is changed. And
// a recorded name that holds "*?" is taken whole where nothing follows it.
TEST_F(UninstallationTest, NoEntryIsTakenBackUnderAnotherName) {
    const std::wstring variable = scratch + L"Var";
    for (const std::wstring& name : {variable, variable + L"*?x"})
        ASSERT_TRUE(environment.Set(HKEY_CURRENT_USER, L"Environment", KEY_WOW64_32KEY, name,
                                    std::optional<std::wstring>(L"the user's"), REG_SZ));
    for (const wchar_t* below : {L"Vendor", L"a"}) {
        RegistryKey key;
        ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, Path(below), KEY_ALL_ACCESS | KEY_WOW64_32KEY));
        ASSERT_TRUE(key.WriteString(L"Name", L"the user's"));
    }
    RegistryKey classes;
    ASSERT_TRUE(classes.Create(HKEY_CURRENT_USER, L"Software\\Classes\\." + extension, KEY_ALL_ACCESS | KEY_WOW64_32KEY));
    classes.Close();

    const std::wstring hkcu = L"HKEY_CURRENT_USER\\" + Path();
    WriteRegistryEntry(hkcu + L"\\Vendor *?V*?REG_SZ*?ours*?Yes*?Yes*?32-bit");
    WriteRegistryEntry(hkcu + L"\\Vendor*?Name *?REG_SZ*?ours*?Yes*?Yes*?32-bit");
    SetEnvironmentEntry(variable + L" *?ours*?Overwrite*?Yes");
    CreateAssociation(extension + L" *?<InstallDir>\\app.exe*?Qz document*?*?0");
    EXPECT_EQ(qz::Run().Log.Lines().size(), 4u);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, Path(L"Vendor "), KEY_WOW64_32KEY));
    EXPECT_FALSE(Text(HKEY_CURRENT_USER, Path(L"Vendor"), L"Name ", KEY_WOW64_32KEY));
    EXPECT_FALSE(Text(HKEY_CURRENT_USER, L"Environment", variable + L" ", KEY_WOW64_32KEY));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\." + extension + L" ", KEY_WOW64_32KEY));

    IniDocument record = SavedRecord();
    ASSERT_TRUE(record.WriteString(L"RegistryKeys", L"100", L"3" + hkcu + L"\\a*?b"));
    ASSERT_TRUE(record.WriteString(L"Environment", L"100", L"D" + variable + L"*?x"));
    qz::Run() = RunState();
    qz::Run().Prompts = &prompts;
    TakeRecordGeneral(qz::Run(), record);
    EXPECT_FALSE(RunUninstallation(qz::Run(), record).failed);
    EXPECT_EQ(Text(HKEY_CURRENT_USER, Path(L"Vendor"), L"Name", KEY_WOW64_32KEY), L"the user's");
    EXPECT_EQ(Text(HKEY_CURRENT_USER, Path(L"a"), L"Name", KEY_WOW64_32KEY), L"the user's");
    EXPECT_EQ(Text(HKEY_CURRENT_USER, L"Environment", variable, KEY_WOW64_32KEY), L"the user's");
    EXPECT_FALSE(Text(HKEY_CURRENT_USER, L"Environment", variable + L"*?x", KEY_WOW64_32KEY));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\." + extension, KEY_WOW64_32KEY));
}

// Removed associations are told to the shell, once for all of them (an extension and its
// class here), so that Explorer drops their icons and verbs; removed keys elsewhere are not.
TEST_F(UninstallationTest, TheShellIsToldOnceThatAssociationsWereRemoved) {
    testing_support::ShellNotices notices;
    ASSERT_TRUE(notices.Listening());
    const struct Case {
        const char* name;
        bool association;
    } cases[] = {{"a registry key", false}, {"an association", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qz::Run().InstallRecord = InstallRecordDocument{};
        WriteRegistryEntry(L"HKEY_CURRENT_USER\\" + Path(L"Created") + L"*?V*?REG_SZ*?ours*?Yes*?Yes*?32-bit");
        if (c.association) CreateAssociation(extension + L"*?<InstallDir>\\app.exe*?Qz document*?*?0");
        ASSERT_FALSE(qz::Run().ErrorsOccurred);
        const IniDocument record = SavedRecord();
        const int before = notices.AssociationChanges();
        TakeRecordGeneral(qz::Run(), record);
        EXPECT_FALSE(RunUninstallation(qz::Run(), record).failed);
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\." + extension, KEY_WOW64_32KEY));
        EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, Path(L"Created"), KEY_WOW64_32KEY));
        EXPECT_EQ(notices.AssociationChanges() - before, c.association ? 1 : 0);
    }
}

// Registrations: the font is taken out, the type library and the ActiveX library unregistered;
// a second run finds nothing to take back.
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
    EXPECT_FALSE(RunUninstallation(qz::Run(), record).failed);
    EXPECT_FALSE(testing_support::FaceInstalled(L"QzUnFont"));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, std::wstring(kTypeLibKey) + L"\\1.0", kOwnView));
    EXPECT_FALSE(Text(HKEY_CURRENT_USER, L"Software\\QzTest", L"ActiveX", KEY_WOW64_64KEY));
    // Run again, as after an uninstallation that ended early: taken back already, no failure.
    EXPECT_FALSE(RunUninstallation(qz::Run(), record).failed) << EncodeUtf8(qz::Run().Log.Lines().empty() ? L"" : qz::Run().Log.Lines()[0]);
}

// Folders of the installation that still hold files it did not put there: message 7 in an
// interactive run, whose Yes removes them with the folders; a No or a silent run keeps them.
// A folder it created outside the installation folder keeps what others put there.
TEST_F(UninstallationTest, FilesLeftInTheFoldersGoOnlyWhenTheUserSaysYes) {
    struct Case {
        const char* name;
        bool silent;
        int answer;
        bool asked, removed;
    } cases[] = {
        {"interactive, Yes", false, IDYES, true, true},
        {"interactive, No", false, IDNO, true, false},
        {"silent", true, IDYES, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ForceDirectories(File(L"data\\cache")));
        ASSERT_TRUE(WriteWholeFile(File(L"app.exe"), "installed"));
        ASSERT_TRUE(WriteWholeFile(File(L"data\\cache\\settings.dat"), "written by the product"));
        ASSERT_TRUE(WriteWholeFile(File(L"data\\notes.txt"), "the user's own"));
        SetFileAttributesW(File(L"data\\notes.txt").c_str(), FILE_ATTRIBUTE_READONLY);
        const std::wstring vendor = (folder.Path() / L"Vendor").wstring();
        ASSERT_TRUE(ForceDirectories(vendor) && WriteWholeFile(vendor + L"\\other product.txt", "not ours"));
        const IniDocument record = IniDocument::Parse(
            L"[Messages]\n0=Qz Uninstall\n7=Would you like to remove the Qz App setting files?\n[General]\nx64=0\n"
            L"InstallDir=" + fields.installDir + L"\n[Files]\n0=" + File(L"app.exe") + L"\n[Folders]\n0=" + vendor +
            L"\n1=" + fields.installDir + L"\n2=" + File(L"data") + L"\n");
        qz::Run().SilentMode = c.silent;
        prompts.messages.clear();
        prompts.messageAnswer = c.answer;
        TakeRecordGeneral(qz::Run(), record);
        EXPECT_FALSE(RunUninstallation(qz::Run(), record).failed);

        ASSERT_EQ(prompts.messages.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(prompts.messages[0].text, L"Would you like to remove the Qz App setting files?");
            EXPECT_EQ(prompts.messages[0].caption, L"Qz Uninstall");
            EXPECT_EQ(prompts.messages[0].flags, static_cast<unsigned>(MB_YESNO | MB_ICONQUESTION));
        }
        EXPECT_FALSE(FileExists(File(L"app.exe")));
        EXPECT_EQ(DirectoryExists(fields.installDir), !c.removed);
        EXPECT_EQ(FileExists(File(L"data\\notes.txt")), !c.removed);
        EXPECT_EQ(FileExists(File(L"data\\cache\\settings.dat")), !c.removed);
        EXPECT_TRUE(FileExists(vendor + L"\\other product.txt"));
        SetFileAttributesW(File(L"data\\notes.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
        std::error_code ignored;
        std::filesystem::remove_all(fields.installDir, ignored);
    }
}

// The uninstallation that a newer setup starts for the copy it replaces keeps the user's files
// and settings for the new copy, without asking (message 7), however the user would answer.
TEST_F(UninstallationTest, AnUpgradesUninstallationKeepsTheUsersFilesUnasked) {
    ASSERT_TRUE(ForceDirectories(File(L"data")));
    ASSERT_TRUE(WriteWholeFile(File(L"app.exe"), "installed"));
    ASSERT_TRUE(WriteWholeFile(File(L"data\\settings.dat"), "written by the product"));
    const IniDocument record = IniDocument::Parse(
        L"[Messages]\n7=Would you like to remove the Qz App setting files?\n[General]\nx64=0\nInstallDir=" +
        fields.installDir + L"\n[Files]\n0=" + File(L"app.exe") + L"\n[Folders]\n0=" + fields.installDir + L"\n1=" +
        File(L"data") + L"\n");
    qz::Run().SilentMode = false;
    qz::Run().Args = {L"/UPGRADE"};
    prompts.messageAnswer = IDYES;
    TakeRecordGeneral(qz::Run(), record);
    EXPECT_FALSE(RunUninstallation(qz::Run(), record).failed);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_FALSE(FileExists(File(L"app.exe")));
    EXPECT_TRUE(FileExists(File(L"data\\settings.dat")));
}

// A record written before the installation's own INI files and variables were told apart keeps
// its meaning: a new INI file listed under "Files" and a variable under "D" go whole.
TEST_F(UninstallationTest, AnEarlierRecordKeepsItsMeaning) {
    ASSERT_TRUE(ForceDirectories(fields.installDir));
    ASSERT_TRUE(WriteWholeFile(File(L"app.ini"), "[Setup]\r\nA=1\r\n[Other]\r\nB=2\r\n"));
    const std::wstring variable = scratch + L"Old";
    ASSERT_TRUE(environment.Set(HKEY_CURRENT_USER, L"Environment", KEY_WOW64_32KEY, variable,
                                std::optional<std::wstring>(L"C:\\A;C:\\B"), REG_SZ));
    const IniDocument record = IniDocument::Parse(L"[General]\nx64=0\n[Files]\n0=" + File(L"app.ini") +
                                                  L"\n[Environment]\n0=D" + variable + L"\n");
    TakeRecordGeneral(qz::Run(), record);
    EXPECT_FALSE(RunUninstallation(qz::Run(), record).failed);
    EXPECT_FALSE(FileExists(File(L"app.ini")));
    EXPECT_FALSE(Text(HKEY_CURRENT_USER, L"Environment", variable, KEY_WOW64_32KEY));
}

// A file that a running program keeps open cannot be deleted: it is marked for deletion when
// Windows restarts, with its folder, and that is no failure.
TEST_F(UninstallationTest, AFileInUseGoesWhenWindowsRestarts) {
    const fixtures::ScopedRegistryValue pending(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                                                KEY_WOW64_64KEY, L"PendingFileRenameOperations", std::nullopt);
    ASSERT_TRUE(ForceDirectories(File(L"bin")));
    ASSERT_TRUE(WriteWholeFile(File(L"bin\\busy.dll"), "installed"));
    ASSERT_TRUE(WriteWholeFile(File(L"bin\\free.dll"), "installed"));
    const fixtures::UniqueHandle holder(CreateFileW(File(L"bin\\busy.dll").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_NE(holder.get(), INVALID_HANDLE_VALUE);
    const IniDocument record = IniDocument::Parse(L"[General]\nx64=0\n[Files]\n0=" + File(L"bin\\busy.dll") + L"\n1=" +
                                                  File(L"bin\\free.dll") + L"\n[Folders]\n0=" + fields.installDir +
                                                  L"\n1=" + File(L"bin") + L"\n");
    TakeRecordGeneral(qz::Run(), record);
    UninstallOutcome outcome = RunUninstallation(qz::Run(), record);
    RemoveLeftovers(qz::Run(), record, outcome);

    EXPECT_FALSE(outcome.failed);
    EXPECT_EQ(outcome.marked, Strings{File(L"bin\\busy.dll")});
    EXPECT_FALSE(FileExists(File(L"bin\\free.dll")));
    EXPECT_TRUE(FileExists(File(L"bin\\busy.dll")));
    RegistryKey session;
    ASSERT_TRUE(session.Open(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                             KEY_READ | KEY_WOW64_64KEY));
    const std::optional<RegistryValue> marks = session.ReadValue(L"PendingFileRenameOperations");
    ASSERT_TRUE(marks);
    const std::wstring text(reinterpret_cast<const wchar_t*>(marks->data.data()), marks->data.size() / sizeof(wchar_t));
    for (const std::wstring& marked : {File(L"bin\\busy.dll"), File(L"bin"), fields.installDir})
        EXPECT_NE(text.find(marked + std::wstring(1, L'\0')), std::wstring::npos) << EncodeUtf8(marked);
    const std::vector<std::wstring>& log = qz::Run().Log.Lines();
    EXPECT_NE(std::find(log.begin(), log.end(), L"File in use, removed when Windows restarts: " + File(L"bin\\busy.dll")),
              log.end());
}

// The program the record names as the product's main program must be closed first: asked until
// it has ended, or with "UninstallForce" once; Cancel ends it; a silent run goes on only with
// "UninstallForce".
TEST_F(UninstallationTest, TheRunningMainProgramIsAskedToClose) {
    ASSERT_TRUE(ForceDirectories(fields.installDir));
    const std::wstring program = File(L"qzrun" + std::to_wstring(GetCurrentProcessId()) + L".exe");
    ASSERT_TRUE(CopyFileW(fixtures::FixturePath(L"progprobe.exe").c_str(), program.c_str(), FALSE));
    struct Case {
        const char* name;
        bool silent, force;
        int answer;  // 0: OK, which ends the program
        RunningProgram result;
        size_t boxes;
    } cases[] = {
        {"asked until it ends", false, false, 0, RunningProgram::NotRunning, 1},
        {"cancelled", false, false, IDCANCEL, RunningProgram::Cancelled, 1},
        {"forced: one OK goes on", false, true, IDOK, RunningProgram::GoOn, 1},
        {"silent and forced", true, true, 0, RunningProgram::GoOn, 0},
        {"silent", true, false, 0, RunningProgram::Refused, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<fixtures::StartedProcess> started = fixtures::Start(program, {L"--sleep=60000"});
        ASSERT_TRUE(started);
        const IniDocument record = IniDocument::Parse(
            L"[Messages]\n4=<AppName> must be closed.%nClick OK.\n[General]\nAppName=Qz App\nMainExecutable=" + program +
            L"\nUninstallForce=" + (c.force ? L"1" : L"0") + L"\n");
        qz::Run().SilentMode = c.silent;
        prompts.messages.clear();
        // OK ends the program, as a user who closes it first.
        prompts.messageAnswer = c.answer;
        prompts.onMessage = [&] {
            if (c.answer == 0) TerminateProcess(started->process.get(), 0), WaitForSingleObject(started->process.get(), 5000);
        };
        EXPECT_EQ(CloseMainExecutable(qz::Run(), record), c.result);
        ASSERT_EQ(prompts.messages.size(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(prompts.messages[0].text, L"<AppName> must be closed.\r\nClick OK.");
            EXPECT_EQ(prompts.messages[0].caption, L"Qz App");
            EXPECT_EQ(prompts.messages[0].flags, static_cast<unsigned>(MB_OKCANCEL | MB_ICONWARNING));
        }
        prompts.onMessage = nullptr;
        TerminateProcess(started->process.get(), 0);
        WaitForSingleObject(started->process.get(), 5000);
    }
    EXPECT_EQ(CloseMainExecutable(qz::Run(), IniDocument::Parse(L"[General]\nMainExecutable=" + program + L"\n")),
              RunningProgram::NotRunning);
}

// After the removal: the report (message 2), the product's page (3) when the record names one,
// the restart question (5) when it asks for one; nothing in a silent run.
TEST_F(UninstallationTest, TheEndReportsAndOffersThePageAndTheRestart) {
    const std::wstring messages = L"[Messages]\n0=Qz Uninstall\n2=Removed.\n3=Visit?\n5=Restart?\n";
    struct Case {
        const char* name;
        const wchar_t* general;
        bool silent;
        int answer;
        Strings texts;
        bool restart;
    } cases[] = {
        {"report only", L"UninstallURL=\nUninstallRestart=0", false, IDYES, {L"Removed."}, false},
        {"restart: Yes", L"UninstallRestart=1", false, IDYES, {L"Removed.", L"Restart?"}, true},
        // No to the page, as a test must not open the browser.
        {"page and restart: No", L"UninstallURL=https://example.invalid/\nUninstallRestart=1", false, IDNO,
         {L"Removed.", L"Visit?", L"Restart?"}, false},
        {"silent", L"UninstallURL=https://example.invalid/\nUninstallRestart=1", true, IDYES, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qz::Run().SilentMode = c.silent;
        prompts.messages.clear();
        prompts.messageAnswer = c.answer;
        EXPECT_EQ(ReportRemoved(qz::Run(), IniDocument::Parse(messages + L"[General]\n" + c.general + L"\n")), c.restart);
        Strings texts;
        for (const auto& shown : prompts.messages) texts.push_back(shown.text);
        EXPECT_EQ(texts, c.texts);
    }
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
