#include <gtest/gtest.h>

#include <cstdio>

#include "TestFolder.h"
#include "TestZip.h"
#include "app/HeaderArchive.h"
#include "core/payload/PayloadTrailer.h"

using qztest::TestFolder;

namespace {

std::string Trailer(const std::string& digits) { return "ZYX" + digits; }
std::string Digits(long long h) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%010lld", h);
    return buf;
}

// An "engine" of `engineSize` bytes, the header archive, the trailer, then `after`.
std::string SetupBytes(size_t engineSize, const std::string& header, const std::string& after = "") {
    return std::string(engineSize, 'E') + header + Trailer(Digits(header.size())) + after;
}

std::optional<qz::TrailerLocation> Find(const TestFolder& dir, const std::string& bytes) {
    qz::WriteWholeFile(dir.Path("setup.exe"), bytes);
    qz::InFile f(dir.Path("setup.exe"));
    return qz::FindPayloadTrailer(f);
}

}  // namespace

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
    EXPECT_FALSE(Find(dir, std::string(500000, 'x')));

    // A signature after the trailer; fake trailers after it are passed over.
    std::string after = std::string(4 << 20, 'S') + Trailer("00000abc00") + Trailer("0000000001") + "ZY";
    auto found = Find(dir, SetupBytes(600000, header, after));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->offset, 605000u);
    EXPECT_EQ(found->headerSize, 5000);

    // Trailers lying across the search's block edges are found.
    for (size_t tail : {size_t(256 * 1024 - 13), size_t(256 * 1024 - 12), size_t(256 * 1024 - 1),
                        size_t(256 * 1024), size_t(256 * 1024 + 5)}) {
        auto f = Find(dir, SetupBytes(700000, header, std::string(tail, 'S')));
        ASSERT_TRUE(f) << tail;
        EXPECT_EQ(f->offset, 705000u) << tail;
    }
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
        int32_t code;
    };
    std::string damaged = zip;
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
        std::filesystem::remove_all(dir.FsPath() / "tmp");
        if (c.precreate) qz::CreateDir(dir.Path("tmp"));
        qz::WriteWholeFile(dir.Path("setup.exe"), c.bytes);
        qz::InFile f(dir.Path("setup.exe"));
        int pumped = 0;
        // The folder is created only once the trailer is found, and only where nothing is.
        const auto createTempDir = [&]() -> std::optional<std::wstring> {
            return qz::CreateDir(dir.Path("tmp")) ? std::optional(dir.Path("tmp")) : std::nullopt;
        };
        auto r = qz::UnpackHeaderArchive(f, createTempDir, [&] { ++pumped; });
        EXPECT_EQ(r.ok, c.ok) << c.what;
        EXPECT_EQ(r.errorCode, c.code) << c.what;
        EXPECT_EQ(r.tempDir, c.precreate || c.code == 1 ? L"" : dir.Path("tmp")) << c.what;
        EXPECT_EQ(qz::DirectoryExists(dir.Path("tmp")), c.code != 1) << c.what;
        if (c.ok) {
            EXPECT_EQ(pumped, 1);
            EXPECT_EQ(qz::ReadWholeFile(dir.Path("tmp/qzsetup.zip")), zip);
            EXPECT_EQ(qz::ReadWholeFile(dir.Path("tmp/tools/t.bin")), "tool");
        }
    }
}
