// Decodes the one entry of a file archive (a ZIP archive, entry 0 stored or deflated) while the
// archive's bytes go by in order, so that each archive is read once, straight from the setup
// file, with buffers of a fixed size whatever the file's size. No Win32 calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/zip/EntryDecoder.h"

namespace qz {

class FileArchiveDecoder {
public:
    // Receives the decoded bytes; returning false stops the decoding (a failed write).
    using Sink = std::function<bool(const char* data, size_t size)>;

    explicit FileArchiveDecoder(Sink sink);
    FileArchiveDecoder(const FileArchiveDecoder&) = delete;
    FileArchiveDecoder& operator=(const FileArchiveDecoder&) = delete;

    // How many of the archive's last bytes Begin wants to see; the caller may give more.
    static constexpr size_t kTailSize = 4096;

    // `tail`: the archive's last bytes, holding its end record and central directory;
    // `archiveSize`: the archive's whole length. False when they describe no entry to decode.
    [[nodiscard]] bool Begin(std::string_view tail, uint64_t archiveSize);
    // The archive's next bytes, in order from its first byte. False once the entry turned out
    // damaged or the sink refused.
    [[nodiscard]] bool Feed(const char* data, size_t size);
    // After the archive's last byte: true when the entry was whole, of its size and CRC.
    [[nodiscard]] bool Finish();

    // The sink refused: the failure was the writing, not the archive.
    bool SinkFailed() const { return entry_.SinkFailed(); }
    // The entry's stored DOS date and time (after Begin).
    uint16_t DosDate() const { return dosDate_; }
    uint16_t DosTime() const { return dosTime_; }

private:
    zip::EntryDecoder entry_;
    bool failed_ = true;  // until Begin succeeds

    uint64_t archiveSize_ = 0;
    // From the central directory.
    uint64_t localHeaderOffset_ = 0;
    uint16_t dosDate_ = 0, dosTime_ = 0;

    // Progress through the archive's bytes.
    uint64_t position_ = 0;
    char localHeader_[zip::kLocalHeaderSize] = {};
    size_t localHeaderUsed_ = 0;
    uint64_t dataStart_ = 0;  // known once the local header has gone by
    bool dataStartKnown_ = false;
};

}  // namespace qz
