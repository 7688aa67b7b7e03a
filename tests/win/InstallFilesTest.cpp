// The file phase on a payload of hand-made archives, without a window: the installing page's
// progress and file label, per-user folders, skipped files and their "Others" entries, the
// early end on a malformed entry, and the release of a library before it is replaced.
#include "install/InstallFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "run/RunState.h"
#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"
#include "config/Variables.h"
#include "run/InstallProgress.h"
#include "platform/FileIO.h"
#include "tests/fixtures/FixtureProcess.h"
#include "unit/TestZip.h"
#include "../fixtures/StandInFields.h"

namespace qz {
namespace {

using Fields = testing_support::StandInFields;

class Page : public InstallProgress {
public:
    void SetTask(const std::wstring&) override {}
    void SetFile(const std::wstring& text) override { files.push_back(text); }
    void SetPosition(int percent) override { positions.push_back(percent); }
    std::vector<std::wstring> files;
    std::vector<int> positions;
};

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
        CreateDir(run.SetupTempDir);
        run.ExePath = Path(L"setup.bin");
        run.ArchiveOffset = 0;
        run.SilentMode = true;
        run.UninstallEnabled = true;
        run.IsAdmin = true;
        run.PerUserInstall = false;
        run.Fields = &fields_;
        run.Progress = &page_;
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
        EXPECT_EQ(qz::Run().ArchiveOffset, static_cast<int32_t>(c.firstSize + 10000));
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
    ForceDirectories(Path(L"app"));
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

TEST_F(InstallFilesTest, EntryWithoutFourFieldsEndsThePhase) {
    const std::string archive = qztest::MakeZip({{"0.dat", "x"}});
    Prepare({{L"<InstallDir>\\a.txt?{size}?1?-1", archive},
             {L"<InstallDir>\\b.txt?{size}?1", archive},
             {L"<InstallDir>\\c.txt?{size}?1?-1", archive}});
    EXPECT_FALSE(InstallFiles());
    EXPECT_TRUE(FileExists(Path(L"app\\a.txt")));
    EXPECT_FALSE(FileExists(Path(L"app\\c.txt")));
}

TEST_F(InstallFilesTest, LibraryIsLoadedToUnregisterIt) {
    const std::wstring library = Path(L"lib.dll");
    ASSERT_TRUE(CopyFileW(fixtures::FixturePath(L"planted.dll").c_str(), library.c_str(), FALSE));
    UnregisterServerLibrary(library);
    EXPECT_TRUE(FileExists(library + L".loaded"));
    // Neither a missing file nor one that is no library is an error.
    UnregisterServerLibrary(Path(L"missing.dll"));
    ASSERT_TRUE(WriteWholeFile(Path(L"text.dll"), "no library"));
    UnregisterServerLibrary(Path(L"text.dll"));
}

}  // namespace
}  // namespace qz
