// The file archives of a setup, written back to back. Natively several are compressed at
// once; the bytes are the same as when they are written one by one.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "builder/PayloadWriter.h"

namespace qz::build {

struct FileArchiveBatchResult {
    ArchiveSizes sizes;                 // one per source; nullopt for an empty source
    std::optional<size_t> failedIndex;  // the first source that could not be packed
    std::wstring error;
};

// Writes one file archive per source at the current position of `out`; an empty source
// path has no archive. Archives compressed ahead of their turn wait in scratch files named
// `scratchStem` + a number. `progress` is called on the calling thread only. The archives take
// `room` bytes at most together: the first one that would end beyond fails, with
// SetupTooLargeText(), as soon as that is known.
FileArchiveBatchResult WriteFileArchives(OutFile& out, const std::vector<std::wstring>& sources,
                                         Compression compression, const std::wstring& scratchStem,
                                         const ByteProgress& progress = {}, uint64_t room = UINT64_MAX);

}  // namespace qz::build
