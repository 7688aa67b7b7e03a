/*
 * Builds small zip archives in memory, some of them damaged, and streams them through
 * FileArchiveDecoder. The order of calls is fixed: Begin gets the archive's tail and full size,
 * Feed gets the bytes from the start on, and Finish says whether the entry is whole. Decode wraps
 * that order and records how far it came, so a test can tell an archive refused at once from one
 * that failed later.
 */
#include "core/zip/FileArchiveDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "GuardedBytes.h"
#include "TestZip.h"
#include "core/io/ByteSource.h"
#include "core/zip/ZipReader.h"

namespace {

using qztest::MakeZip;
using qztest::ZipItem;

// The multiplier and the prime modulus keep the line numbers from repeating at the sizes used
// here, so the text doesn't compress to almost nothing. The final resize cuts the last line to
// give the exact size.
std::string Text(size_t size) {
    std::string s;
    for (size_t i = 0; s.size() < size; ++i) s += "line " + std::to_string(i * 7919 % 100003) + "\r\n";
    s.resize(size);
    return s;
}

// The flags are set in order, so finished implies fed and begun. The data is whatever the sink
// accepted and may be a mere beginning when finished is false.
struct Decoded {
    bool begun = false, fed = false, finished = false, sinkFailed = false;
    std::string data;
};

// Decodes `archive` fed in pieces of `piece` bytes; the sink takes at most `sinkLimit` bytes.
Decoded Decode(const std::string& archive, size_t piece, size_t sinkLimit = std::string::npos,
               size_t tailSize = qz::FileArchiveDecoder::kTailSize) {
    Decoded out;
    qz::FileArchiveDecoder decoder([&](const char* p, size_t n) {
        // A piece is taken whole or refused whole, so the data never exceeds the limit.
        if (out.data.size() + n > sinkLimit) return false;
        out.data.append(p, n);
        return true;
    });
    const size_t tail = std::min(tailSize, archive.size());
    out.begun = decoder.Begin(std::string_view(archive).substr(archive.size() - tail), archive.size());
    if (!out.begun) return out;
    out.fed = true;
    for (size_t at = 0; at < archive.size() && out.fed; at += piece)
        out.fed = decoder.Feed(archive.data() + at, std::min(piece, archive.size() - at));
    // Finish is called only if each Feed succeeded.
    out.finished = out.fed && decoder.Finish();
    out.sinkFailed = decoder.SinkFailed();
    return out;
}

TEST(FileArchiveDecoder, DecodesTheEntryWhateverThePieces) {
    const std::string big = Text(300000);  // several output buffers
    const std::string archives[] = {
        MakeZip({{"0.dat", big}}),
        MakeZip({{"0.dat", big, false}}),  // stored
        MakeZip({{"0.dat", ""}}),
        MakeZip({{"0.dat", "x"}, {"other", "ignored"}}),
    };
    // The last archive holds two entries, and only the first may come out.
    const std::string expected[] = {big, big, "", "x"};
    for (size_t i = 0; i < std::size(archives); ++i) {
        // Pieces of one byte split the headers at every possible place, while the largest ones
        // bring a small archive in a single call.
        for (size_t piece : {size_t{1}, size_t{7}, size_t{2048}, size_t{131072}, archives[i].size()}) {
            SCOPED_TRACE(testing::Message() << "archive " << i << ", pieces of " << piece);
            Decoded d = Decode(archives[i], piece);
            EXPECT_TRUE(d.finished);
            // Comparing to a bool keeps a failure from printing 300000 characters.
            EXPECT_EQ(d.data == expected[i], true);
        }
    }
}

TEST(FileArchiveDecoder, DamageIsNeverAWholeEntry) {
    const std::string good = MakeZip({{"0.dat", Text(50000)}});
    std::string flipped = good;
    flipped[40] ^= 0x55;  // inside the deflate data
    ZipItem badCrc{"0.dat", Text(5000)};
    badCrc.badCrc = true;
    // The last 80 bytes still hold the whole directory entry (46 bytes and a name of 5) and the
    // end record of 22, so only the data between is damaged.
    std::string shortened = good.substr(0, 2000) + good.substr(good.size() - 80);  // data cut out

    EXPECT_FALSE(Decode(flipped, 2048).finished);
    EXPECT_FALSE(Decode(MakeZip({badCrc}), 2048).finished);
    EXPECT_FALSE(Decode(shortened, 2048).finished);
    std::string noLocalHeader = good;
    noLocalHeader[0] = 'X';
    EXPECT_FALSE(Decode(noLocalHeader, 2048).finished);
    // A local header whose name runs past the end of the archive, before an empty stored entry.
    std::string nameBeyondTheEnd = MakeZip({{"0.dat", "", false}});
    // Bytes 26 and 27 of a local header are the name length, low byte first: 0xF906, or 63750.
    // With no data to decode, only the length itself can give the damage away.
    nameBeyondTheEnd[26] = '\x06', nameBeyondTheEnd[27] = '\xF9';
    EXPECT_FALSE(Decode(nameBeyondTheEnd, 2048).finished);

    // Not even a beginning: no end record, no entry, a folder entry, an encrypted entry.
    EXPECT_FALSE(Decode(std::string(5000, 'z'), 2048).begun);
    // Without its last byte the end record is incomplete.
    EXPECT_FALSE(Decode(good.substr(0, good.size() - 1), 2048).begun);
    EXPECT_FALSE(Decode(MakeZip({}), 2048).begun);
    EXPECT_FALSE(Decode(MakeZip({{"folder/", ""}}), 2048).begun);
    std::string encrypted = good;
    const size_t central = good.rfind(std::string("PK\x01\x02", 4));
    // Bit 0 of the flags at offset 8 marks encryption. Only the directory's copy is changed, so
    // Begin has to judge by that one.
    encrypted[central + 8] |= 1;
    EXPECT_FALSE(Decode(encrypted, 2048).begun);
}

// A central directory whose lengths reach past its own end: nothing past the archive's last
// byte may be read. The archive ends right before an unreadable page, so such a read crashes.
TEST(FileArchiveDecoder, LengthsPastTheDirectoryAreRefusedUnread) {
    using qztest::WithCentralField;
    // The name has 5 letters and the end record after it 22 bytes, together 27. A length of 28
    // therefore reaches exactly one byte past the archive.
    const std::string good = MakeZip({{"0.dat", "data"}});
    const struct {
        const char* what;
        std::string archive;
    } cases[] = {
        {"name", WithCentralField(good, qztest::kCentralNameLength, 2000)},
        {"name by one", WithCentralField(good, qztest::kCentralNameLength, 6 + 22)},
        {"extra field", WithCentralField(good, qztest::kCentralExtraLength, 2000)},
        {"comment", WithCentralField(good, qztest::kCentralCommentLength, 2000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qztest::GuardedBytes bytes(c.archive);
        qz::FileArchiveDecoder decoder([](const char*, size_t) { return true; });
        EXPECT_FALSE(decoder.Begin(bytes.View(), bytes.View().size()));
        // ZipReader has to refuse the same bytes under the same rule.
        qz::MemorySource source(bytes.View());
        qz::ZipReader reader;
        EXPECT_FALSE(reader.Open(source));
    }
}

TEST(FileArchiveDecoder, RefusedWriteIsTold) {
    const std::string archive = MakeZip({{"0.dat", Text(200000)}});
    Decoded d = Decode(archive, 4096, 100000);
    EXPECT_FALSE(d.finished);
    EXPECT_TRUE(d.sinkFailed);
    EXPECT_FALSE(Decode(MakeZip({{"0.dat", "abc"}}), 4096, 2).finished);
    // Without a limit the flag stays clear, so it is the refused write that sets it.
    EXPECT_FALSE(Decode(archive, 4096).sinkFailed);
}

TEST(FileArchiveDecoder, KeepsTheStoredDate) {
    ZipItem item{"0.dat", "dated"};
    item.dosDate = 0x52CF;
    item.dosTime = 0x6123;
    const std::string archive = MakeZip({item});
    qz::FileArchiveDecoder decoder([](const char*, size_t) { return true; });
    // The date and time are available after Begin alone, before anything is fed, and come back as
    // the raw stored values.
    ASSERT_TRUE(decoder.Begin(archive, archive.size()));
    EXPECT_EQ(decoder.DosDate(), 0x52CF);
    EXPECT_EQ(decoder.DosTime(), 0x6123);
}

}  // namespace
