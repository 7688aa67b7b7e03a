// How hard the builder compresses: which deflate encoder, at which level. Every encoder writes
// plain deflate streams, so the engine inflates them all alike with zlib.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace qz::build {

enum class Encoder {
    Zlib,        // streaming, levels 0-9; the default
    Libdeflate,  // whole files in memory, levels 0-12: smaller than zlib's 9 from level 10 on
    Zopfli,      // whole files in memory, the level is the number of iterations; slowest, smallest
};

struct Compression {
    Encoder encoder = Encoder::Zlib;
    int level = 9;
};

inline constexpr Compression kDefaultCompression{};

std::optional<Encoder> EncoderNamed(std::wstring_view name);
std::wstring EncoderName(Encoder encoder);
// Whether this qzbuild was built with the encoder's library.
bool EncoderAvailable(Encoder encoder);

struct LevelRange {
    int lowest, highest, standard;
};
LevelRange LevelsOf(Encoder encoder);

// Compresses `data` as one raw deflate stream (no zlib or gzip wrapper); the whole-buffer
// encoders only. Nullopt when the encoder is missing or runs out of memory.
std::optional<std::string> DeflateWhole(std::string_view data, Compression compression);

}  // namespace qz::build
