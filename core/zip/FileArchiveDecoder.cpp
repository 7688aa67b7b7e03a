/*
 * Decodes entry 0 of an archive whose bytes pass once, front to back. Begin must come first: it
 * reads the central directory from the archive's tail, because the sizes and the CRC have to be
 * known before the data arrive. Feed then follows position_ through the archive and gives entry_
 * just the entry's data, and Finish asks entry_ for the verdict.
 */
#include "core/zip/FileArchiveDecoder.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace qz {

using namespace zip;

FileArchiveDecoder::FileArchiveDecoder(Sink sink) : entry_(std::move(sink)) {}

bool FileArchiveDecoder::Begin(std::string_view tail, uint64_t archiveSize) {
    // Stays set on each early return below, so that Feed and Finish refuse after a failed Begin.
    failed_ = true;
    if (tail.size() > archiveSize) return false;
    const std::optional<EndRecord> end = FindEndRecord(tail);
    if (!end || end->entryCount == 0) return false;
    // Entry 0's central header must lie in the tail, and the directory inside the archive.
    const uint64_t tailStart = archiveSize - tail.size();
    const uint64_t cdOffset = end->directoryOffset, cdSize = end->directorySize;
    // With 10000 bytes and a tail of 4096, tailStart is 5904; a directory at 9900 then starts at
    // 3996 in the tail. The 64-bit sum cannot wrap.
    if (cdOffset < tailStart || cdOffset + cdSize > archiveSize) return false;
    const std::optional<CentralHeader> header =
        ParseCentralHeader(tail.substr(static_cast<size_t>(cdOffset - tailStart), static_cast<size_t>(cdSize)));
    if (!header || header->NamesFolder()) return false;
    if (uint64_t{header->localHeaderOffset} + kLocalHeaderSize > archiveSize) return false;
    if (!entry_.Begin(header->coding)) return false;
    archiveSize_ = archiveSize;
    localHeaderOffset_ = header->localHeaderOffset;
    dosDate_ = header->dosDate;
    dosTime_ = header->dosTime;
    failed_ = false;
    return true;
}

bool FileArchiveDecoder::Feed(const char* data, size_t size) {
    if (failed_) return false;
    // One piece may span several stages: with the local header at 0 and the data at 38, a first
    // piece of 100 bytes gives 30 to the header, 8 to the skip and up to 62 to entry_.
    while (size > 0) {
        if (position_ < localHeaderOffset_) {
            // Bytes before entry 0's local header.
            size_t skip = static_cast<size_t>(std::min<uint64_t>(size, localHeaderOffset_ - position_));
            position_ += skip, data += skip, size -= skip;
            continue;
        }
        // The header may arrive split over several calls, so it is gathered here until whole.
        if (localHeaderUsed_ < kLocalHeaderSize) {
            size_t take = std::min(size, kLocalHeaderSize - localHeaderUsed_);
            std::memcpy(localHeader_ + localHeaderUsed_, data, take);
            localHeaderUsed_ += take, position_ += take, data += take, size -= take;
            if (localHeaderUsed_ == kLocalHeaderSize) {
                const std::optional<uint32_t> dataOffset =
                    LocalHeaderDataOffset({localHeader_, kLocalHeaderSize});
                if (!dataOffset) return failed_ = true, false;
                dataStart_ = localHeaderOffset_ + *dataOffset;
                // The name and extra field, and then the data, must end inside the archive
                // (an empty entry has no data to run short otherwise).
                if (dataStart_ > archiveSize_ || entry_.DataLeft() > archiveSize_ - dataStart_)
                    return failed_ = true, false;
                dataStartKnown_ = true;
            }
            continue;
        }
        if (position_ < dataStart_) {
            size_t skip = static_cast<size_t>(std::min<uint64_t>(size, dataStart_ - position_));
            position_ += skip, data += skip, size -= skip;
            continue;
        }
        const uint64_t dataLeft = entry_.DataLeft();
        if (dataLeft == 0) {
            // The rest of the archive: central directory and end record, read from the tail.
            position_ += size;
            break;
        }
        size_t take = static_cast<size_t>(std::min<uint64_t>(size, dataLeft));
        if (!entry_.Feed(data, take)) return failed_ = true, false;
        position_ += take, data += take, size -= take;
    }
    return true;
}

bool FileArchiveDecoder::Finish() {
    // An empty entry has no data left from the start, so without dataStartKnown_ an archive that
    // stopped before its local header could pass.
    if (failed_ || !dataStartKnown_) return false;
    return entry_.Finish();
}

}  // namespace qz
