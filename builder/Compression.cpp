/*
 * Names the deflate encoders, tells which are built in and which levels they take, and compresses
 * a whole buffer in one call with libdeflate or zopfli. The two libraries are optional at build
 * time, so EncoderAvailable and DeflateWhole switch on the same macros and have to change
 * together. DeflateWhole gives nullopt for zlib even though that counts as available, so a caller
 * needs another path for it.
 */
#include "builder/Compression.h"

#include <cstdlib>
#include <memory>

#ifdef QZ_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif
#ifdef QZ_HAVE_ZOPFLI
#include <zopfli/zopfli.h>
#endif

namespace qz::build {

std::optional<Encoder> EncoderNamed(std::wstring_view name) {
    // Compares with EncoderName's own spellings, so the two directions cannot drift apart; the
    // match is exact, and "Zlib" finds nothing.
    for (Encoder e : {Encoder::Zlib, Encoder::Libdeflate, Encoder::Zopfli})
        if (name == EncoderName(e)) return e;
    return std::nullopt;
}

std::wstring EncoderName(Encoder encoder) {
    switch (encoder) {
    case Encoder::Libdeflate: return L"libdeflate";
    case Encoder::Zopfli: return L"zopfli";
    case Encoder::Zlib: break;
    }
    return L"zlib";
}

bool EncoderAvailable(Encoder encoder) {
    switch (encoder) {
    case Encoder::Libdeflate:
#ifdef QZ_HAVE_LIBDEFLATE
        return true;
#else
        return false;
#endif
    case Encoder::Zopfli:
#ifdef QZ_HAVE_ZOPFLI
        return true;
#else
        return false;
#endif
    case Encoder::Zlib: break;
    }
    return true;
}

LevelRange LevelsOf(Encoder encoder) {
    switch (encoder) {
    case Encoder::Libdeflate: return {0, 12, 12};
    case Encoder::Zopfli: return {1, 1000, 15};  // zopfli's own default
    case Encoder::Zlib: break;
    }
    return {0, 9, 9};
}

namespace {

#ifdef QZ_HAVE_LIBDEFLATE
std::optional<std::string> Libdeflate(std::string_view data, int level) {
    struct Free {
        void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
    };
    std::unique_ptr<libdeflate_compressor, Free> compressor(libdeflate_alloc_compressor(level));
    if (!compressor) return std::nullopt;
    // Room for the worst case, since the size is known only after compressing; the string is then
    // cut to what was written.
    std::string out(libdeflate_deflate_compress_bound(compressor.get(), data.size()), '\0');
    const size_t size =
        libdeflate_deflate_compress(compressor.get(), data.data(), data.size(), out.data(), out.size());
    if (size == 0) return std::nullopt;  // cannot happen with the bound's room
    out.resize(size);
    return out;
}
#endif

#ifdef QZ_HAVE_ZOPFLI
std::optional<std::string> Zopfli(std::string_view data, int iterations) {
    ZopfliOptions options;
    ZopfliInitOptions(&options);
    // For zopfli the level is the number of iterations, hence a range up to 1000.
    options.numiterations = iterations;
    // Zopfli appends to the buffer it is given, so it has to start with null and size 0.
    unsigned char* out = nullptr;
    size_t size = 0;
    ZopfliCompress(&options, ZOPFLI_FORMAT_DEFLATE, reinterpret_cast<const unsigned char*>(data.data()),
                   data.size(), &out, &size);
    // Zopfli allocates with malloc, so free releases the buffer, also when copying it into the
    // string throws.
    std::unique_ptr<unsigned char, decltype(&std::free)> owned(out, &std::free);
    if (!out) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(out), size);
}
#endif

}  // namespace

std::optional<std::string> DeflateWhole(std::string_view data, Compression compression) {
    switch (compression.encoder) {
    case Encoder::Libdeflate:
#ifdef QZ_HAVE_LIBDEFLATE
        return Libdeflate(data, compression.level);
#else
        break;
#endif
    case Encoder::Zopfli:
#ifdef QZ_HAVE_ZOPFLI
        return Zopfli(data, compression.level);
#else
        break;
#endif
    case Encoder::Zlib: break;
    }
    (void)data;  // without either library
    return std::nullopt;
}

}  // namespace qz::build
