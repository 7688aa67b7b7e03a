#include <gtest/gtest.h>

#include <filesystem>

#include "TestFolder.h"
#include "config/SetupTempDir.h"

namespace fs = std::filesystem;
using qztest::TestFolder;

TEST(SetupTempDir, NameHasThreeDigits) {
    int next = 7;
    auto name = qz::NameSetupTempDir(L"/t", [&] { return next++; });
    EXPECT_EQ(name, qz::JoinPath(L"/t", L"QZTMP789"));
}

TEST(SetupTempDir, CleanupRemovesFilesAndSavesOrDeletesTheLog) {
    TestFolder dir;
    const std::wstring work = dir.Path("QZTMP123");
    auto fill = [&] {
        qz::CreateDir(work);
        qz::WriteWholeFile(qz::JoinPath(work, L"qzsetup.zip"), "z");
        qz::WriteWholeFile(qz::JoinPath(work, L"qzsetup.ini"), "i");
    };
    qz::SetupLog log;
    log.AddLogLine(L"C:\\Setup.exe");
    log.AddLogLine(L"Caf\u00E9 1.0");

    // A link planted under the log's name is replaced by the log; what it points to stays.
    qz::WriteWholeFile(dir.Path("elsewhere.txt"), "someone else's");
    fs::create_symlink(dir.FsPath() / "elsewhere.txt", dir.FsPath() / "QZSETUPLOG.TXT");
    fill();
    qz::CleanupSetupTempDir(work, dir.Path(), true, log);
    EXPECT_FALSE(qz::DirectoryExists(work));
    EXPECT_EQ(qz::ReadWholeFile(dir.Path("QZSETUPLOG.TXT")), "C:\\Setup.exe\r\nCaf\xE9 1.0\r\n");
    EXPECT_FALSE(fs::is_symlink(dir.FsPath() / "QZSETUPLOG.TXT"));
    EXPECT_EQ(qz::ReadWholeFile(dir.Path("elsewhere.txt")), "someone else's");

    // Without logging an old log goes; files in subfolders keep the folder in place.
    fill();
    qz::CreateDir(qz::JoinPath(work, L"sub"));
    qz::WriteWholeFile(qz::JoinPath(work, L"sub/x"), "x");
    qz::CleanupSetupTempDir(work, dir.Path(), false, log);
    EXPECT_FALSE(qz::FileExists(dir.Path("QZSETUPLOG.TXT")));
    EXPECT_TRUE(qz::DirectoryExists(work));
    EXPECT_FALSE(qz::FileExists(qz::JoinPath(work, L"qzsetup.ini")));
    EXPECT_TRUE(qz::FileExists(qz::JoinPath(work, L"sub/x")));

    // A folder that was never created: nothing to remove, the log is still handled.
    qz::CleanupSetupTempDir(dir.Path("QZTMP999"), dir.Path(), true, log);
    EXPECT_TRUE(qz::FileExists(dir.Path("QZSETUPLOG.TXT")));
}
