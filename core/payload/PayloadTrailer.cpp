#include "core/payload/PayloadTrailer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/payload/SecurityDirectory.h"

namespace qz {
namespace {

constexpr size_t kSearchBlock = 256 * 1024;

// The end of the bytes that can hold the trailer; nullopt when the file cannot be read. A
// table that would start beyond the file is not there: the file is not signed.
std::optional<uint64_t> TrailerSearchEnd(const ByteSource& file) {
    const std::optional<uint64_t> length = file.Size();
    const std::optional<SecurityDirectory> directory = ReadSecurityDirectory(file);
    if (!length || !directory) return std::nullopt;
    if (directory->tableOffset != 0 && directory->tableOffset <= *length) return directory->tableOffset;
    return *length;
}

}  // namespace

int32_t ParseTrailerDigits(std::string_view digits) {
    size_t i = 0;
    bool negative = false;
    if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) negative = digits[i++] == '-';
    if (i == digits.size()) return 1;
    int64_t v = 0;
    for (; i < digits.size(); ++i) {
        if (digits[i] < '0' || digits[i] > '9') return 1;
        v = v * 10 + (digits[i] - '0');
        if (v > int64_t{INT32_MAX} + 1) return 1;  // out of range already; longer texts would overflow
    }
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return 1;
    return static_cast<int32_t>(v);
}

std::optional<TrailerLocation> FindPayloadTrailer(const ByteSource& file) {
    const std::optional<uint64_t> end = TrailerSearchEnd(file);
    if (!end || *end < kMinTrailerOffset + kTrailerSize) return std::nullopt;

    std::vector<char> buf(kSearchBlock + kTrailerSize - 1);
    uint64_t top = *end - kTrailerSize;  // highest candidate position
    for (;;) {
        uint64_t start = top - kMinTrailerOffset >= kSearchBlock - 1 ? top - (kSearchBlock - 1)
                                                                     : kMinTrailerOffset;
        size_t span = static_cast<size_t>(top - start) + kTrailerSize;
        if (!file.ReadExactAt(start, buf.data(), span)) return std::nullopt;
        for (size_t idx = static_cast<size_t>(top - start) + 1; idx-- > 0;) {
            if (buf[idx] != 'Z' || buf[idx + 1] != 'Y' || buf[idx + 2] != 'X') continue;
            int32_t h = ParseTrailerDigits({&buf[idx + 3], 10});
            if (h != 1) return TrailerLocation{start + idx, h};
        }
        if (start == kMinTrailerOffset) return std::nullopt;
        top = start - 1;
    }
}

}  // namespace qz
