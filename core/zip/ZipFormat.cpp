/*
 * Picks fields out of ZIP records at their fixed offsets, byte by byte, so that neither alignment
 * nor the machine's byte order matters. A reader goes from the end record to the central directory
 * and from there to a local header; each of the three functions answers nullopt when its record is
 * not there.
 */
#include "core/zip/ZipFormat.h"

namespace qz::zip {
namespace {

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

std::optional<EndRecord> FindEndRecord(std::string_view tail) {
    if (tail.size() < kEndRecordSize) return std::nullopt;
    const unsigned char* t = Bytes(tail);
    // Goes backwards from the last place a record fits: for 100 bytes, from 78 down to 0. The size
    // test above keeps the subtraction from wrapping.
    for (size_t i = tail.size() - kEndRecordSize + 1; i-- > 0;) {
        if (Get32(t + i) != kEndRecordSig) continue;
        // The comment must end where the archive ends: a signature inside data or inside a
        // comment is passed over.
        if (i + kEndRecordSize + Get16(t + i + 20) != tail.size()) continue;
        return EndRecord{Get16(t + i + 10), Get32(t + i + 12), Get32(t + i + 16)};
    }
    return std::nullopt;
}

std::optional<CentralHeader> ParseCentralHeader(std::string_view directory) {
    if (directory.size() < kCentralHeaderSize) return std::nullopt;
    const unsigned char* p = Bytes(directory);
    if (Get32(p) != kCentralHeaderSig) return std::nullopt;
    const size_t nameLength = Get16(p + 28), extraLength = Get16(p + 30), commentLength = Get16(p + 32);
    const size_t recordSize = kCentralHeaderSize + nameLength + extraLength + commentLength;
    if (recordSize > directory.size()) return std::nullopt;
    CentralHeader h;
    h.coding.flags = Get16(p + 8);
    h.coding.method = Get16(p + 10);
    h.dosTime = Get16(p + 12);
    h.dosDate = Get16(p + 14);
    h.coding.crc32 = Get32(p + 16);
    h.coding.compressedSize = Get32(p + 20);
    h.coding.size = Get32(p + 24);
    h.localHeaderOffset = Get32(p + 42);
    // A view, not a copy: the caller's directory bytes must outlive the header.
    h.name = directory.substr(kCentralHeaderSize, nameLength);
    h.recordSize = recordSize;
    return h;
}

std::optional<uint32_t> LocalHeaderDataOffset(std::string_view header) {
    if (header.size() < kLocalHeaderSize) return std::nullopt;
    const unsigned char* p = Bytes(header);
    if (Get32(p) != kLocalHeaderSig) return std::nullopt;
    // Uses the local header's own lengths, as its extra field may differ from the central one. The
    // sum is at most 30 + 65535 + 65535 = 131100.
    return static_cast<uint32_t>(kLocalHeaderSize + Get16(p + 26) + Get16(p + 28));
}

}  // namespace qz::zip
