// Reader of ZIP archives (stored and deflate entries) over zlib's raw inflate. Every entry's
// CRC-32 and size are checked: a damaged or truncated archive is never extracted as whole.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/io/ByteSource.h"
#include "core/zip/ZipFormat.h"

namespace qz {

struct ZipEntry {
    std::wstring name;  // as stored, with "/" separators
    zip::EntryCoding coding;
    uint16_t dosTime = 0;
    uint16_t dosDate = 0;
    uint64_t localHeaderOffset = 0;
    bool IsDirectory() const { return !name.empty() && (name.back() == L'/' || name.back() == L'\\'); }
};

// False for names that would leave the target folder: empty, absolute, with a drive letter
// or a colon, with "." or ".." components, or naming a reserved device (CON, NUL, COM1, ...).
[[nodiscard]] bool IsSafeEntryName(std::wstring_view name);

// Reads an archive from a byte source, which must outlive the reader.
class ZipReader {
public:
    // Reads the archive's central directory; false when it is no readable ZIP.
    [[nodiscard]] bool Open(const ByteSource& archive);
    const std::vector<ZipEntry>& Entries() const { return entries_; }

    // Inflates one entry into `sink` (which may refuse by returning false); checks size and CRC.
    [[nodiscard]] bool ReadEntry(size_t index, const std::function<bool(const char*, size_t)>& sink) const;
    [[nodiscard]] std::optional<std::string> ReadEntryToMemory(size_t index) const;

    // The stored DOS date and time of entry `index`.
    [[nodiscard]] bool EntryDateTime(size_t index, uint16_t& dosDate, uint16_t& dosTime) const;

private:
    const ByteSource* file_ = nullptr;
    uint64_t fileSize_ = 0;
    std::vector<ZipEntry> entries_;
};

}  // namespace qz
