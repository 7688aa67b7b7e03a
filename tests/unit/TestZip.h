// Composes small ZIP archives in memory for the reader's tests, including ones no honest
// writer produces (unsafe names, wrong CRCs).
#pragma once
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qztest {

// One archive entry. The name is written as it stands, without any check, and badCrc damages only
// the recorded checksum, not the data.
struct ZipItem {
    std::string name;  // raw bytes of the stored name
    std::string data;
    bool deflate = true;
    uint16_t dosDate = 0x5A21, dosTime = 0x6000;
    bool badCrc = false;
};

inline std::string RawDeflate(const std::string& data) {
    z_stream zs{};
    // Negative window bits make zlib write a bare deflate stream, without its own header and
    // checksum, which is the form a ZIP entry holds.
    deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // The buffer covers the worst case, so a single deflate call with Z_FINISH can complete the
    // stream.
    std::string out(deflateBound(&zs, data.size()) + 16, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Low byte first, as ZIP stores its numbers: 0x04034b50 comes out as 50 4B 03 04, which begins
// with "PK".
inline void Put16(std::string& s, uint32_t v) { s.push_back(char(v & 0xFF)); s.push_back(char((v >> 8) & 0xFF)); }
inline void Put32(std::string& s, uint32_t v) { Put16(s, v & 0xFFFF); Put16(s, v >> 16); }

inline std::string MakeZip(const std::vector<ZipItem>& items) {
    std::string out, central;
    for (const auto& it : items) {
        std::string body = it.deflate ? RawDeflate(it.data) : it.data;
        // Taken over the uncompressed data, as the format requires, even when the body is
        // deflated.
        uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(it.data.data()), uInt(it.data.size()));
        if (it.badCrc) crc ^= 1;
        // Must be read before the local header is appended, because the central entry points to
        // the start of that header.
        uint32_t offset = uint32_t(out.size());
        // The run of fields that local and central headers share. In the central one it follows
        // six bytes, and the name length comes 22 bytes into the run: 6 + 22 = 28, the value of
        // kCentralNameLength.
        auto common = [&](std::string& s) {
            Put16(s, 20); Put16(s, 0x0800); Put16(s, it.deflate ? 8 : 0);
            Put16(s, it.dosTime); Put16(s, it.dosDate); Put32(s, crc);
            Put32(s, uint32_t(body.size())); Put32(s, uint32_t(it.data.size()));
            Put16(s, uint16_t(it.name.size())); Put16(s, 0);
        };
        Put32(out, 0x04034b50); common(out); out += it.name; out += body;
        Put32(central, 0x02014b50); Put16(central, 0x0014); common(central);
        Put16(central, 0); Put16(central, 0); Put16(central, 0); Put32(central, 0); Put32(central, offset);
        central += it.name;
    }
    // Taken before the directory is appended, so it marks where the directory begins.
    uint32_t cdOffset = uint32_t(out.size());
    out += central;
    Put32(out, 0x06054b50); Put16(out, 0); Put16(out, 0);
    Put16(out, uint16_t(items.size())); Put16(out, uint16_t(items.size()));
    Put32(out, uint32_t(central.size())); Put32(out, cdOffset); Put16(out, 0);
    return out;
}

// Offsets of fields in a central directory header.
inline constexpr size_t kCentralNameLength = 28, kCentralExtraLength = 30, kCentralCommentLength = 32;

// `zip` with a 16-bit field of its first central directory header set to `value`.
inline std::string WithCentralField(std::string zip, size_t field, uint16_t value) {
    // The first match counts, so the archive needs at least one entry, and no earlier name or body
    // may contain these four bytes.
    const size_t central = zip.find(std::string("PK\x01\x02", 4));
    zip[central + field] = char(value & 0xFF);
    zip[central + field + 1] = char(value >> 8);
    return zip;
}

}  // namespace qztest
