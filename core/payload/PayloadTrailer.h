// The payload appended to the engine ends with a trailer: "ZYX" and the header archive's size
// in ten digits. Finding it, without any system call of its own. In a signed setup the
// signatures follow the trailer, in the certificate table, which the signature does not cover:
// the search never looks there.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/io/ByteSource.h"

namespace qz {

inline constexpr uint64_t kMinTrailerOffset = 400000;  // the trailer never starts before this
inline constexpr size_t kTrailerSize = 13;             // "ZYX" and ten digits

// The ten digits of a trailer as a signed 32-bit decimal number; anything else gives 1,
// the value that means "no trailer here".
[[nodiscard]] int32_t ParseTrailerDigits(std::string_view digits);

struct TrailerLocation {
    uint64_t offset;     // of "ZYX"
    int32_t headerSize;  // H
};

// Searches backwards for the trailer, in large blocks. The highest candidate is the one whose
// 13 bytes end at the end of the file, or, when the PE headers' security directory names a
// certificate table that starts inside the file (whatever size it claims), at the table's
// start: nothing from there on is ever read. Positions below kMinTrailerOffset are never
// examined. nullopt when there is none or the file cannot be read.
[[nodiscard]] std::optional<TrailerLocation> FindPayloadTrailer(const ByteSource& file);

}  // namespace qz
