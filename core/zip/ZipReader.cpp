/*
 * Lists the entries of a ZIP archive and decodes them on demand. Open finds the end record, loads
 * the whole central directory and fills entries_; ReadEntry then goes by that list, reads the
 * local header only to find the data, and runs the data through an EntryDecoder. Open keeps a
 * pointer to the source, so the source must live as long as entries are read. IsSafeEntryName
 * stands apart: Open does not apply it, so callers that build paths from names have to.
 */
#include "core/zip/ZipReader.h"

#include <algorithm>
#include <cwchar>

#include "core/text/TextCodec.h"
#include "core/text/WindowsPath.h"
#include "core/zip/EntryDecoder.h"
#include "core/zip/ZipFormat.h"

namespace qz {
namespace {

using namespace zip;

constexpr size_t kChunk = 64 * 1024;

// Code page 437, the ZIP format's name encoding when the UTF-8 flag is not set.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

std::wstring DecodeName(std::string_view raw, uint16_t flags) {
    if (flags & kFlagUtf8Name) return DecodeUtf8(raw);
    std::wstring out;
    for (char c : raw) {
        auto b = static_cast<unsigned char>(c);
        // Bytes below 0x80 are ASCII and stay as they are; the upper half goes through the table,
        // so 0x81 takes item 1, 0x00FC.
        out.push_back(b < 0x80 ? static_cast<wchar_t>(b) : static_cast<wchar_t>(kCp437High[b - 0x80]));
    }
    return out;
}

}  // namespace

bool IsSafeEntryName(std::wstring_view name) {
    if (name.empty()) return false;
    if (name.front() == L'/' || name.front() == L'\\') return false;
    size_t start = 0;
    // Runs once more when start equals the size, for the empty part after a trailing separator:
    // "a/b/" gives "a", "b" and "".
    while (start <= name.size()) {
        size_t end = name.find_first_of(L"/\\", start);
        bool last = end == std::wstring_view::npos;
        if (last) end = name.size();
        std::wstring_view part = name.substr(start, end - start);
        if (part.empty()) {
            // Only a trailing separator (a folder entry) may leave an empty component.
            if (!last && end + 1 != name.size()) return false;
            if (last && start != name.size()) return false;
        } else {
            if (part == L"." || part == L"..") return false;
            // Windows drops trailing dots and blanks, which would alias other names.
            if (part.back() == L'.' || part.back() == L' ') return false;
            // The colon also bars drive letters and stream names, such as "C:" or "a:b".
            for (wchar_t c : part)
                if (c < 0x20 || std::wcschr(L":*?\"<>|", c)) return false;
            if (IsReservedDeviceName(part)) return false;
        }
        if (last) break;
        start = end + 1;
    }
    return true;
}

bool ZipReader::Open(const ByteSource& archive) {
    // Cleared first, so a failed Open leaves no entries of an earlier archive. A failure in the
    // loop below keeps the entries read so far, so the list counts only after true.
    entries_.clear();
    file_ = &archive;
    const std::optional<uint64_t> size = file_->Size();
    if (!size) return false;
    fileSize_ = *size;

    // Covers the record with the longest comment, 22 + 65535 = 65557 bytes, or the whole file if
    // that is shorter.
    const size_t tailSize = static_cast<size_t>(std::min<uint64_t>(fileSize_, kEndRecordSearchSpan));
    std::string tail(tailSize, '\0');
    if (!file_->ReadExactAt(fileSize_ - tailSize, tail.data(), tailSize)) return false;
    const std::optional<EndRecord> end = FindEndRecord(tail);
    if (!end || uint64_t{end->directoryOffset} + end->directorySize > fileSize_) return false;

    std::string directory(end->directorySize, '\0');
    if (!file_->ReadExactAt(end->directoryOffset, directory.data(), directory.size())) return false;
    std::string_view rest = directory;
    // Each header's recordSize leads to the next one. A count of 0 gives an open archive without
    // entries.
    for (uint16_t n = 0; n < end->entryCount; ++n) {
        const std::optional<CentralHeader> header = ParseCentralHeader(rest);
        if (!header) return false;
        ZipEntry e;
        e.name = DecodeName(header->name, header->coding.flags);
        e.coding = header->coding;
        e.dosTime = header->dosTime;
        e.dosDate = header->dosDate;
        e.localHeaderOffset = header->localHeaderOffset;
        entries_.push_back(std::move(e));
        rest.remove_prefix(header->recordSize);
    }
    return true;
}

// The sink may have had bytes before a failure shows, as the CRC is compared only at the end; what
// it got counts only after true.
bool ZipReader::ReadEntry(size_t index, const std::function<bool(const char*, size_t)>& sink) const {
    if (index >= entries_.size()) return false;
    const ZipEntry& e = entries_[index];
    EntryDecoder decoder(sink);
    if (!decoder.Begin(e.coding)) return false;

    char localHeader[kLocalHeaderSize];
    if (!file_->ReadExactAt(e.localHeaderOffset, localHeader, sizeof localHeader)) return false;
    const std::optional<uint32_t> dataOffset = LocalHeaderDataOffset({localHeader, sizeof localHeader});
    if (!dataOffset) return false;
    const uint64_t dataStart = e.localHeaderOffset + *dataOffset;
    // The first test keeps the subtraction in the second from wrapping.
    if (dataStart > fileSize_ || e.coding.compressedSize > fileSize_ - dataStart) return false;

    std::vector<char> in(kChunk);
    // DataLeft falls with each Feed, so 150000 bytes are read as 65536, 65536 and 18928. An entry
    // without data skips the loop and goes straight to Finish.
    for (uint64_t at = dataStart; decoder.DataLeft() > 0;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, decoder.DataLeft()));
        if (!file_->ReadExactAt(at, in.data(), n) || !decoder.Feed(in.data(), n)) return false;
        at += n;
    }
    return decoder.Finish();
}

std::optional<std::string> ZipReader::ReadEntryToMemory(size_t index) const {
    std::string data;
    // Bytes decoded before a failure are dropped with data, so the caller gets the whole entry or
    // nothing.
    if (!ReadEntry(index, [&](const char* p, size_t n) { data.append(p, n); return true; }))
        return std::nullopt;
    return data;
}

// The outputs stay as they were when the index is out of range.
bool ZipReader::EntryDateTime(size_t index, uint16_t& dosDate, uint16_t& dosTime) const {
    if (index >= entries_.size()) return false;
    dosDate = entries_[index].dosDate;
    dosTime = entries_[index].dosTime;
    return true;
}

}  // namespace qz
