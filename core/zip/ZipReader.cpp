#include "core/zip/ZipReader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <memory>

#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"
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
    if (flags & 0x0800) return DecodeUtf8(raw);
    std::wstring out;
    for (char c : raw) {
        auto b = static_cast<unsigned char>(c);
        out.push_back(b < 0x80 ? static_cast<wchar_t>(b) : static_cast<wchar_t>(kCp437High[b - 0x80]));
    }
    return out;
}

bool IsReservedDeviceName(std::wstring_view component) {
    // "NUL", "nul.txt" and "COM1.log" all name devices on Windows.
    std::wstring base = UpperCase(component.substr(0, component.find(L'.')));
    while (!base.empty() && base.back() == L' ') base.pop_back();
    static constexpr std::wstring_view kNames[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$",
                                                   L"CONOUT$", L"CLOCK$"};
    for (auto n : kNames)
        if (base == n) return true;
    if (base.size() == 4 && (base.starts_with(L"COM") || base.starts_with(L"LPT")) &&
        ((base[3] >= L'1' && base[3] <= L'9') || base[3] == 0xB9 || base[3] == 0xB2 || base[3] == 0xB3))
        return true;
    return false;
}

class Inflater {
public:
    Inflater() { ok_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK; }
    ~Inflater() {
        if (ok_) inflateEnd(&stream_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    bool ok() const { return ok_; }
    z_stream& stream() { return stream_; }

private:
    z_stream stream_{};
    bool ok_ = false;
};

}  // namespace

bool IsSafeEntryName(std::wstring_view name) {
    if (name.empty()) return false;
    if (name.front() == L'/' || name.front() == L'\\') return false;
    size_t start = 0;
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
    entries_.clear();
    file_ = &archive;
    auto size = file_->Size();
    if (!size || *size < kEndRecordSize) return false;
    fileSize_ = *size;

    // The end record sits in the last 22 bytes plus at most a 64 KiB comment.
    size_t tail = static_cast<size_t>(std::min<uint64_t>(fileSize_, kEndRecordSize + 0xFFFF));
    std::vector<unsigned char> buf(tail);
    if (!file_->ReadExactAt(fileSize_ - tail, buf.data(), tail)) return false;
    const unsigned char* eocd = nullptr;
    for (size_t i = tail - kEndRecordSize + 1; i-- > 0;) {
        if (Get32(&buf[i]) == kEndRecordSig &&
            i + kEndRecordSize + Get16(&buf[i + 20]) == tail) {
            eocd = &buf[i];
            break;
        }
    }
    if (!eocd) return false;
    uint16_t count = Get16(eocd + 10);
    uint32_t cdSize = Get32(eocd + 12);
    uint32_t cdOffset = Get32(eocd + 16);
    if (uint64_t(cdOffset) + cdSize > fileSize_) return false;

    std::vector<unsigned char> cd(cdSize);
    if (cdSize && !file_->ReadExactAt(cdOffset, cd.data(), cdSize)) return false;
    size_t p = 0;
    for (uint16_t n = 0; n < count; ++n) {
        if (p + 46 > cd.size() || Get32(&cd[p]) != kCentralHeaderSig) return false;
        ZipEntry e;
        e.flags = Get16(&cd[p + 8]);
        e.method = Get16(&cd[p + 10]);
        e.dosTime = Get16(&cd[p + 12]);
        e.dosDate = Get16(&cd[p + 14]);
        e.crc32 = Get32(&cd[p + 16]);
        e.compressedSize = Get32(&cd[p + 20]);
        e.size = Get32(&cd[p + 24]);
        uint16_t nameLen = Get16(&cd[p + 28]), extraLen = Get16(&cd[p + 30]),
                 commentLen = Get16(&cd[p + 32]);
        e.localHeaderOffset = Get32(&cd[p + 42]);
        if (p + 46 + nameLen + extraLen + commentLen > cd.size()) return false;
        e.name = DecodeName({reinterpret_cast<const char*>(&cd[p + 46]), nameLen}, e.flags);
        entries_.push_back(std::move(e));
        p += 46 + nameLen + extraLen + commentLen;
    }
    return true;
}

bool ZipReader::ReadEntry(size_t index, const std::function<bool(const char*, size_t)>& sink) const {
    if (index >= entries_.size()) return false;
    const ZipEntry& e = entries_[index];
    if (e.flags & 0x0001) return false;  // encrypted
    if (e.method != 0 && e.method != 8) return false;

    unsigned char lh[30];
    if (!file_->ReadExactAt(e.localHeaderOffset, lh, sizeof lh) || Get32(lh) != kLocalHeaderSig)
        return false;
    uint64_t dataStart = e.localHeaderOffset + 30 + Get16(lh + 26) + Get16(lh + 28);
    if (dataStart + e.compressedSize > fileSize_) return false;

    std::vector<char> in(kChunk), out(kChunk);
    uint32_t crc = crc32(0L, Z_NULL, 0);
    uint64_t produced = 0, consumed = 0;
    auto emit = [&](const char* data, size_t n) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(n));
        produced += n;
        return produced <= e.size && sink(data, n);
    };

    if (e.method == 0) {
        if (e.compressedSize != e.size) return false;
        while (consumed < e.compressedSize) {
            size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, e.compressedSize - consumed));
            if (!file_->ReadExactAt(dataStart + consumed, in.data(), n)) return false;
            consumed += n;
            if (!emit(in.data(), n)) return false;
        }
    } else {
        Inflater inflater;
        if (!inflater.ok()) return false;
        z_stream& zs = inflater.stream();
        int rc = Z_OK;
        while (rc != Z_STREAM_END) {
            if (zs.avail_in == 0) {
                size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, e.compressedSize - consumed));
                if (n == 0) return false;  // the data end before the deflate stream does
                if (!file_->ReadExactAt(dataStart + consumed, in.data(), n)) return false;
                consumed += n;
                zs.next_in = reinterpret_cast<Bytef*>(in.data());
                zs.avail_in = static_cast<uInt>(n);
            }
            zs.next_out = reinterpret_cast<Bytef*>(out.data());
            zs.avail_out = static_cast<uInt>(out.size());
            rc = inflate(&zs, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END) return false;
            size_t have = out.size() - zs.avail_out;
            if (have && !emit(out.data(), have)) return false;
        }
    }
    return produced == e.size && crc == e.crc32;
}

std::optional<std::string> ZipReader::ReadEntryToMemory(size_t index) const {
    std::string data;
    if (!ReadEntry(index, [&](const char* p, size_t n) { data.append(p, n); return true; }))
        return std::nullopt;
    return data;
}

bool ZipReader::EntryDateTime(size_t index, uint16_t& dosDate, uint16_t& dosTime) const {
    if (index >= entries_.size()) return false;
    dosDate = entries_[index].dosDate;
    dosTime = entries_[index].dosTime;
    return true;
}

}  // namespace qz
