// The file phase on a payload of hand-made archives, without a window: the installing page's
// progress and file label, per-user folders, skipped files and their "Others" entries, the
// early end on a malformed entry, and a destination in use replaced when Windows restarts.
#include "install/InstallFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "run/RunState.h"
#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"
#include "config/Variables.h"
#include "run/InstallProgress.h"
#include "platform/FileIO.h"
#include "platform/RegistryKey.h"
#include "run/RunEnd.h"
#include "tests/fixtures/FixtureProcess.h"
#include "tests/fixtures/ScopedRegistryValue.h"
#include "unit/TestZip.h"
#include "../fixtures/StandInFields.h"
#include "../fixtures/StandInPrompts.h"

namespace qz {
namespace {

// The one new file waiting beside `destination` ("<destination>.<digits>.qztmp"); empty if none.
std::wstring StagedBeside(const std::wstring& destination) {
    const std::wstring folder = ExtractFileDir(destination), prefix = ExtractFileName(destination) + L".";
    std::wstring found;
    for (const DirEntry& entry : ListDirectory(folder))
        if (entry.name.starts_with(prefix) && entry.name.ends_with(L".qztmp"))
            found = found.empty() ? JoinPath(folder, entry.name) : L"(more than one)";
    return found;
}

using Fields = testing_support::StandInFields;

class Page : public InstallProgress {
public:
    void SetTask(const std::wstring&) override {}
    void SetFile(const std::wstring& text) override { files.push_back(text); }
    void SetPosition(int percent) override {
        positions.push_back(percent);
        if (onPosition) onPosition();
    }
    std::vector<std::wstring> files;
    std::vector<int> positions;
    std::function<void()> onPosition;  // runs while a file is being unpacked
};

// Sets a file's last write time to 2001-01-01, older than any archive of the tests.
bool MakeOld(const std::wstring& path) {
    const SYSTEMTIME old{2001, 1, 1, 1, 0, 0, 0, 0};
    FILETIME time;
    fixtures::UniqueHandle file(
        CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    return file.get() != INVALID_HANDLE_VALUE && SystemTimeToFileTime(&old, &time) &&
           SetFileTime(file.get(), nullptr, nullptr, &time);
}

// The end of the run that `install` raised; nullopt when it returned.
template <class F>
std::optional<uint32_t> RunEndOf(F&& install) {
    try {
        install();
    } catch (const RunEnd& end) {
        return end.exitCode;
    }
    return std::nullopt;
}

// A stored archive "0.dat" of exactly `size` bytes (108 of them headers).
std::string StoredArchiveOfSize(size_t size) {
    std::string archive = qztest::MakeZip({{"0.dat", std::string(size - 108, 'q'), false}});
    EXPECT_EQ(archive.size(), size);
    return archive;
}

class InstallFilesTest : public testing::Test {
protected:
    void SetUp() override {
        saved_ = qz::Run();
        RunState& run = qz::Run();
        run.SetupTempDir = Path(L"tmp");
        ASSERT_TRUE(CreateDir(run.SetupTempDir));
        run.ExePath = Path(L"setup.bin");
        run.ArchiveOffset = 0;
        run.SilentMode = true;
        run.UninstallEnabled = true;
        run.IsAdmin = true;
        run.PerUserInstall = false;
        run.Fields = &fields_;
        run.Progress = &page_;
        run.Prompts = &prompts_;
        run.InstallRecord = {};
        run.LanguageStrings = {};
        fields_.installDir = Path(L"app");
    }
    void TearDown() override { qz::Run() = saved_; }

    std::wstring Path(const std::wstring& name) const { return (scratch_.Path() / name).wstring(); }

    // The payload file and the configuration for entries "destination?{size}?mode?flag".
    void Prepare(const std::vector<std::pair<std::wstring, std::string>>& entries,
                 const std::wstring& others = {}) {
        std::string payload;
        std::wstring config =
            L"[Setup]\r\nTotalFiles=" + std::to_wstring(entries.size()) + L"\r\n[Files]\r\n";
        for (size_t i = 0; i < entries.size(); ++i) {
            std::wstring entry = entries[i].first;
            if (size_t p = entry.find(L"{size}"); p != std::wstring::npos)
                entry.replace(p, 6, std::to_wstring(entries[i].second.size()));
            config += std::to_wstring(i) + L"=" + entry + L"\r\n";
            payload += entries[i].second;
        }
        config += L"[Others]\r\n" + others;
        ASSERT_TRUE(WriteWholeFile(qz::Run().ExePath, payload));
        qz::Run().SetupConfig = IniDocument::Parse(config);
    }

    Fields fields_;
    Page page_;
    testing_support::StandInPrompts prompts_;

private:
    fixtures::ScratchFolder scratch_{L"qzfiles"};
    RunState saved_;
};

TEST_F(InstallFilesTest, ProgressRunsThroughThirds) {
    struct Case {
        size_t firstSize;
        std::vector<int> positions;
    };
    const Case cases[] = {
        // 5000 bytes: blocks end at 2048, 4096 and 5000 -> round(copied * 33 / 5001).
        {5000, {14, 27, 33, 47, 60, 66, 81, 94, 100}},
        // 4096 bytes: two full blocks (and an empty read that changes nothing).
        {4096, {16, 33, 47, 60, 66, 81, 94, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstSize);
        page_ = {};
        qz::Run().ArchiveOffset = 0;
        std::filesystem::remove_all(Path(L"app"));
        Prepare({{L"<InstallDir>\\one.bin?{size}?1?-1", StoredArchiveOfSize(c.firstSize)},
                 {L"<InstallDir>\\two.bin?{size}?1?-1", StoredArchiveOfSize(5000)},
                 {L"<InstallDir>\\three.bin?{size}?1?-1", StoredArchiveOfSize(5000)}});
        ASSERT_TRUE(InstallFiles());
        EXPECT_EQ(page_.positions, c.positions);
        EXPECT_EQ(page_.files, (std::vector<std::wstring>{ShortenPathForDisplay(Path(L"app\\one.bin")),
                                                          ShortenPathForDisplay(Path(L"app\\two.bin")),
                                                          ShortenPathForDisplay(Path(L"app\\three.bin"))}));
        EXPECT_EQ(qz::Run().ArchiveOffset, c.firstSize + 10000);
        EXPECT_EQ(ReadWholeFile(Path(L"app\\three.bin")), std::string(5000 - 108, 'q'));
    }
}

TEST_F(InstallFilesTest, PerUserInstallationGoesToTheUsersFolders) {
    RunState& run = qz::Run();
    run.PerUserInstall = true;
    run.IsAdmin = false;
    const std::wstring folder = L"qzperuser" + std::to_wstring(GetCurrentProcessId());
    Prepare(
        {{L"<ProgramFiles>\\" + folder + L"\\a.txt?{size}?1?-1", qztest::MakeZip({{"0.dat", "per user"}})}});
    ASSERT_TRUE(InstallFiles());
    const std::wstring expected = ExpandVariables(L"<AppData>\\" + folder);
    ASSERT_EQ(expected.substr(1, 2), L":\\") << EncodeUtf8(expected);
    EXPECT_EQ(ReadWholeFile(expected + L"\\a.txt"), "per user");
    std::error_code error;
    std::filesystem::remove_all(expected, error);
}

TEST_F(InstallFilesTest, SkippedFileCancelsItsOtherEntries) {
    const std::wstring kept = Path(L"app\\kept.dll");
    ASSERT_TRUE(ForceDirectories(Path(L"app")));
    ASSERT_TRUE(WriteWholeFile(kept, "installed"));
    const std::wstring others = L"0=ActiveX*?" + UpperCase(kept) +
                                L"*?Yes\r\n"
                                L"1=ActiveX*?<InstallDir>\\KEPT.dll\r\n"
                                L"2=ActiveX*?<InstallDir>\\other.dll\r\n";
    Prepare({{L"<InstallDir>\\kept.dll?{size}?3?-1", qztest::MakeZip({{"0.dat", "new"}})}}, others);
    ASSERT_TRUE(InstallFiles());
    EXPECT_EQ(ReadWholeFile(kept), "installed");
    const IniDocument& config = qz::Run().SetupConfig;
    EXPECT_EQ(config.ReadString(L"Others", L"0", L"?"), L"");
    EXPECT_EQ(config.ReadString(L"Others", L"1", L"?"), L"");
    EXPECT_EQ(config.ReadString(L"Others", L"2"), L"ActiveX*?<InstallDir>\\other.dll");
    EXPECT_TRUE(qz::Run().InstallRecord.Document.Keys(L"Files").empty());
}

// "sub " would be recorded as "sub", which reading the record's line trims it to: the file is
// passed over before its folder is made, and the next one is installed from its own place.
TEST_F(InstallFilesTest, AFileTheRecordCouldNotNameIsPassedOverBeforeItsFolderIsMade) {
    Prepare({{L"<InstallDir>\\sub \\a.txt?{size}?1?-1", qztest::MakeZip({{"0.dat", "unnamed"}})},
             {L"<InstallDir>\\b.txt?{size}?1?-1", qztest::MakeZip({{"0.dat", "named"}})}});
    ASSERT_TRUE(InstallFiles());
    EXPECT_FALSE(DirectoryExists(Path(L"app\\sub")));
    EXPECT_EQ(ReadWholeFile(Path(L"app\\b.txt")), "named");
    EXPECT_TRUE(qz::Run().ErrorsOccurred);
    const IniDocument& record = qz::Run().InstallRecord.Document;
    EXPECT_EQ(record.Keys(L"Files").size(), 1u);
    EXPECT_EQ(record.ReadString(L"Files", L"0"), Path(L"app\\b.txt"));
}

TEST_F(InstallFilesTest, EntryWithoutFourFieldsEndsThePhase) {
    const std::string archive = qztest::MakeZip({{"0.dat", "x"}});
    Prepare({{L"<InstallDir>\\a.txt?{size}?1?-1", archive},
             {L"<InstallDir>\\b.txt?{size}?1", archive},
             {L"<InstallDir>\\c.txt?{size}?1?-1", archive}});
    EXPECT_FALSE(InstallFiles());
    EXPECT_TRUE(FileExists(Path(L"app\\a.txt")));
    EXPECT_FALSE(FileExists(Path(L"app\\c.txt")));
}

TEST_F(InstallFilesTest, FileAppearsUnderItsNameOnlyWhenComplete) {
    // A run killed during the copy must not leave a truncated file that looks installed.
    const std::wstring destination = Path(L"app\\big.bin");
    ASSERT_TRUE(ForceDirectories(Path(L"app")));
    Prepare({{L"<InstallDir>\\big.bin?{size}?1?-1", StoredArchiveOfSize(9000)}});
    // The file beside it, "big.bin.<8 hexadecimal digits>.qztmp", while it is written.
    const auto besideCount = [&] {
        const std::vector<DirEntry> entries = ListDirectory(Path(L"app"));
        return std::count_if(entries.begin(), entries.end(), [](const DirEntry& entry) {
            return entry.name.size() == 22 && entry.name.starts_with(L"big.bin.") && entry.name.ends_with(L".qztmp");
        });
    };
    int seenUnderItsName = 0, seenBeside = 0;
    page_.onPosition = [&] {
        seenUnderItsName += FileExists(destination);
        seenBeside += static_cast<int>(besideCount());
    };
    ASSERT_TRUE(InstallFiles());
    EXPECT_GT(page_.positions.size(), 1u);
    EXPECT_EQ(seenUnderItsName, 0);
    EXPECT_EQ(seenBeside, static_cast<int>(page_.positions.size()));
    EXPECT_EQ(ReadWholeFile(destination), std::string(9000 - 108, 'q'));
    EXPECT_EQ(besideCount(), 0);
}

// A file found at a destination is never loaded or run (the planted library marks its loading).
// One that a program holds open is replaced when Windows restarts, in a silent run and for a
// library in any run: the new file waits beside it, is recorded as installed, and the file that
// is there is not registered either. Other files in use are put to the user as before.
TEST_F(InstallFilesTest, DestinationInUseIsReplacedWhenWindowsRestarts) {
    struct Case {
        const char* name;
        bool silent;
        const wchar_t* file;
        int mode;
        DWORD holderSharing;  // how a program holds it open; 0: not in use
        bool scheduled;
    };
    const Case cases[] = {
        {"silent, a library", true, L"server.dll", 1, FILE_SHARE_READ, true},
        {"silent, any file", true, L"notes.txt", 1, FILE_SHARE_READ, true},
        {"silent, a file shared for writing, not for deleting", true, L"app.log", 1, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        {"interactive, a newer library", false, L"control.ocx", 2, FILE_SHARE_READ, true},
        {"interactive, any other file", false, L"notes.txt", 1, FILE_SHARE_READ, false},
        {"a newer library not in use", false, L"server.dll", 2, 0, false},
    };
    const wchar_t kSessionKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
    const fixtures::ScopedRegistryValue pending(HKEY_LOCAL_MACHINE, kSessionKey, KEY_WOW64_64KEY,
                                                L"PendingFileRenameOperations", std::nullopt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunState& run = qz::Run();
        std::filesystem::remove_all(Path(L"app"));
        ASSERT_TRUE(ForceDirectories(Path(L"app")));
        prompts_ = {};
        prompts_.messageAnswer = IDIGNORE;
        run.SilentMode = c.silent;
        run.ArchiveOffset = 0;
        run.RestartNeeded = run.ErrorsOccurred = false;
        run.InstallRecord = {};
        run.Log = SetupLog();
        const std::wstring destination = Path(L"app\\") + c.file;
        ASSERT_TRUE(CopyFileW(fixtures::FixturePath(L"planted.dll").c_str(), destination.c_str(), FALSE));
        ASSERT_TRUE(MakeOld(destination));
        const std::string installed = *ReadWholeFile(destination);
        Prepare({{std::wstring(L"<InstallDir>\\") + c.file + L"?{size}?" + std::to_wstring(c.mode) + L"?-1",
                  qztest::MakeZip({{"0.dat", "new library"}})}},
                std::wstring(L"0=DLL/ActiveX*?<InstallDir>\\") + c.file + L"*?Yes\r\n");
        {
            // Held open as a running program holds its libraries (read sharing only) or its log.
            fixtures::UniqueHandle holder(c.holderSharing ? CreateFileW(destination.c_str(), GENERIC_READ, c.holderSharing,
                                                                        nullptr, OPEN_EXISTING, 0, nullptr)
                                                          : nullptr);
            ASSERT_TRUE(InstallFiles());
        }
        EXPECT_FALSE(FileExists(destination + L".loaded")) << "a file found at the destination was loaded";
        EXPECT_EQ(run.RestartNeeded, c.scheduled);
        const bool inUse = c.holderSharing != 0;
        EXPECT_EQ(prompts_.messages.size(), inUse && !c.scheduled ? 1u : 0u);
        EXPECT_EQ(run.ErrorsOccurred, inUse && !c.scheduled);
        RegistryKey session;
        ASSERT_TRUE(session.Open(HKEY_LOCAL_MACHINE, kSessionKey, KEY_READ | KEY_WOW64_64KEY));
        const std::optional<RegistryValue> marks = session.ReadValue(L"PendingFileRenameOperations");
        if (!c.scheduled) {
            EXPECT_EQ(ReadWholeFile(destination), inUse ? installed : "new library");
            EXPECT_FALSE(marks);
            // Installed now, the library is the setup's own and is registered; passed over, it is not.
            EXPECT_EQ(run.SetupConfig.ReadString(L"Others", L"0").empty(), inUse);
            continue;
        }
        // Until Windows restarts the old file stays and the new one waits beside it, recorded for
        // the uninstaller with it; the file that is there is not registered.
        const std::wstring staged = StagedBeside(destination);
        EXPECT_EQ(ReadWholeFile(destination), installed);
        EXPECT_EQ(ReadWholeFile(staged), "new library");
        ASSERT_TRUE(marks);
        const std::wstring text(reinterpret_cast<const wchar_t*>(marks->data.data()), marks->data.size() / sizeof(wchar_t));
        EXPECT_NE(text.find(staged + std::wstring(1, L'\0')), std::wstring::npos) << EncodeUtf8(text);
        EXPECT_NE(text.find(destination + std::wstring(1, L'\0')), std::wstring::npos) << EncodeUtf8(text);
        EXPECT_EQ(run.SetupConfig.ReadString(L"Others", L"0"), L"");
        const std::vector<std::wstring> files = {run.InstallRecord.Document.ReadString(L"Files", L"0"),
                                                 run.InstallRecord.Document.ReadString(L"Files", L"1")};
        EXPECT_EQ(files, (std::vector<std::wstring>{staged, destination}));
        const std::vector<std::wstring>& log = run.Log.Lines();
        EXPECT_NE(std::find(log.begin(), log.end(), L"File in use, replaced when Windows restarts: " + destination),
                  log.end());
        if (!fixtures::RunningUnderWine()) continue;
        // The restart: Wine performs the pending renames, and the new file is in place.
        wchar_t system[MAX_PATH];
        ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
        EXPECT_EQ(fixtures::RunToEnd(std::wstring(system) + L"\\wineboot.exe", {L"-r"}), std::optional<DWORD>(0));
        EXPECT_EQ(ReadWholeFile(destination), "new library");
        EXPECT_FALSE(FileExists(staged));
        EXPECT_FALSE(FileExists(destination + L".loaded"));
    }
}

// Where the replacement cannot be marked (only administrators may), the failed move is put to
// the user as before: Ignore keeps the installed file. A list of pending renames that is no list
// makes the marking fail here, as missing rights would.
TEST_F(InstallFilesTest, DestinationInUseThatCannotBeMarkedIsPutToTheUser) {
    const fixtures::ScopedRegistryValue pending(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Session Manager",
                                                KEY_WOW64_64KEY, L"PendingFileRenameOperations", DWORD{1});
    ASSERT_TRUE(WriteWholeFile(Path(L"probe"), "p"));
    if (ReplaceFileAtRestart(Path(L"probe"), Path(L"probe2"))) GTEST_SKIP() << "the rename was marked all the same";
    ASSERT_TRUE(ForceDirectories(Path(L"app")));
    const std::wstring destination = Path(L"app\\server.dll");
    ASSERT_TRUE(CopyFileW(fixtures::FixturePath(L"planted.dll").c_str(), destination.c_str(), FALSE));
    const std::string installed = *ReadWholeFile(destination);
    prompts_.messageAnswer = IDIGNORE;
    Prepare({{L"<InstallDir>\\server.dll?{size}?1?-1", qztest::MakeZip({{"0.dat", "new library"}})}});
    {
        const fixtures::UniqueHandle holder(
            CreateFileW(destination.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(InstallFiles());
    }
    ASSERT_EQ(prompts_.messages.size(), 1u);
    EXPECT_TRUE(prompts_.messages[0].flags & MB_ABORTRETRYIGNORE);
    EXPECT_EQ(ReadWholeFile(destination), installed);
    EXPECT_FALSE(FileExists(destination + L".qz0~"));
    EXPECT_FALSE(FileExists(destination + L".loaded"));
    EXPECT_FALSE(qz::Run().RestartNeeded);
    EXPECT_TRUE(qz::Run().ErrorsOccurred);
}

TEST_F(InstallFilesTest, ArchivesBeyondFourGigabytesAreFound) {
    // Three archives of nearly 2 GB that are passed by (their files are kept), then the one to
    // install: its offset needs more than 32 bits. The payload is sparse, so it costs no disk.
    constexpr uint64_t kSkipped = 2000000000;
    ASSERT_TRUE(ForceDirectories(Path(L"app")));
    std::wstring config = L"[Setup]\r\nTotalFiles=4\r\n[Files]\r\n";
    for (int i = 0; i < 3; ++i) {
        const std::wstring kept = L"kept" + std::to_wstring(i) + L".txt";
        ASSERT_TRUE(WriteWholeFile(Path(L"app\\" + kept), "kept"));
        config += std::to_wstring(i) + L"=<InstallDir>\\" + kept + L"?" + std::to_wstring(kSkipped) + L"?3?-1\r\n";
    }
    const std::string archive = qztest::MakeZip({{"0.dat", "beyond four gigabytes"}});
    config += L"3=<InstallDir>\\far.txt?" + std::to_wstring(archive.size()) + L"?1?-1\r\n";
    qz::Run().SetupConfig = IniDocument::Parse(config);
    {
        OutFile payload;
        ASSERT_TRUE(payload.Create(qz::Run().ExePath));
        ASSERT_TRUE(payload.Seek(3 * kSkipped));
        ASSERT_TRUE(payload.Write(archive));
        ASSERT_TRUE(payload.Close());
    }
    ASSERT_TRUE(InstallFiles());
    EXPECT_EQ(ReadWholeFile(Path(L"app\\far.txt")), "beyond four gigabytes");
    EXPECT_TRUE(prompts_.messages.empty());
    EXPECT_EQ(qz::Run().ArchiveOffset, 3 * kSkipped + archive.size());
    (void)DeleteFileAt(qz::Run().ExePath);  // cleanup
}

TEST_F(InstallFilesTest, ClosingTheOverwriteQuestionAsksWhetherToAbort) {
    qz::Run().SilentMode = false;
    ASSERT_TRUE(ForceDirectories(Path(L"app")));
    const std::string archive = qztest::MakeZip({{"0.dat", "new"}});
    for (const bool confirmed : {false, true}) {
        SCOPED_TRACE(confirmed);
        qz::Run().ArchiveOffset = 0;
        qz::Run().AbortRequested = false;
        qz::Run().InstallRecord = {};
        prompts_ = {};
        prompts_.overwriteAnswer = OverwriteAnswer::Closed;
        prompts_.confirmAbort = confirmed;
        ASSERT_TRUE(WriteWholeFile(Path(L"app\\asked.txt"), "old"));
        (void)DeleteFileAt(Path(L"app\\next.txt"));  // there may be none
        Prepare({{L"<InstallDir>\\asked.txt?{size}?0?-1", archive}, {L"<InstallDir>\\next.txt?{size}?1?-1", archive}},
                L"0=ActiveX*?<InstallDir>\\asked.txt\r\n");
        const std::optional<uint32_t> end = RunEndOf([] { InstallFiles(); });
        EXPECT_EQ(prompts_.confirmations, 1);
        EXPECT_EQ(ReadWholeFile(Path(L"app\\asked.txt")), "old");
        // Not confirmed: the file is passed by, its registrations stay, the next one follows.
        EXPECT_EQ(end, confirmed ? std::optional<uint32_t>(kExitAborted) : std::nullopt);
        EXPECT_EQ(FileExists(Path(L"app\\next.txt")), !confirmed);
        EXPECT_EQ(qz::Run().SetupConfig.ReadString(L"Others", L"0"), L"ActiveX*?<InstallDir>\\asked.txt");
        EXPECT_TRUE(DirectoryExists(qz::Run().SetupTempDir)) << "the run's folder stays until the run ends";
    }
}

TEST_F(InstallFilesTest, FatalFailuresEndTheRunWithCodeOne) {
    struct Case {
        const wchar_t* entry;
        int answer;
        const wchar_t* box;
    };
    const Case cases[] = {
        // A size that is no number: the setup is damaged.
        {L"<InstallDir>\\a.txt?12a?1?-1", 0, L"The setup file is corrupted."},
        // A failed copy, answered with Abort.
        {L"<InstallDir>\\a.txt?999999?1?-1", IDABORT, L"Error creating file:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.entry));
        qz::Run().SilentMode = false;
        qz::Run().ArchiveOffset = 0;
        prompts_ = {};
        prompts_.messageAnswer = c.answer;
        Prepare({{c.entry, qztest::MakeZip({{"0.dat", "x"}})}});
        EXPECT_EQ(RunEndOf([] { InstallFiles(); }), std::optional<uint32_t>(kExitAborted));
        ASSERT_EQ(prompts_.messages.size(), 1u);
        EXPECT_NE(prompts_.messages[0].text.find(c.box), std::wstring::npos) << EncodeUtf8(prompts_.messages[0].text);
        EXPECT_TRUE(prompts_.messages[0].flags & MB_ICONERROR);
    }
}

}  // namespace
}  // namespace qz
