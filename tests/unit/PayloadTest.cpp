/*
 * Checks the way from a setup program's bytes to an unpacked temporary folder: parsing the
 * trailer's digits, finding the trailer, reading the PE entry that bounds the search, and
 * unpacking the header archive. The helpers build such programs as filler, header and a 13-byte
 * trailer, which is "ZYX" and ten digits of the header's length. A trailer's offset is where its
 * "ZYX" starts, which is also where the header ends. Some tests go through a file on disk, others
 * hand the bytes over from memory.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "TestFolder.h"
#include "TestZip.h"
#include "app/HeaderArchive.h"
#include "core/payload/PayloadTrailer.h"
#include "core/payload/SecurityDirectory.h"

using qztest::TestFolder;

namespace {

std::string Trailer(const std::string& digits) { return "ZYX" + digits; }
std::string Digits(long long h) {
    char buf[16];
    // Zeros pad the number to the trailer's fixed width: 5000 becomes "0000005000".
    std::snprintf(buf, sizeof buf, "%010lld", h);
    return buf;
}

// An "engine" of `engineSize` bytes, the header archive, the trailer, then `after`.
std::string SetupBytes(size_t engineSize, const std::string& header, const std::string& after = "") {
    return std::string(engineSize, 'E') + header + Trailer(Digits(header.size())) + after;
}

std::optional<qz::TrailerLocation> Find(const TestFolder& dir, const std::string& bytes) {
    EXPECT_TRUE(qz::WriteWholeFile(dir.Path("setup.exe"), bytes));
    qz::InFile f(dir.Path("setup.exe"));
    return qz::FindPayloadTrailer(f);
}

void Put32(std::string& bytes, size_t at, uint32_t value) {
    // Lowest byte first, as PE fields are stored; the four bytes must already exist, since
    // indexing does not grow the string.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// The PE headers of a program, as far as the search reads them, over the start of `file`.
struct PeShape {
    uint16_t magic = 0x10B;  // PE32
    // The security directory is entry 4, so a count below 5 leaves it out.
    uint32_t directories = 16;
    uint32_t tableOffset = 0;
    uint32_t tableSize = 0;
    // Only the pointer at 0x3C takes this value. PutPeHeaders keeps the headers themselves at
    // 0x80, so any other value makes the pointer miss them.
    uint32_t peHeader = 0x80;  // e_lfanew
};
// After the PE offset come 24 bytes of signature and file header, then 96 bytes of optional header
// before the directories (112 in PE32+), then four entries of 8 bytes: 128 + 24 + 96 + 32 = 280.
constexpr size_t kPe32Entry = 0x80 + 24 + 96 + 4 * 8;    // the security directory's entry
constexpr size_t kPe32PlusEntry = 0x80 + 24 + 112 + 4 * 8;
// Overwrites bytes in place, so offsets further on stay as they were. The file must already hold
// at least 304 bytes, where the PE32+ entry ends.
void PutPeHeaders(std::string& file, const PeShape& pe) {
    file.replace(0, 2, "MZ");
    Put32(file, 0x3C, pe.peHeader);
    // The length is given because the literal alone would stop at its first NUL.
    file.replace(0x80, 4, std::string("PE\0\0", 4));
    file[0x98] = static_cast<char>(pe.magic & 0xFF);
    file[0x99] = static_cast<char>(pe.magic >> 8);
    // The directory count sits right before the first entry. Stepping over its 4 bytes and four
    // entries lands on the security entry: 152 + 92 + 4 + 32 = 280, which is kPe32Entry.
    const size_t count = 0x98 + (pe.magic == 0x20B ? 108 : 92);
    Put32(file, count, pe.directories);
    Put32(file, count + 4 + 32, pe.tableOffset);
    Put32(file, count + 4 + 36, pe.tableSize);
}

// Bytes whose first `failing` bytes cannot be read.
class FailingSource final : public qz::ByteSource {
public:
    FailingSource(std::string_view bytes, uint64_t failing) : bytes_(bytes), failing_(failing) {}
    std::optional<uint64_t> Size() const override { return bytes_.Size(); }
    std::optional<size_t> ReadAt(uint64_t offset, void* buffer, size_t size) const override {
        // Only the start of a read decides: one that begins below the limit fails as a whole, even
        // if it reaches past it.
        if (offset < failing_) return std::nullopt;
        return bytes_.ReadAt(offset, buffer, size);
    }

private:
    qz::MemorySource bytes_;
    uint64_t failing_;
};

}  // namespace

// Text that is no decimal number within int32_t comes back as 1, not as an error; a leading blank
// or a hex prefix is enough for that.
TEST(Payload, TrailerDigits) {
    EXPECT_EQ(qz::ParseTrailerDigits("0000093488"), 93488);
    EXPECT_EQ(qz::ParseTrailerDigits("0000000000"), 0);
    EXPECT_EQ(qz::ParseTrailerDigits("-000000005"), -5);
    EXPECT_EQ(qz::ParseTrailerDigits("00000abc00"), 1);
    EXPECT_EQ(qz::ParseTrailerDigits(" 000000012"), 1);
    EXPECT_EQ(qz::ParseTrailerDigits("9999999999"), 1);
    EXPECT_EQ(qz::ParseTrailerDigits("0x00000010"), 1);
    EXPECT_EQ(qz::ParseTrailerDigits("-2147483648"), INT32_MIN);
    EXPECT_EQ(qz::ParseTrailerDigits("2147483648"), 1);
    // Far more digits than any number has: out of range, not an overflow.
    EXPECT_EQ(qz::ParseTrailerDigits("3333332147483648333333"), 1);
}

TEST(Payload, TrailerSearch) {
    TestFolder dir;
    const std::string header(5000, 'H');
    // Exactly at the lowest offset searched, and one byte below it.
    EXPECT_EQ(Find(dir, SetupBytes(400000 - 5000, header))->offset, 400000u);
    EXPECT_FALSE(Find(dir, SetupBytes(400000 - 5001, header)));
    // A file shorter than 400013 bytes is never searched, whatever it holds.
    EXPECT_FALSE(Find(dir, std::string(399000, 'x') + Trailer("0000000005")));
    // Long enough to be searched, but without a trailer.
    EXPECT_FALSE(Find(dir, std::string(500000, 'x')));

    // A signature after the trailer; fake trailers after it are passed over.
    std::string after = std::string(4 << 20, 'S') + Trailer("00000abc00") + Trailer("0000000001") + "ZY";
    // The first fake's digits parse to 1, and the closing "ZY" is a trailer cut short. The real
    // one lies at 600000 + 5000, more than 4 MiB before the end.
    auto found = Find(dir, SetupBytes(600000, header, after));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->offset, 605000u);
    EXPECT_EQ(found->headerSize, 5000);

    // Trailers lying across the search's block edges are found.
    for (size_t tail : {size_t(256 * 1024 - 13), size_t(256 * 1024 - 12), size_t(256 * 1024 - 1),
                        size_t(256 * 1024), size_t(256 * 1024 + 5)}) {
        // Measured from the file's end, a tail of 256 KiB - 13 leaves the 13-byte trailer just
        // inside the last block, - 12 puts one byte of it across the edge, - 1 puts twelve across,
        // and a full 256 KiB puts it wholly before the edge.
        auto f = Find(dir, SetupBytes(700000, header, std::string(tail, 'S')));
        ASSERT_TRUE(f) << tail;
        EXPECT_EQ(f->offset, 705000u) << tail;
    }
}

// Two outcomes are kept apart: a program without the directory gives a result of zeros, while
// bytes that cannot be read give no result.
TEST(Payload, SecurityDirectoryOfPeHeaders) {
    struct Case {
        const char* what;
        PeShape pe;
        size_t entry;  // 0: no directory
    };
    const Case cases[] = {
        {"PE32", {0x10B, 16, 605000, 4096}, kPe32Entry},
        {"PE32+", {0x20B, 16, 605000, 4096}, kPe32PlusEntry},
        {"five directories", {0x10B, 5, 605000, 4096}, kPe32Entry},
        {"four directories", {0x10B, 4, 605000, 4096}, 0},
        {"ROM image", {0x107, 16, 605000, 4096}, 0},
        {"no PE signature there", {0x10B, 16, 605000, 4096, 0x84}, 0},
        {"PE header beyond the file", {0x10B, 16, 605000, 4096, 0xFFFFFFF0}, 0},
    };
    for (const auto& c : cases) {
        // The file has 1024 bytes although the entry names a table at 605000: the numbers are
        // reported as they stand, not held against the file's size.
        std::string file(0x400, '\0');
        PutPeHeaders(file, c.pe);
        auto directory = qz::ReadSecurityDirectory(qz::MemorySource(file));
        ASSERT_TRUE(directory) << c.what;
        EXPECT_EQ(directory->entryOffset, c.entry) << c.what;
        EXPECT_EQ(directory->tableOffset, c.entry ? 605000u : 0u) << c.what;
        EXPECT_EQ(directory->tableSize, c.entry ? 4096u : 0u) << c.what;
    }
    // Headers cut off before the directory's entry; no "MZ"; bytes that cannot be read.
    std::string file(0x400, '\0');
    PutPeHeaders(file, {});
    // Seven of the entry's eight bytes are there, which counts as no directory rather than as a
    // failed read.
    EXPECT_EQ(qz::ReadSecurityDirectory(qz::MemorySource(std::string_view(file).substr(0, kPe32Entry + 7)))->entryOffset, 0u);
    EXPECT_EQ(qz::ReadSecurityDirectory(qz::MemorySource("M"))->entryOffset, 0u);
    EXPECT_FALSE(qz::ReadSecurityDirectory(FailingSource(file, 0x80)));
}

// A signed setup: the trailer, then the certificate table, which the signature does not
// cover. A second header archive and trailer planted at the table's end are never found there.
TEST(Payload, TrailerSearchEndsAtTheCertificateTable) {
    // The digits match the 3000 bytes before them, so this would pass as a genuine trailer
    // wherever the search came upon it.
    const std::string planted = std::string(3000, 'P') + Trailer(Digits(3000));
    std::string setup = SetupBytes(600000, std::string(5000, 'H'), std::string(5, '\0'));
    // 600000 + 5000 + 13 = 605013 ends the trailer, and five zero bytes separate it from the table
    // at 605018.
    const uint32_t trailerEnd = 605013, table = trailerEnd + 5;
    setup += std::string(8 + 1000, 'S') + planted;
    const uint32_t end = static_cast<uint32_t>(setup.size());
    const std::optional<uint64_t> genuine = 605000, last = end - 13;
    struct Case {
        const char* what;
        PeShape pe;
        std::optional<uint64_t> found;
    };
    // The table's start bounds the search and its size plays no part: 0 and 0xFFFFFFFF give the
    // same answer. A trailer must end at or before that start, so a table at 605012 cuts off the
    // last digit and nothing is found. A start of 0, or one at or beyond the file's end, bounds
    // nothing.
    const Case cases[] = {
        {"unsigned: the last trailer", {}, last},
        {"signed", {0x10B, 16, table, end - table}, genuine},
        {"signed PE32+", {0x20B, 16, table, end - table}, genuine},
        {"table right after the trailer", {0x10B, 16, trailerEnd, end - trailerEnd}, genuine},
        {"table starting inside the trailer", {0x10B, 16, trailerEnd - 1, end - trailerEnd + 1}, std::nullopt},
        {"table larger than the file", {0x10B, 16, table, 0xFFFFFFFF}, genuine},
        {"table of no bytes", {0x10B, 16, table, 0}, genuine},
        {"table below the lowest trailer", {0x10B, 16, 1000, end - 1000}, std::nullopt},
        {"table starting at the end", {0x10B, 16, end, 0}, last},
        {"table starting beyond the end", {0x10B, 16, end + 1, 8}, last},
        {"four directories", {0x10B, 4, table, end - table}, last},
        {"ROM image", {0x107, 16, table, end - table}, last},
        {"PE header beyond the file", {0x10B, 16, table, end - table, 0xFFFFFFF0}, last},
    };
    for (const auto& c : cases) {
        std::string file = setup;
        PutPeHeaders(file, c.pe);
        auto found = qz::FindPayloadTrailer(qz::MemorySource(file));
        EXPECT_EQ(found ? std::optional<uint64_t>(found->offset) : std::nullopt, c.found) << c.what;
    }
    // Headers that cannot be read: no search at all, rather than one to the end.
    std::string file = setup;
    PutPeHeaders(file, {0x10B, 16, table, end - table});
    // Both trailers lie in the readable part, so the refusal comes from the headers alone.
    EXPECT_FALSE(qz::FindPayloadTrailer(FailingSource(file, 0x80)));
}

TEST(Payload, UnpackHeaderArchive) {
    TestFolder dir;
    const std::string zip = qztest::MakeZip({{"qzsetup.ini", "[Setup]\r\nAppName=X\r\n"},
                                             {"tools/t.bin", "tool"}});
    struct Case {
        const char* what;
        std::string bytes;
        bool precreate;
        bool ok;
        // The header length read from the trailer on failure, or 1 where no trailer was found.
        // Success and a length of 0 both give 0, so only ok tells them apart.
        int32_t code;
    };
    std::string damaged = zip;
    // A ZIP entry's header takes 30 bytes and this name 11, so without an extra field the data
    // starts at 41. The archive keeps its length, and the trailer still fits.
    damaged[45] ^= 0x40;  // inside the first entry's data
    const Case cases[] = {
        {"good", SetupBytes(450000, zip), false, true, 0},
        {"no trailer", std::string(450000, 'x'), false, false, 1},
        {"H = 0", std::string(450000, 'x') + Trailer("0000000000"), false, false, 0},
        {"H beyond its offset", std::string(450000, 'x') + Trailer(Digits(450001)), false, false, 450001},
        {"damaged header", SetupBytes(450000, damaged), false, false, int32_t(zip.size())},
        {"folder exists", SetupBytes(450000, zip), true, false, int32_t(zip.size())},
    };
    for (const auto& c : cases) {
        // A folder left by the case before would make CreateDir fail, as the last case does on
        // purpose.
        std::filesystem::remove_all(dir.FsPath() / "tmp");
        if (c.precreate) { ASSERT_TRUE(qz::CreateDir(dir.Path("tmp"))); }
        ASSERT_TRUE(qz::WriteWholeFile(dir.Path("setup.exe"), c.bytes));
        qz::InFile f(dir.Path("setup.exe"));
        int pumped = 0;
        // The folder is created only once the trailer is found, and only where nothing is.
        const auto createTempDir = [&]() -> std::optional<std::wstring> {
            return qz::CreateDir(dir.Path("tmp")) ? std::optional(dir.Path("tmp")) : std::nullopt;
        };
        auto r = qz::UnpackHeaderArchive(f, createTempDir, [&] { ++pumped; });
        EXPECT_EQ(r.ok, c.ok) << c.what;
        EXPECT_EQ(r.errorCode, c.code) << c.what;
        // The folder is named only if the callback made it. A failure after that still names it
        // and leaves it on disk.
        EXPECT_EQ(r.tempDir, c.precreate || c.code == 1 ? L"" : dir.Path("tmp")) << c.what;
        EXPECT_EQ(qz::DirectoryExists(dir.Path("tmp")), c.code != 1) << c.what;
        if (c.ok) {
            EXPECT_EQ(pumped, 1);
            // The archive itself is kept in the folder beside the files unpacked from it.
            EXPECT_EQ(qz::ReadWholeFile(dir.Path("tmp/qzsetup.zip")), zip);
            EXPECT_EQ(qz::ReadWholeFile(dir.Path("tmp/tools/t.bin")), "tool");
        }
    }
}
