/*
 * Checks how a path is shortened for display and which folders a destination path lies in. Both
 * tests run a table of paths through one function and compare whole results, with the path as the
 * trace of a failing row. Nothing touches the disk.
 */
#include "install/InstallPaths.h"

#include <gtest/gtest.h>

#include "core/text/TextCodec.h"

namespace {

TEST(InstallPaths, LongPathsShowThreeLevelsUp) {
    const std::wstring sixty = L"C:\\Program Files\\Company\\Product\\Folder\\Sub\\file-name123.txt";
    ASSERT_EQ(sixty.size(), 60u);
    struct Case {
        std::wstring path;
        std::wstring shown;
    };
    // Sixty characters still fit; at 61 everything between the folder three levels up and the file
    // name becomes "..". The climb stops at the drive or share root, so one and two folders both
    // give "C:\..\". The name is never cut: 75 characters in the third row become 76.
    const Case cases[] = {
        {sixty, sixty},
        {L"C:\\Program Files\\Company\\Product\\Folder\\Sub\\file-name1234.txt",
         L"C:\\Program Files\\Company\\Product\\..\\file-name1234.txt"},
        {L"C:\\A\\" + std::wstring(70, L'n'), L"C:\\..\\" + std::wstring(70, L'n')},
        {L"C:\\A\\B\\" + std::wstring(70, L'n'), L"C:\\..\\" + std::wstring(70, L'n')},
        {L"\\\\server\\share\\A\\B\\C\\" + std::wstring(50, L'n'),
         L"\\\\server\\share\\A\\..\\" + std::wstring(50, L'n')},
        {L"\\\\server\\share\\A\\" + std::wstring(50, L'n'),
         L"\\\\server\\share\\..\\" + std::wstring(50, L'n')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qz::EncodeUtf8(c.path));
        EXPECT_EQ(qz::ShortenPathForDisplay(c.path), c.shown);
    }
}

TEST(InstallPaths, FoldersFromTheOutermostIn) {
    using Folders = std::vector<std::wstring>;
    struct Case {
        const wchar_t* destination;
        Folders folders;
    };
    const Case cases[] = {
        {L"D:\\A\\B\\c.txt", Folders{L"D:", L"D:\\A", L"D:\\A\\B"}},
        {L"D:\\c.txt", Folders{L"D:"}},
        {L"\\\\server\\share\\A\\c.txt", Folders{L"\\\\server\\share", L"\\\\server\\share\\A"}},
        {L"\\\\server\\c.txt", Folders{}},  // the bare server counts as existing
        {L"\\\\server", Folders{}},
        {L"c.txt", Folders{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qz::EncodeUtf8(c.destination));
        EXPECT_EQ(qz::FolderCandidates(c.destination), c.folders);
    }
}

}  // namespace
