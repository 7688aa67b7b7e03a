// The file layer's looks at a file without reading it, on Windows: what a path names, the stamp
// of an open handle (regular files on a disk only), and the path with its links resolved.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fixtures/FixtureProcess.h"
#include "platform/FileIO.h"
#include "platform/UniqueHandle.h"

namespace qz {
namespace {

using fixtures::ScratchFolder;

TEST(FileIdentityTest, StampsChangeWithTheFileAndExistForDiskFilesOnly) {
    const ScratchFolder scratch(L"qzstamp-");
    const std::wstring path = (scratch.Path() / L"a.bin").wstring();
    ASSERT_TRUE(WriteWholeFile(path, std::string(5000, 'x')));
    InFile file;
    ASSERT_TRUE(file.Open(path));
    const std::optional<FileStamp> first = file.Stamp();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size, 5000u);
    EXPECT_EQ(file.Stamp(), first);
    EXPECT_EQ(first->modifiedSeconds, FileModificationTime(path));

    // Another writer: a longer file, then one of the same length with another time.
    std::ofstream(std::filesystem::path(path), std::ios::app | std::ios::binary) << "more";
    const std::optional<FileStamp> longer = file.Stamp();
    ASSERT_TRUE(longer);
    EXPECT_EQ(longer->size, 5004u);
    EXPECT_NE(longer, first);
    {
        UniqueHandle writer(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_NE(writer.get(), INVALID_HANDLE_VALUE);
        FILETIME time;
        ASSERT_TRUE(GetFileTime(writer.get(), nullptr, nullptr, &time));
        ULARGE_INTEGER ticks{{time.dwLowDateTime, time.dwHighDateTime}};
        ticks.QuadPart -= 10ull * 10000000;  // ten seconds earlier
        time = {ticks.LowPart, ticks.HighPart};
        ASSERT_TRUE(SetFileTime(writer.get(), nullptr, nullptr, &time));
    }
    const std::optional<FileStamp> older = file.Stamp();
    ASSERT_TRUE(older);
    EXPECT_EQ(older->size, 5004u);
    EXPECT_NE(older->modifiedSeconds, longer->modifiedSeconds);

    // Handles that read no file on a disk: the null device and a pipe.
    InFile device;
    EXPECT_TRUE(!device.Open(L"NUL") || !device.Stamp());
    const std::wstring pipeName = L"\\\\.\\pipe\\qz-stamp-" + std::to_wstring(GetCurrentProcessId());
    UniqueHandle pipe(CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr));
    ASSERT_NE(pipe.get(), INVALID_HANDLE_VALUE);
    InFile pipeEnd;
    ASSERT_TRUE(pipeEnd.Open(pipeName));
    EXPECT_FALSE(pipeEnd.Stamp());
}

TEST(FileIdentityTest, StatusAndResolvedPathWithoutReading) {
    const ScratchFolder scratch(L"qzstatus-");
    const std::filesystem::path file = scratch.Path() / L"Some File.txt";
    ASSERT_TRUE(WriteWholeFile(file.wstring(), "12345"));

    const FileStatus regular = StatusOfFile(file.wstring());
    EXPECT_EQ(regular.kind, FileKind::Regular);
    EXPECT_EQ(regular.size, 5u);
    EXPECT_EQ(StatusOfFile(scratch.Path().wstring()).kind, FileKind::Directory);
    EXPECT_EQ(StatusOfFile((scratch.Path() / L"none.txt").wstring()).kind, FileKind::Missing);

    // The resolved path is absolute and names the same file, however it was spelt.
    const std::optional<std::wstring> resolved = ResolvedPath((scratch.Path() / L"." / L"some file.TXT").wstring());
    ASSERT_TRUE(resolved);
    EXPECT_TRUE(std::filesystem::path(*resolved).is_absolute()) << *resolved;
    EXPECT_TRUE(std::filesystem::equivalent(*resolved, file)) << *resolved;
    EXPECT_EQ(resolved->find(L"\\\\?\\"), std::wstring::npos) << *resolved;
    EXPECT_TRUE(ResolvedPath(scratch.Path().wstring()));
    EXPECT_FALSE(ResolvedPath((scratch.Path() / L"none.txt").wstring()));
}

}  // namespace
}  // namespace qz
