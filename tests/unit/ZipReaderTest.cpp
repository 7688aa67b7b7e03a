/*
 * Checks that archives built in memory by MakeZip are extracted correctly, and that damaged
 * archives or unsafe entry names leave no file behind. Each test writes its archive into a
 * temporary folder, opens it with ZipFile and then looks at the files on disk. Open and extraction
 * are checked separately, because some damage shows up only once the entry data is read.
 */
#include <gtest/gtest.h>

#include "TestFolder.h"
#include "TestZip.h"
#include "platform/ZipFile.h"

using qztest::MakeZip;
using qztest::TestFolder;
using qztest::ZipItem;

namespace {
// Makes about 578,000 digits that repeat every 2,890 characters, so the data is long yet
// compresses well. The largest product, 199999 * 7919, still fits an int.
std::string Big() {
    std::string s;
    for (int i = 0; i < 200000; ++i) s += std::to_string(i * 7919 % 1000);
    return s;
}
}  // namespace

TEST(ZipReader, ExtractsAllEntriesWithSubfolders) {
    TestFolder dir;
    const std::string big = Big();
    // "sub/" is a folder entry and counts as one of the four. The false on raw.txt stores it
    // without compression, so both ways of reading data are covered.
    ASSERT_TRUE(qz::WriteWholeFile(dir.Path("a.zip"),
                                   MakeZip({{"qzsetup.ini", "[Setup]\r\n"},
                                            {"sub/", ""},
                                            {"sub/deep/tool.bin", big},
                                            {"raw.txt", "stored", false}})));
    qz::ZipFile zip;
    ASSERT_TRUE(zip.Open(dir.Path("a.zip")));
    ASSERT_EQ(zip.Reader().Entries().size(), 4u);
    ASSERT_TRUE(zip.ExtractAll(dir.Path("out")));
    EXPECT_EQ(qz::ReadWholeFile(dir.Path("out/qzsetup.ini")), "[Setup]\r\n");
    EXPECT_EQ(qz::ReadWholeFile(dir.Path("out/sub/deep/tool.bin")), big);
    EXPECT_EQ(qz::ReadWholeFile(dir.Path("out/raw.txt")), "stored");
    uint16_t date = 0, time = 0;
    ASSERT_TRUE(zip.Reader().EntryDateTime(0, date, time));
    EXPECT_EQ(date, 0x5A21);
    EXPECT_EQ(time, 0x6000);
}

// Extracting a single entry keeps just the last part of its name, unlike ExtractAll, which
// recreates the folders.
TEST(ZipReader, ExtractEntryDropsFolders) {
    TestFolder dir;
    ASSERT_TRUE(qz::WriteWholeFile(dir.Path("a.zip"), MakeZip({{"x/y/0.dat", "payload"}})));
    qz::ZipFile zip;
    ASSERT_TRUE(zip.Open(dir.Path("a.zip")));
    ASSERT_TRUE(zip.ExtractEntry(0, dir.Path()));
    EXPECT_EQ(qz::ReadWholeFile(dir.Path("0.dat")), "payload");
}

TEST(ZipReader, DamagedArchivesAreNeverExtractedAsWhole) {
    TestFolder dir;
    const std::string good = MakeZip({{"f.txt", Big()}});
    struct Case { const char* what; std::string bytes; bool opens; };
    std::string flipped = good;
    // The data starts after the 30-byte local header and the 5-byte name, so offset 540 lies well
    // inside it and the directory at the end stays intact.
    flipped[40 + 500] ^= 0x55;  // inside the deflate data
    // The bad checksum and flipped data cases open because their directory is readable. Cutting
    // the file in half removes the directory, so that one fails on Open.
    const Case cases[] = {
        {"bad crc", MakeZip({{"f.txt", "hello", true, 0, 0, true}}), true},
        {"bad crc stored", MakeZip({{"f.txt", "hello", false, 0, 0, true}}), true},
        {"flipped data", flipped, true},
        {"truncated", good.substr(0, good.size() / 2), false},
        {"empty", "", false},
        {"not a zip", std::string(100, 'x'), false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(qz::WriteWholeFile(dir.Path("d.zip"), c.bytes));
        qz::ZipFile zip;
        bool opened = zip.Open(dir.Path("d.zip"));
        EXPECT_EQ(opened, c.opens) << c.what;
        if (!opened) continue;
        EXPECT_FALSE(zip.ExtractAll(dir.Path())) << c.what;
        // A failed extraction must not leave a partial file. The cases share one folder, so a
        // leftover would also make the later ones fail.
        EXPECT_FALSE(qz::FileExists(dir.Path("f.txt"))) << c.what;
    }
    // Data cut short behind an intact central directory.
    std::string cut = MakeZip({{"f.txt", Big()}});
    qz::ZipFile zip;
    ASSERT_TRUE(qz::WriteWholeFile(dir.Path("c.zip"), cut));
    // Opened before the overwrite, because that also zeroes the directory at the end of the file;
    // the failure then has to come from extracting the entry.
    ASSERT_TRUE(zip.Open(dir.Path("c.zip")));
    ASSERT_TRUE(qz::WriteWholeFile(dir.Path("c.zip"), cut.substr(0, 200) + std::string(cut.size() - 200, '\0')));
    EXPECT_FALSE(zip.ExtractEntryTo(0, dir.Path("f.txt")));
    EXPECT_FALSE(qz::FileExists(dir.Path("f.txt")));
}

TEST(ZipReader, RefusesNamesThatLeaveTheFolder) {
    struct Case { const wchar_t* name; bool safe; };
    // Both slashes separate folders. Device names are refused in any folder and with any
    // extension, but CONSOLE and COM10 are ordinary names.
    const Case cases[] = {
        {L"qzsetup.ini", true},   {L"sub/x.txt", true},   {L"sub\\x.txt", true},  {L"dir/", true},
        {L"../x", false},         {L"a/../../x", false},  {L"..\\x", false},      {L"/etc/x", false},
        {L"\\x", false},          {L"C:x", false},        {L"C:\\x", false},      {L"a//b", false},
        {L"CON", false},          {L"nul.txt", false},    {L"sub/COM1.log", false}, {L"lpt9", false},
        {L"CONSOLE.txt", true},   {L"COM10", true},       {L"a./b", false},       {L"a /b", false},
        {L"x:stream", false},     {L"", false},           {L"./x", false},        {L"a?b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(qz::IsSafeEntryName(c.name), c.safe) << c.name;

    TestFolder dir;
    // The folder has to exist so that "../evil.txt" would land beside it, which is where the test
    // looks for it.
    ASSERT_TRUE(qz::CreateDir(dir.Path("out")));
    // The good entry comes first, so extracting one by one would have written it before reaching
    // the bad name.
    ASSERT_TRUE(qz::WriteWholeFile(dir.Path("evil.zip"), MakeZip({{"good.txt", "g"}, {"../evil.txt", "e"}})));
    qz::ZipFile zip;
    ASSERT_TRUE(zip.Open(dir.Path("evil.zip")));
    EXPECT_FALSE(zip.ExtractAll(dir.Path("out")));
    EXPECT_FALSE(qz::FileExists(dir.Path("evil.txt")));
    EXPECT_FALSE(qz::FileExists(dir.Path("out/good.txt")));  // checked before anything is written
}
