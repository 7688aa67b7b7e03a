// The file-archive decoder: Begin over the archive's tail as the engine reads it, Feed in
// pieces of varying sizes, Finish. Whatever the pieces, it agrees with the ZIP reader about
// entry 0.
#include <algorithm>
#include <string>

#include "core/io/ByteSource.h"
#include "core/zip/FileArchiveDecoder.h"
#include "core/zip/ZipReader.h"
#include "harness/Harness.h"

namespace qzfuzz {

void FuzzFileArchive(std::string_view input) {
    // The tail in a buffer of its own, as the engine has it: a read past it is caught.
    const size_t tailSize = std::min(input.size(), qz::FileArchiveDecoder::kTailSize);
    const std::string tail(input.substr(input.size() - tailSize));

    std::string decoded;
    qz::FileArchiveDecoder decoder([&](const char* p, size_t n) {
        decoded.append(p, n);
        return true;
    });
    if (!decoder.Begin(tail, input.size())) return;

    Choices choices(input);
    bool fed = true;
    for (size_t at = 0; at < input.size() && fed;) {
        // Mostly small pieces, some large ones: both sides of every buffer's edge.
        const size_t piece = choices.Next() % 4 == 0 ? choices.Between(1, 70000) : choices.Between(1, 64);
        const size_t n = std::min(piece, input.size() - at);
        fed = decoder.Feed(input.data() + at, n);
        at += n;
    }
    const bool whole = fed && decoder.Finish();
    QZ_FUZZ_CHECK(!decoder.SinkFailed());

    const qz::MemorySource source(input);
    qz::ZipReader reader;
    if (!reader.Open(source)) return;
    // Begin read the same end record and the same first central header as the reader.
    QZ_FUZZ_CHECK(!reader.Entries().empty());
    QZ_FUZZ_CHECK(reader.Entries()[0].dosDate == decoder.DosDate());
    QZ_FUZZ_CHECK(reader.Entries()[0].dosTime == decoder.DosTime());
    const std::optional<std::string> read = reader.ReadEntryToMemory(0);
    QZ_FUZZ_CHECK(whole == read.has_value());
    if (whole) QZ_FUZZ_CHECK(decoded == *read);
}

}  // namespace qzfuzz
