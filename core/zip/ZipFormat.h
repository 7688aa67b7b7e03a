// The ZIP format's records, read in one place for the archive reader and the file-archive
// decoder: the end record and the central directory headers. Every length is checked against
// the bytes at hand before the bytes it covers are read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qz::zip {

inline constexpr uint32_t kLocalHeaderSig = 0x04034b50;
inline constexpr uint32_t kCentralHeaderSig = 0x02014b50;
inline constexpr uint32_t kEndRecordSig = 0x06054b50;
inline constexpr size_t kLocalHeaderSize = 30;
inline constexpr size_t kCentralHeaderSize = 46;
inline constexpr size_t kEndRecordSize = 22;
// The end record stands in an archive's last 22 bytes plus at most a 64 KiB comment.
inline constexpr size_t kEndRecordSearchSpan = kEndRecordSize + 0xFFFF;

inline constexpr uint16_t kFlagEncrypted = 0x0001;
inline constexpr uint16_t kFlagUtf8Name = 0x0800;
inline constexpr uint16_t kMethodStored = 0;
inline constexpr uint16_t kMethodDeflate = 8;

[[nodiscard]] inline uint16_t Get16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
[[nodiscard]] inline uint32_t Get32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Where the central directory stands, from the end record.
struct EndRecord {
    uint16_t entryCount = 0;
    uint32_t directorySize = 0;
    uint32_t directoryOffset = 0;
};

// The end record in `tail`, an archive's last bytes: the last signature whose comment reaches
// exactly to the end. nullopt when there is none.
[[nodiscard]] std::optional<EndRecord> FindEndRecord(std::string_view tail);

// How an entry's data are stored.
struct EntryCoding {
    uint16_t flags = 0;
    uint16_t method = 0;  // kMethodStored or kMethodDeflate; others are refused
    uint32_t crc32 = 0;
    uint64_t compressedSize = 0;
    uint64_t size = 0;
};

struct CentralHeader {
    EntryCoding coding;
    uint16_t dosTime = 0;
    uint16_t dosDate = 0;
    uint32_t localHeaderOffset = 0;
    std::string_view name;  // the stored bytes, inside the directory given to the parser
    size_t recordSize = 0;  // with the name, the extra field and the comment

    // A name that ends with a separator stands for a folder.
    bool NamesFolder() const { return !name.empty() && (name.back() == '/' || name.back() == '\\'); }
};

// The central directory header at the start of `directory` (the rest of the directory);
// nullopt when the signature is wrong or the record does not fit in `directory`.
[[nodiscard]] std::optional<CentralHeader> ParseCentralHeader(std::string_view directory);

// From an entry's local header (its first kLocalHeaderSize bytes): how far after the header's
// start its data begin. nullopt without the signature or with fewer bytes.
[[nodiscard]] std::optional<uint32_t> LocalHeaderDataOffset(std::string_view header);

}  // namespace qz::zip
