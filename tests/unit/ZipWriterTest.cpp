/*
 * Checks the archives ZipWriter produces, by reading them back with ZipFile, by running the unzip
 * program and by comparing header bytes at fixed offsets. An archive is written through an OutFile
 * that the caller creates and closes: entries are added, Finish completes the archive, and then
 * the file is closed and read. Entry times depend on the time zone of the process, so that test
 * switches the zone for a limited scope. The helpers use POSIX calls for file times and
 * environment variables.
 */
#include <gtest/gtest.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "TestFolder.h"
#include "builder/ZipWriter.h"
#include "platform/ZipFile.h"

using qz::DosDateTime;
using qz::PackDosDateTime;
using qz::build::ZipWriter;
using qztest::TestFolder;

namespace {

// Reads the low byte first, as ZIP stores its numbers. Without the casts to unsigned char, a byte
// from 0x80 up could be sign-extended and spoil the high bits.
uint16_t Get16(const std::string& s, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8));
}
// The high half is widened to uint32_t before the shift; as a promoted int it could overflow into
// the sign bit.
uint32_t Get32(const std::string& s, size_t at) { return Get16(s, at) | (uint32_t{Get16(s, at + 2)} << 16); }

// Half noise, half text: both deflate paths (literals and long matches) get exercised.
std::string MixedData(size_t size) {
    std::string s;
    s.reserve(size);
    // A fixed seed gives the same bytes on every run, so a failure can be reproduced.
    uint32_t x = 12345;
    while (s.size() < size / 2) {
        x = x * 1103515245u + 12345u;
        // Takes the top byte because the low bits of such a generator repeat after short periods.
        s.push_back(static_cast<char>(x >> 24));
    }
    while (s.size() < size) s += "line " + std::to_string(s.size() % 977) + " of the text\r\n";
    // The last line may run past the requested size, so the surplus is cut off.
    s.resize(size);
    return s;
}

// Sets the file's modification time (seconds since 1970).
void SetModified(const std::wstring& path, int64_t seconds) {
    utimbuf times{static_cast<time_t>(seconds), static_cast<time_t>(seconds)};
    // A failed ASSERT leaves this helper but not the calling test, which goes on with the old file
    // time.
    ASSERT_EQ(utime(qz::NarrowPath(path).c_str(), &times), 0);
}

// Sets the zone for the whole process and puts the old one back when the scope ends, including
// when an ASSERT returns early from the test.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        // The value is copied because setenv may invalidate the pointer from getenv. hadOld_ tells
        // an unset variable from an empty one, so that the destructor can restore either.
        if (const char* old = std::getenv("TZ")) old_ = old, hadOld_ = true;
        setenv("TZ", tz, 1);
        // Makes the C library take over the changed variable; the destructor needs the same call
        // after restoring it.
        tzset();
    }
    ~ScopedTimeZone() {
        if (hadOld_) setenv("TZ", old_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::string old_;
    bool hadOld_ = false;
};

}  // namespace

// The archive is written behind 1000 other bytes, then cut out and opened alone. This works only
// if its offsets count from its own start; counted from the start of the host file, they would be
// 1000 too high.
TEST(ZipWriter, ArchiveInTheMiddleOfAFileIsCompleteOnItsOwn) {
    TestFolder dir;
    const std::string big = MixedData(3 << 20);  // larger than one read block
    ASSERT_TRUE(qz::WriteWholeFile(dir.Path("big.bin"), big));
    ASSERT_TRUE(qz::WriteWholeFile(dir.Path("empty.bin"), ""));
    const std::string prefix(1000, 'P');

    // Every encoder's entries inflate with the engine's zlib reader and pass unzip's checks.
    using qz::build::Encoder;
    const qz::build::Compression encoders[] = {
        {Encoder::Zlib, 0}, {Encoder::Zlib, 1}, {Encoder::Zlib, 9},
        {Encoder::Libdeflate, 0}, {Encoder::Libdeflate, 6}, {Encoder::Libdeflate, 12},
        {Encoder::Zopfli, 1},
    };
    for (const auto& compression : encoders) {
        SCOPED_TRACE(qz::NarrowPath(qz::build::EncoderName(compression.encoder)) + " " +
                     std::to_string(compression.level));
        qz::OutFile out;
        ASSERT_TRUE(out.Create(dir.Path("host.bin")));
        ASSERT_TRUE(out.Write(prefix));
        ZipWriter zip(out, compression);
        ASSERT_TRUE(zip.AddBytes("qzsetup.ini", "[Setup]\r\nAppName=Grüße\r\n", PackDosDateTime({2020, 5, 17, 10, 30, 0})));
        ASSERT_TRUE(zip.AddFile("tools/big.bin", dir.Path("big.bin")));
        ASSERT_TRUE(zip.AddFile("Größe/empty.bin", dir.Path("empty.bin")));
        ASSERT_TRUE(zip.Finish());
        // Taken after Finish, so that it covers the directory and the end record, and before the
        // trailing bytes, which do not belong to the archive.
        const uint64_t size = zip.Size();
        ASSERT_TRUE(out.Write("trailing bytes"));
        ASSERT_TRUE(out.Close());

        auto host = qz::ReadWholeFile(dir.Path("host.bin"));
        ASSERT_TRUE(host);
        // 1000 bytes of prefix, the archive, and the 14 characters of "trailing bytes".
        ASSERT_EQ(host->size(), prefix.size() + size + 14);
        ASSERT_TRUE(qz::WriteWholeFile(dir.Path("slice.zip"), host->substr(prefix.size(), size)));

        qz::ZipFile reader;
        ASSERT_TRUE(reader.Open(dir.Path("slice.zip")));
        ASSERT_EQ(reader.Reader().Entries().size(), 3u);
        EXPECT_EQ(reader.Reader().Entries()[1].name, L"tools/big.bin");
        EXPECT_EQ(reader.Reader().Entries()[2].name, L"Größe/empty.bin");
        EXPECT_EQ(reader.Reader().ReadEntryToMemory(0), "[Setup]\r\nAppName=Grüße\r\n");
        EXPECT_EQ(reader.Reader().ReadEntryToMemory(1), big);
        EXPECT_EQ(reader.Reader().ReadEntryToMemory(2), "");

        // Needs the unzip program on the machine. The path is put in single quotes for the shell,
        // and exit code 0 means that every entry passed the test.
        const std::string unzip = "unzip -tqq '" + qz::NarrowPath(dir.Path("slice.zip")) + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(unzip.c_str()), 0) << "unzip -t rejects the archive";
    }
}

TEST(ZipWriter, HeadersCarryTheFixedFieldsAndTheSizes) {
    TestFolder dir;
    const std::string data = MixedData(70000);
    qz::OutFile out;
    ASSERT_TRUE(out.Create(dir.Path("a.zip")));
    // No compression is given, so this also covers the writer's default, which has to be deflate
    // for the method field below.
    ZipWriter zip(out);
    const DosDateTime when = PackDosDateTime({2021, 12, 31, 23, 59, 58});
    ASSERT_TRUE(zip.AddBytes("0.dat", data, when));
    ASSERT_TRUE(zip.Finish());
    ASSERT_TRUE(out.Close());
    const std::string z = *qz::ReadWholeFile(dir.Path("a.zip"));

    // Local header.
    ASSERT_EQ(Get32(z, 0), 0x04034b50u);
    EXPECT_EQ(Get16(z, 4), 20);        // version needed
    EXPECT_EQ(Get16(z, 6), 0x0800);    // UTF-8 names, no data descriptor
    EXPECT_EQ(Get16(z, 8), 8);         // deflate
    EXPECT_EQ(Get16(z, 10), when.time);
    EXPECT_EQ(Get16(z, 12), when.date);
    // These two cannot be known in advance, so they are read here and compared with the directory
    // record later. The compressed size also locates that record, right after the 30-byte header,
    // the 5-byte name and the data.
    const uint32_t crc = Get32(z, 14), compressed = Get32(z, 18);
    EXPECT_EQ(Get32(z, 22), data.size());
    EXPECT_EQ(Get16(z, 26), 5);
    EXPECT_EQ(Get16(z, 28), 0);        // no extra field
    EXPECT_EQ(z.substr(30, 5), "0.dat");

    // Central directory record.
    const size_t cd = 30 + 5 + compressed;
    ASSERT_EQ(Get32(z, cd), 0x02014b50u);
    EXPECT_EQ(Get16(z, cd + 4), 0x0014);  // version made by
    EXPECT_EQ(Get16(z, cd + 6), 20);
    EXPECT_EQ(Get16(z, cd + 8), 0x0800);
    EXPECT_EQ(Get16(z, cd + 10), 8);
    EXPECT_EQ(Get32(z, cd + 16), crc);
    EXPECT_EQ(Get32(z, cd + 20), compressed);
    EXPECT_EQ(Get32(z, cd + 24), data.size());
    EXPECT_EQ(Get16(z, cd + 30), 0);      // extra
    EXPECT_EQ(Get16(z, cd + 32), 0);      // comment
    EXPECT_EQ(Get16(z, cd + 36), 0);      // internal attributes
    EXPECT_EQ(Get32(z, cd + 38), 0u);     // external attributes
    EXPECT_EQ(Get32(z, cd + 42), 0u);     // local header offset

    // End record, without comment, is the last thing in the archive.
    const size_t end = cd + 46 + 5;
    // The directory record takes 46 bytes plus the 5-byte name, and an end record without comment
    // takes 22. An exact match shows that nothing else was written.
    ASSERT_EQ(z.size(), end + 22);
    EXPECT_EQ(Get32(z, end), 0x06054b50u);
    EXPECT_EQ(Get16(z, end + 8), 1);
    EXPECT_EQ(Get32(z, end + 12), 46u + 5u);
    EXPECT_EQ(Get32(z, end + 16), cd);
    EXPECT_EQ(Get16(z, end + 20), 0);
}

// The year has seven bits, which covers 1980 to 1980 + 127 = 2107. Times outside that range are
// moved to the nearest end: 1979 becomes the first moment of 1980, and 2108 the last storable one
// of 2107. Seconds are halved, so 59 is stored as 29.
TEST(ZipWriter, DosDateTimePacking) {
    struct Case { int y, mo, d, h, mi, s; uint16_t date, time; };
    const Case cases[] = {
        {1980, 1, 1, 0, 0, 0, 0x0021, 0x0000},
        {2024, 2, 29, 13, 45, 59, (44 << 9) | (2 << 5) | 29, (13 << 11) | (45 << 5) | 29},  // odd second rounds down
        {2107, 12, 31, 23, 59, 58, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
        {1979, 12, 31, 23, 59, 59, 0x0021, 0x0000},                                          // before the DOS epoch
        {2108, 1, 1, 0, 0, 0, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        DosDateTime t = PackDosDateTime({c.y, c.mo, c.d, c.h, c.mi, c.s});
        EXPECT_EQ(t.date, c.date);
        EXPECT_EQ(t.time, c.time);
    }
}

// In these zone strings a minus sign means ahead of UTC. "JST-9" turns 22:13:20 into 07:13:20 on
// the next day, so the date field has to change along with the time.
TEST(ZipWriter, EntryTimeIsTheSourceModificationTimeInLocalTime) {
    TestFolder dir;
    ASSERT_TRUE(qz::WriteWholeFile(dir.Path("f.txt"), "x"));
    SetModified(dir.Path("f.txt"), 1700000000);  // 2023-11-14 22:13:20 UTC
    struct Case { const char* tz; DosDateTime expected; };
    const Case cases[] = {
        {"UTC0", PackDosDateTime({2023, 11, 14, 22, 13, 20})},
        {"CET-1", PackDosDateTime({2023, 11, 14, 23, 13, 20})},
        {"JST-9", PackDosDateTime({2023, 11, 15, 7, 13, 20})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        // Must stay alive through both FileEntryTime and AddFile, since each converts the time in
        // the zone set here. It ends with the loop body, before the next case sets its own.
        ScopedTimeZone tz(c.tz);
        EXPECT_EQ(qz::build::FileEntryTime(1700000000), c.expected);
        qz::OutFile out;
        ASSERT_TRUE(out.Create(dir.Path("a.zip")));
        ZipWriter zip(out);
        ASSERT_TRUE(zip.AddFile("0.dat", dir.Path("f.txt")));
        ASSERT_TRUE(zip.Finish());
        ASSERT_TRUE(out.Close());
        qz::ZipFile reader;
        ASSERT_TRUE(reader.Open(dir.Path("a.zip")));
        uint16_t date = 0, time = 0;
        ASSERT_TRUE(reader.Reader().EntryDateTime(0, date, time));
        EXPECT_EQ(date, c.expected.date);
        EXPECT_EQ(time, c.expected.time);
    }
}

// A failed AddFile also makes Finish fail, so a caller that checks just the end result still
// learns that an entry is missing. The error text names the source file.
TEST(ZipWriter, UnreadableSourceFailsWithItsName) {
    TestFolder dir;
    qz::OutFile out;
    ASSERT_TRUE(out.Create(dir.Path("a.zip")));
    ZipWriter zip(out);
    EXPECT_FALSE(zip.AddFile("0.dat", dir.Path("missing.bin")));
    EXPECT_NE(zip.Error().find(L"missing.bin"), std::wstring::npos);
    EXPECT_FALSE(zip.Finish());
}
