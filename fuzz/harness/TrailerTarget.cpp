// The payload trailer: its digits, and the backwards search over a setup file, which ends
// where the PE headers' security directory says the certificate table starts.
#include <charconv>
#include <optional>
#include <string>

#include "core/io/ByteSource.h"
#include "core/payload/PayloadTrailer.h"
#include "harness/Harness.h"

namespace qzfuzz {
namespace {

using qz::kMinTrailerOffset;
using qz::kTrailerSize;

// The digits as a signed 32-bit decimal number with an optional sign; 1 for anything else.
int32_t ExpectedDigits(std::string_view text) {
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        if (text.empty() || text[0] < '0' || text[0] > '9') return 1;
    }
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : 1;
}

// The little-endian number of `width` bytes at `at`; nullopt when they are not all in `file`.
std::optional<uint64_t> Field(std::string_view file, uint64_t at, size_t width) {
    if (at > file.size() || file.size() - at < width) return std::nullopt;
    uint64_t value = 0;
    for (size_t i = width; i-- > 0;) value = value << 8 | static_cast<unsigned char>(file[at + i]);
    return value;
}

// Where the certificate table starts as the PE format places it: "MZ", e_lfanew at 0x3C,
// "PE\0\0", the 20-byte file header, the optional header of PE32 (0x10B, directory count at
// 92) or PE32+ (0x20B, at 108), the directories after the count, 8 bytes each, the fifth
// naming the table. 0 when there is none.
uint64_t ExpectedTableStart(std::string_view file) {
    if (Field(file, 0, 2) != 0x5A4D) return 0;
    const std::optional<uint64_t> pe = Field(file, 0x3C, 4);
    if (!pe || Field(file, *pe, 4) != 0x4550) return 0;
    const std::optional<uint64_t> magic = Field(file, *pe + 24, 2);
    if (magic != 0x10B && magic != 0x20B) return 0;
    const uint64_t count = *pe + 24 + (magic == 0x10B ? 92 : 108);
    const std::optional<uint64_t> directories = Field(file, count, 4);
    if (!directories || *directories < 5) return 0;
    const std::optional<uint64_t> offset = Field(file, count + 4 + 32, 4), size = Field(file, count + 4 + 36, 4);
    return offset && size ? *offset : 0;
}

// The search as the format describes it: every "ZYX" from the highest position whose trailer
// ends before the certificate table (when that starts inside the file) down to the lowest.
std::optional<qz::TrailerLocation> ExpectedTrailer(std::string_view file) {
    if (const uint64_t table = ExpectedTableStart(file); table != 0 && table <= file.size())
        file = file.substr(0, static_cast<size_t>(table));
    if (file.size() < kMinTrailerOffset + kTrailerSize) return std::nullopt;
    for (size_t p = file.size() - kTrailerSize;; --p) {
        p = file.rfind("ZYX", p);
        if (p == std::string_view::npos || p < kMinTrailerOffset) return std::nullopt;
        const int32_t h = qz::ParseTrailerDigits(file.substr(p + 3, 10));
        if (h != 1) return qz::TrailerLocation{p, h};
        if (p == 0) return std::nullopt;
    }
}

constexpr size_t kHeaderSpan = 0x200;  // the PE headers written over the setup file's start

// The setup file, reused from input to input. Below the lowest position searched it holds
// valid trailers, which a search that went too far would find.
std::string& SetupFile() {
    static std::string file = [] {
        std::string s;
        while (s.size() < kMinTrailerOffset) s += "ZYX0000000005";
        return s;
    }();
    static const std::string pristine = file.substr(0, kHeaderSpan);
    file.resize(kMinTrailerOffset);
    file.replace(0, kHeaderSpan, pristine);
    return file;
}

void Put(std::string& file, size_t at, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) file[at + i] = static_cast<char>(value >> (8 * i));
}

// The PE headers that the shape byte asks for, over the file's start. Bits 0-1: PE32, PE32+,
// a ROM image, or e_lfanew pointing at the payload (whose bytes are then the headers); bits
// 2-3: 16, 5, 4 or 0 directories; bit 5: no "MZ". `table` and `size` fill the directory.
void PutHeaders(std::string& file, unsigned shape, uint32_t table, uint32_t size) {
    if (!(shape & 0x20)) file.replace(0, 2, "MZ");
    if ((shape & 3) == 3) {
        Put(file, 0x3C, kMinTrailerOffset, 4);
        return;
    }
    constexpr uint64_t kMagics[] = {0x10B, 0x20B, 0x107};
    constexpr uint64_t kDirectories[] = {16, 5, 4, 0};
    const size_t count = 0x98 + ((shape & 3) == 1 ? 108 : 92);
    Put(file, 0x3C, 0x80, 4);
    file.replace(0x80, 4, std::string("PE\0\0", 4));
    Put(file, 0x98, kMagics[shape & 3], 2);
    Put(file, count, kDirectories[(shape >> 2) & 3], 4);
    Put(file, count + 4 + 32, table, 4);
    Put(file, count + 4 + 36, size, 4);
}

}  // namespace

// Input: three bytes for the length of the tail after the payload, one for the tail's byte,
// one for the shape of the PE headers (PutHeaders), four for the certificate table's offset,
// four for its size, then the payload. The setup file is its fixed start (SetupFile) with the
// headers, the payload, the tail. The offset counts from 16 bytes below the lowest trailer
// position, modulo the bytes from there to 32 past the end, unless bit 4 of the shape says to
// take it literally.
void FuzzTrailer(std::string_view input) {
    QZ_FUZZ_CHECK(qz::ParseTrailerDigits(input) == ExpectedDigits(input));
    constexpr size_t kPrefix = 13;
    if (input.size() < kPrefix) return;

    const auto byte = [&](size_t i) { return static_cast<unsigned char>(input[i]); };
    const auto word = [&](size_t i) { return static_cast<uint32_t>(*Field(input, i, 4)); };
    // Up to 64 KiB of tail; with the third byte odd, 224 KiB more, which puts the payload near
    // the edge between the search's first two blocks of 256 KiB.
    const size_t tailLength = (byte(0) | byte(1) << 8) + (byte(2) & 1 ? 224 * 1024 : 0);
    std::string& file = SetupFile();
    file.append(input.substr(kPrefix));
    file.append(tailLength, input[3]);
    const unsigned shape = byte(4);
    const uint64_t span = file.size() - kMinTrailerOffset + 48;
    const uint32_t table = shape & 0x10 ? word(5) : static_cast<uint32_t>(kMinTrailerOffset - 16 + word(5) % span);
    PutHeaders(file, shape, table, word(9));

    const qz::MemorySource source(file);
    const std::optional<qz::TrailerLocation> found = qz::FindPayloadTrailer(source);
    const std::optional<qz::TrailerLocation> expected = ExpectedTrailer(file);
    QZ_FUZZ_CHECK(found.has_value() == expected.has_value());
    if (found) {
        QZ_FUZZ_CHECK(found->offset == expected->offset);
        QZ_FUZZ_CHECK(found->headerSize == expected->headerSize);
    }
}

}  // namespace qzfuzz
