/*
 * Tests how a file's version text and date are read, and how the two decide whether a new file
 * replaces an installed one. The fixture gives a test its own scratch folder, which is passed to
 * IsNewerFile as the folder holding "qzfile.dat". Tests that expect a date to count write that
 * archive first, then make the two files and set the installed one's last write time. A version on
 * either side settles the comparison; without one, the archive entry's DOS date is set against the
 * installed file's last write.
 */
#include "system/FileVersion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "core/text/TextCodec.h"
#include "platform/FileIO.h"
#include "tests/fixtures/FixtureProcess.h"
#include "unit/TestZip.h"

namespace qz {
namespace {

using fixtures::FixturePath;

// A wall-clock time without a zone. Only the milliseconds may be left out of an initializer
// without losing part of the time.
struct LocalTime {
    int year, month, day, hour, minute, second, millisecond = 0;
};

// Noon falls on an even second, so it starts a DOS two-second step and the cases around it can
// probe both edges.
constexpr LocalTime kArchiveTime{2021, 6, 15, 12, 0, 0};

// Packs the year since 1980, month and day into 7, 4 and 5 bits: 15 June 2021 gives 41 << 9 | 6 <<
// 5 | 15 = 21199. Nothing is validated, so an impossible day can be packed as well; years must lie
// in 1980 to 2107.
uint16_t DosDateOf(const LocalTime& t) {
    return static_cast<uint16_t>((t.year - 1980) << 9 | t.month << 5 | t.day);
}
// The seconds have five bits and are stored halved: 23:59:31 keeps 15, which reads back as 30.
// Milliseconds are dropped.
uint16_t DosTimeOf(const LocalTime& t) {
    return static_cast<uint16_t>(t.hour << 11 | t.minute << 5 | t.second / 2);
}

// Sets the file's last write to the given local time.
bool SetLocalWriteTime(const std::wstring& path, const LocalTime& t) {
    SYSTEMTIME system{};
    system.wYear = static_cast<WORD>(t.year);
    system.wMonth = static_cast<WORD>(t.month);
    system.wDay = static_cast<WORD>(t.day);
    system.wHour = static_cast<WORD>(t.hour);
    system.wMinute = static_cast<WORD>(t.minute);
    system.wSecond = static_cast<WORD>(t.second);
    system.wMilliseconds = static_cast<WORD>(t.millisecond);
    FILETIME local, utc;
    // An impossible date fails here, before the file is opened. The zone conversion uses the
    // offset in force now, not the one on the given date.
    if (!SystemTimeToFileTime(&system, &local) || !LocalFileTimeToFileTime(&local, &utc))
        return false;
    fixtures::UniqueHandle file(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // The null pointers leave the creation and last access times as they are.
    return file.get() != INVALID_HANDLE_VALUE && SetFileTime(file.get(), nullptr, nullptr, &utc);
}

// A scratch SetupTempDir holding the current file's archive, and copies of the fixtures.
class FileVersionTest : public testing::Test {
protected:
    std::wstring Folder() const { return scratch_.Path().wstring(); }
    std::wstring PathOf(const std::wstring& name) const { return Folder() + L"\\" + name; }

    // "qzfile.dat" with one entry "0.dat" dated `dosDate` `dosTime`, as the file phase leaves it.
    void WriteCurrentArchive(uint16_t dosDate, uint16_t dosTime) {
        qztest::ZipItem entry{"0.dat", "payload"};
        entry.dosDate = dosDate;
        entry.dosTime = dosTime;
        ASSERT_TRUE(WriteWholeFile(PathOf(L"qzfile.dat"), qztest::MakeZip({entry})));
    }

    // A copy of a fixture DLL, or for "text" a file without any version resource.
    std::wstring MakeFile(const std::wstring& name, const std::wstring& source) {
        // An existing file of that name is overwritten, so loops can reuse one name. A copy takes
        // over the fixture's last write time, so a test that needs a certain date must set it
        // afterwards.
        const std::wstring path = PathOf(name);
        if (source == L"text")
            EXPECT_TRUE(WriteWholeFile(path, "no version here"));
        else
            EXPECT_TRUE(CopyFileW(FixturePath(source).c_str(), path.c_str(), FALSE))
                << EncodeUtf8(source);
        return path;
    }

private:
    fixtures::ScratchFolder scratch_{L"qzver"};
};

TEST_F(FileVersionTest, ReadsTheFixedFileVersion) {
    // A file without a version resource and a missing file both give an empty text, not an error.
    const std::pair<std::wstring, std::wstring> cases[] = {
        // The fixtures' product version is 9.9.9.9.
        {FixturePath(L"verlow.dll"), L"1.2.3.4"},
        {FixturePath(L"verhigh.dll"), L"1.10.0.0"},
        {FixturePath(L"verless.dll"), L""},
        {MakeFile(L"plain.txt", L"text"), L""},
        {PathOf(L"missing.dll"), L""},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(GetFileVersionText(path), expected) << EncodeUtf8(path);
}

TEST_F(FileVersionTest, FileDateIsTheLocalLastWriteInTwoSecondSteps) {
    const std::wstring path = MakeFile(L"dated.txt", L"text");
    const LocalTime written{2019, 11, 30, 23, 59, 31, 900};
    ASSERT_TRUE(SetLocalWriteTime(path, written));
    EXPECT_EQ(GetFileDate(path), DosDateTimeToLocal(DosDateOf(written), DosTimeOf(written)));
    // Checks the rounding without the DOS helpers: 31.9 seconds must come back as 30.
    EXPECT_EQ(GetFileDate(path) % 60, 30);
    EXPECT_EQ(GetFileDate(PathOf(L"missing.txt")), 0);
    EXPECT_EQ(GetFileDate(Folder()), 0);
}

// Versions decide whenever either file has one; the dates would say "newer" in every case.
TEST_F(FileVersionTest, VersionsDecideWhenAFileHasOne) {
    WriteCurrentArchive(DosDateOf(kArchiveTime), DosTimeOf(kArchiveTime));
    const struct {
        const wchar_t* newFile;
        const wchar_t* installedFile;
        bool newer;
    } cases[] = {
        {L"verhigh.dll", L"verlow.dll", true},   // 1.10 > 1.2
        {L"verlow.dll", L"verhigh.dll", false},
        {L"verlow.dll", L"verlow.dll", false},   // equal versions never replace
        {L"verlow.dll", L"text", true},          // against no version
        {L"text", L"verlow.dll", false},
        {L"verless.dll", L"verhigh.dll", false},
    };
    for (const auto& c : cases) {
        const std::wstring newFile = MakeFile(L"new", c.newFile);
        const std::wstring installed = MakeFile(L"installed", c.installedFile);
        // With the archive entry dated 2021, a comparison by date would always answer "newer", so
        // each false below can come only from the versions.
        ASSERT_TRUE(SetLocalWriteTime(installed, {2001, 1, 1, 0, 0, 0}));
        EXPECT_EQ(IsNewerFile(newFile, installed, Folder()), c.newer)
            << EncodeUtf8(c.newFile) << " over " << EncodeUtf8(c.installedFile);
    }
}

// Without versions the installed file's date is compared with the archive entry's, which the
// DOS format stores in two-second steps.
TEST_F(FileVersionTest, DatesDecideWhenNeitherFileHasAVersion) {
    WriteCurrentArchive(DosDateOf(kArchiveTime), DosTimeOf(kArchiveTime));
    const std::wstring newFile = MakeFile(L"new.txt", L"text");
    // A DLL without a version counts like a text file here, so the dates decide.
    const std::wstring installed = MakeFile(L"installed.txt", L"verless.dll");
    const struct {
        LocalTime installedTime;
        bool newer;
    } cases[] = {
        {{2021, 6, 15, 11, 59, 58}, true},
        {{2021, 6, 15, 11, 59, 59, 999}, true},  // the two seconds before
        {{2021, 6, 15, 12, 0, 0}, false},        // the same two seconds
        {{2021, 6, 15, 12, 0, 1, 999}, false},
        {{2021, 6, 15, 12, 0, 2}, false},
        {{2020, 6, 15, 12, 0, 0}, true},
        {{2022, 1, 1, 0, 0, 0}, false},
    };
    // An installed 11:59:59.999 rounds down to 11:59:58, before the entry's 12:00:00, so the entry
    // is newer; 12:00:01.999 rounds down to 12:00:00, and equal times do not replace.
    for (const auto& c : cases) {
        const LocalTime& t = c.installedTime;
        ASSERT_TRUE(SetLocalWriteTime(installed, t));
        EXPECT_EQ(IsNewerFile(newFile, installed, Folder()), c.newer)
            << t.hour << ":" << t.minute << ":" << t.second << "." << t.millisecond;
    }
    // The new file's own date does not count.
    ASSERT_TRUE(SetLocalWriteTime(installed, {2021, 6, 15, 11, 0, 0}));
    // 1999 is older than the installed file's 2021, yet the answer stays true because the entry's
    // 12:00 is later than 11:00.
    ASSERT_TRUE(SetLocalWriteTime(newFile, {1999, 1, 1, 0, 0, 0}));
    EXPECT_TRUE(IsNewerFile(newFile, installed, Folder()));
}

TEST_F(FileVersionTest, AnUnreadableArchiveDateIsNeverNewer) {
    const std::wstring newFile = MakeFile(L"new.txt", L"text");
    const std::wstring installed = MakeFile(L"installed.txt", L"text");
    // Older than the usual archive date, so a readable entry of 2021 would win. The missing
    // archive has to be tried first, since the later steps create the file.
    ASSERT_TRUE(SetLocalWriteTime(installed, {1990, 1, 1, 0, 0, 0}));
    EXPECT_FALSE(IsNewerFile(newFile, installed, Folder())) << "no qzfile.dat";
    ASSERT_TRUE(WriteWholeFile(PathOf(L"qzfile.dat"), "not a zip"));
    EXPECT_FALSE(IsNewerFile(newFile, installed, Folder())) << "damaged qzfile.dat";
    WriteCurrentArchive(DosDateOf({2021, 2, 30, 0, 0, 0}), 0);
    EXPECT_FALSE(IsNewerFile(newFile, installed, Folder())) << "30 February";
}

}  // namespace
}  // namespace qz
