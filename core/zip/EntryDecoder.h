// Decodes one ZIP entry's data, stored or deflated, given in pieces in order. The decoded bytes
// go to a sink in pieces of up to 64 KiB and never beyond the entry's size; the entry counts as
// whole only when its data inflate to exactly its size with its CRC-32. Shared by the archive
// reader and the file-archive decoder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/zip/ZipFormat.h"

namespace qz::zip {

class EntryDecoder {
public:
    // Receives the decoded bytes; returning false stops the decoding (a failed write).
    using Sink = std::function<bool(const char* data, size_t size)>;

    explicit EntryDecoder(Sink sink);
    ~EntryDecoder();
    EntryDecoder(const EntryDecoder&) = delete;
    EntryDecoder& operator=(const EntryDecoder&) = delete;

    // False for an entry that cannot be decoded: encrypted, of a method other than stored or
    // deflate, stored with two different sizes.
    [[nodiscard]] bool Begin(const EntryCoding& coding);
    // The entry's next data bytes; false once the data turned out damaged, the sink refused, or
    // more bytes came than the entry holds. Bytes after the end of a deflate stream are ignored.
    [[nodiscard]] bool Feed(const char* data, size_t size);
    // After the last data byte: true when all of the data came, a deflate stream ended within
    // them, and the entry had its size and CRC-32. Hands the last decoded bytes to the sink.
    [[nodiscard]] bool Finish();

    // Data bytes still to come.
    uint64_t DataLeft() const { return coding_.compressedSize - consumed_; }
    // The sink refused: the failure was the writing, not the archive.
    bool SinkFailed() const { return sinkFailed_; }

private:
    [[nodiscard]] bool Inflate(const char* data, size_t size);
    [[nodiscard]] bool Emit(const char* data, size_t size);
    [[nodiscard]] bool Flush();

    struct Inflater;
    Sink sink_;
    std::unique_ptr<Inflater> inflater_;
    std::unique_ptr<char[]> out_;
    size_t outUsed_ = 0;
    EntryCoding coding_;
    bool begun_ = false;
    bool failed_ = false;
    bool sinkFailed_ = false;
    bool streamEnded_ = false;
    uint64_t consumed_ = 0;
    uint64_t produced_ = 0;
    uint32_t crc_ = 0;
};

}  // namespace qz::zip
