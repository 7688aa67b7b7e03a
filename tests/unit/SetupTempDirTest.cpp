#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "TestFolder.h"
#include "config/SetupTempDir.h"

namespace fs = std::filesystem;
using qztest::TestFolder;

namespace {

std::string ThreeDigitName(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "QZTMP%03d", number);
    return name;
}

}  // namespace

TEST(SetupTempDir, NamesHaveThreeDigitsFirstThenMore) {
    EXPECT_EQ(qz::SetupTempDirName(0, 789), L"QZTMP789");
    EXPECT_EQ(qz::SetupTempDirName(1, 5), L"QZTMP005");
    EXPECT_EQ(qz::SetupTempDirName(3, 123456789012345), L"QZTMP345");
    EXPECT_EQ(qz::SetupTempDirName(100, 123456789012345), L"QZTMP456789012345");
}

// A new folder every time; the first tries have three digits. Where all of those are taken
// (by folders of other runs, files, links to a folder elsewhere, links that point nowhere), the
// run takes a longer name and leaves what was there as it was.
TEST(SetupTempDir, CreatesANewFolderAndPassesOverEveryNameTaken) {
    TestFolder dir;
    const fs::path temp = dir.FsPath() / "temp", elsewhere = dir.FsPath() / "elsewhere";
    fs::create_directories(temp);
    fs::create_directories(elsewhere);
    std::set<std::wstring> made;
    for (int run = 0; run < 3; ++run) {
        const std::optional<std::wstring> folder = qz::CreateSetupTempDir(temp.wstring());
        ASSERT_TRUE(folder);
        EXPECT_EQ(fs::path(*folder).filename().string().size(), 8u) << qz::NarrowPath(*folder);
        EXPECT_TRUE(made.insert(*folder).second);
        EXPECT_TRUE(fs::is_empty(*folder));
    }
    for (const std::wstring& folder : made) fs::remove(folder);

    for (int i = 0; i < 1000; ++i) {
        const fs::path name = temp / ThreeDigitName(i);
        switch (i % 4) {
            case 0: fs::create_directory(name); break;
            case 1: std::ofstream(name) << "a file"; break;
            case 2: fs::create_directory_symlink(elsewhere, name); break;
            default: fs::create_symlink(dir.FsPath() / "nowhere", name); break;
        }
    }
    const std::optional<std::wstring> folder = qz::CreateSetupTempDir(temp.wstring());
    ASSERT_TRUE(folder);
    const std::string name = fs::path(*folder).filename().string();
    EXPECT_EQ(name.size(), 5u + 12u) << name;
    EXPECT_EQ(name.rfind("QZTMP", 0), 0u) << name;
    EXPECT_TRUE(fs::is_empty(elsewhere));
    EXPECT_FALSE(fs::exists(dir.FsPath() / "nowhere"));
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(temp)) entries += entry.path() != fs::path(*folder);
    EXPECT_EQ(entries, 1000u);
    EXPECT_TRUE(fs::is_symlink(temp / ThreeDigitName(2)));

    // No folder at all where the user's temporary folder is missing.
    EXPECT_FALSE(qz::CreateSetupTempDir((dir.FsPath() / "missing").wstring()));
}

TEST(SetupTempDir, CleanupRemovesFilesAndSavesOrDeletesTheLog) {
    TestFolder dir;
    const std::wstring work = dir.Path("QZTMP123");
    auto fill = [&] {
        ASSERT_TRUE(qz::CreateDir(work));
        ASSERT_TRUE(qz::WriteWholeFile(qz::JoinPath(work, L"qzsetup.zip"), "z"));
        ASSERT_TRUE(qz::WriteWholeFile(qz::JoinPath(work, L"qzsetup.ini"), "i"));
    };
    qz::SetupLog log;
    log.AddLogLine(L"C:\\Setup.exe");
    log.AddLogLine(L"Caf\u00E9 1.0");

    // A link planted under the log's name is replaced by the log; what it points to stays.
    ASSERT_TRUE(qz::WriteWholeFile(dir.Path("elsewhere.txt"), "someone else's"));
    fs::create_symlink(dir.FsPath() / "elsewhere.txt", dir.FsPath() / "QZSETUPLOG.TXT");
    fill();
    qz::CleanupSetupTempDir(work, dir.Path(), true, log);
    EXPECT_FALSE(qz::DirectoryExists(work));
    EXPECT_EQ(qz::ReadWholeFile(dir.Path("QZSETUPLOG.TXT")), "C:\\Setup.exe\r\nCaf\xE9 1.0\r\n");
    EXPECT_FALSE(fs::is_symlink(dir.FsPath() / "QZSETUPLOG.TXT"));
    EXPECT_EQ(qz::ReadWholeFile(dir.Path("elsewhere.txt")), "someone else's");

    // Without logging an old log goes; files in subfolders keep the folder in place.
    fill();
    ASSERT_TRUE(qz::CreateDir(qz::JoinPath(work, L"sub")));
    ASSERT_TRUE(qz::WriteWholeFile(qz::JoinPath(work, L"sub/x"), "x"));
    qz::CleanupSetupTempDir(work, dir.Path(), false, log);
    EXPECT_FALSE(qz::FileExists(dir.Path("QZSETUPLOG.TXT")));
    EXPECT_TRUE(qz::DirectoryExists(work));
    EXPECT_FALSE(qz::FileExists(qz::JoinPath(work, L"qzsetup.ini")));
    EXPECT_TRUE(qz::FileExists(qz::JoinPath(work, L"sub/x")));

    // A folder that was never created: nothing to remove, the log is still handled.
    qz::CleanupSetupTempDir(dir.Path("QZTMP999"), dir.Path(), true, log);
    EXPECT_TRUE(qz::FileExists(dir.Path("QZSETUPLOG.TXT")));
}
