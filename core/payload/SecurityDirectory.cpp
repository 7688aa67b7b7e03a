/*
 * Walks a PE image's headers down to its security directory entry with a few small reads.
 * ReadSecurityDirectory takes the file's size once and hands it to a Fields reader; Parse then
 * steps through the headers, where the place of a later field depends on values read before it.
 * Parse gives nullopt both for bytes that are no such image and for a failed read, and the flag
 * kept in Fields tells the two apart afterwards.
 */
#include "core/payload/SecurityDirectory.h"

#include "core/zip/ZipFormat.h"

namespace qz {
namespace {

constexpr uint64_t kNewHeaderPointer = 0x3C;  // e_lfanew of the DOS header
constexpr uint32_t kDosMagic = 0x5A4D;        // "MZ"
constexpr uint32_t kPeSignature = 0x00004550;  // "PE\0\0"
constexpr uint64_t kFileHeaderSize = 20;
constexpr uint32_t kPe32Magic = 0x10B;
constexpr uint32_t kPe32PlusMagic = 0x20B;
// Where the optional header's directory count stands; the directories follow it.
constexpr uint64_t kPe32DirectoryCount = 92;
constexpr uint64_t kPe32PlusDirectoryCount = 108;
constexpr uint32_t kSecurityIndex = 4;
constexpr uint64_t kDirectoryEntrySize = 8;

// Little-endian fields of a file: a field beyond the end is absent; a read that fails inside
// the file marks the whole reading as failed.
class Fields {
public:
    Fields(const ByteSource& file, uint64_t size) : file_(file), size_(size) {}
    std::optional<uint32_t> Get(uint64_t offset, size_t width) {
        unsigned char bytes[4];
        // The offset is tested first so that the subtraction cannot wrap. In a file of 100 bytes,
        // 4 bytes at offset 98 are absent, since only 2 remain.
        if (offset > size_ || size_ - offset < width) return std::nullopt;
        if (!file_.ReadExactAt(offset, bytes, width)) {
            failed_ = true;
            return std::nullopt;
        }
        return width == 2 ? zip::Get16(bytes) : zip::Get32(bytes);
    }
    bool Failed() const { return failed_; }

private:
    const ByteSource& file_;
    uint64_t size_;
    bool failed_ = false;
};

std::optional<SecurityDirectory> Parse(Fields& fields) {
    if (fields.Get(0, 2) != kDosMagic) return std::nullopt;
    const std::optional<uint32_t> peHeader = fields.Get(kNewHeaderPointer, 4);
    if (!peHeader || fields.Get(*peHeader, 4) != kPeSignature) return std::nullopt;
    // Widened to 64 bits so that a large e_lfanew cannot wrap the sum. With e_lfanew 128 in a PE32
    // image, the optional header is at 152, the count at 244 and the entry at 280.
    const uint64_t optionalHeader = uint64_t{*peHeader} + 4 + kFileHeaderSize;
    const std::optional<uint32_t> magic = fields.Get(optionalHeader, 2);
    const uint64_t countAt = optionalHeader + (magic == kPe32Magic       ? kPe32DirectoryCount
                                               : magic == kPe32PlusMagic ? kPe32PlusDirectoryCount
                                                                         : 0);
    if (countAt == optionalHeader) return std::nullopt;
    const std::optional<uint32_t> count = fields.Get(countAt, 4);
    if (!count || *count <= kSecurityIndex) return std::nullopt;
    const uint64_t entry = countAt + 4 + kSecurityIndex * kDirectoryEntrySize;
    const std::optional<uint32_t> offset = fields.Get(entry, 4), size = fields.Get(entry + 4, 4);
    if (!offset || !size) return std::nullopt;
    return SecurityDirectory{entry, *offset, *size};
}

}  // namespace

std::optional<SecurityDirectory> ReadSecurityDirectory(const ByteSource& file) {
    const std::optional<uint64_t> size = file.Size();
    if (!size) return std::nullopt;
    Fields fields(file, *size);
    const std::optional<SecurityDirectory> directory = Parse(fields);
    // Asked before the zero default is filled in; otherwise a failed read would look like an image
    // without signatures.
    if (fields.Failed()) return std::nullopt;
    return directory.value_or(SecurityDirectory{});
}

}  // namespace qz
