// The payload trailer: its digits, and the backwards search over a setup file.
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

// The search as the format describes it: every "ZYX" from the end down to the lowest position.
std::optional<qz::TrailerLocation> ExpectedTrailer(std::string_view file) {
    if (file.size() < kMinTrailerOffset + kTrailerSize) return std::nullopt;
    for (size_t p = file.size() - kTrailerSize;; --p) {
        p = file.rfind("ZYX", p);
        if (p == std::string_view::npos || p < kMinTrailerOffset) return std::nullopt;
        const int32_t h = qz::ParseTrailerDigits(file.substr(p + 3, 10));
        if (h != 1) return qz::TrailerLocation{p, h};
        if (p == 0) return std::nullopt;
    }
}

// The setup file, reused from input to input. Below the lowest position searched it holds
// valid trailers, which a search that went too far would find.
std::string& SetupFile() {
    static std::string file = [] {
        std::string s;
        while (s.size() < kMinTrailerOffset) s += "ZYX0000000005";
        return s;
    }();
    file.resize(kMinTrailerOffset);
    return file;
}

}  // namespace

// Input: three bytes for the length of the tail after the payload, one for the tail's byte,
// then the payload. The setup file is its fixed start (SetupFile), the payload, the tail.
void FuzzTrailer(std::string_view input) {
    QZ_FUZZ_CHECK(qz::ParseTrailerDigits(input) == ExpectedDigits(input));
    if (input.size() < 4) return;

    const auto byte = [&](size_t i) { return static_cast<unsigned char>(input[i]); };
    // Up to 64 KiB of tail; with the third byte odd, 224 KiB more, which puts the payload near
    // the edge between the search's first two blocks of 256 KiB.
    const size_t tailLength = (byte(0) | byte(1) << 8) + (byte(2) & 1 ? 224 * 1024 : 0);
    std::string& file = SetupFile();
    file.append(input.substr(4));
    file.append(tailLength, input[3]);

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
