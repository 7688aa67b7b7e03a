// Writes ZIP archives the way the setup payload holds them: deflate entries with UTF-8 names,
// sizes and CRC in the local header (no data descriptor), no extra fields, no comments.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "builder/Compression.h"
#include "core/versions/Calendar.h"
#include "platform/FileIO.h"

namespace qz::build {

// A file's modification time (seconds since 1970, UTC) as a ZIP entry time: in the local time of
// the machine that runs the builder. The engine compares it with the installed file's time in
// the local time of the target machine, so builder and target are assumed to share a time zone,
// as every ZIP tool assumes.
DosDateTime FileEntryTime(int64_t modifiedSeconds);

// Called with the number of source bytes consumed since the last call.
using ByteProgress = std::function<void(uint64_t bytes)>;

class ZipWriter {
public:
    // The archive starts at the current position of `out`; its internal offsets count from
    // there, so an archive written in the middle of a larger file is complete on its own.
    // zlib streams each entry; the other encoders hold an entry's data in memory as a whole.
    // Writing stops, with TooLarge(), as soon as the archive would grow beyond `maxSize`.
    ZipWriter(OutFile& out, Compression compression = kDefaultCompression,
              uint64_t maxSize = UINT64_MAX);
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Streams the file at `path` into an entry dated with its modification time; the file is
    // never held in memory as a whole. Fails for a file that is no regular file or changes
    // while it is read (SourceReader).
    bool AddFile(std::string_view utf8Name, const std::wstring& path, const ByteProgress& progress = {});
    bool AddBytes(std::string_view utf8Name, std::string_view data, DosDateTime time);
    // Writes the central directory and the end record; the archive is complete afterwards.
    bool Finish();

    // Bytes from the archive's first byte to the current end.
    uint64_t Size() const { return written_; }
    // What went wrong, after a call returned false.
    const std::wstring& Error() const { return error_; }
    // The call failed because the archive would have grown beyond its maximum size.
    bool TooLarge() const { return tooLarge_; }

private:
    struct CentralRecord {
        std::string name;
        DosDateTime time;
        uint32_t crc = 0;
        uint64_t compressedSize = 0;
        uint64_t size = 0;
        uint64_t localHeaderOffset = 0;
    };
    // The next block of entry data: empty at the end, nullopt on a read error.
    using Source = std::function<std::optional<std::string_view>()>;

    bool AddEntry(std::string_view name, DosDateTime time, const Source& source);
    // Compresses the entry's data onto the output, adding up its size and CRC.
    bool Stream(std::string_view name, const Source& source, CentralRecord& record);
    bool Whole(std::string_view name, const Source& source, CentralRecord& record);
    bool Put(const void* data, size_t size);
    bool Fail(std::wstring message);

    OutFile& out_;
    Compression compression_;
    const uint64_t maxSize_;
    uint64_t base_ = 0;
    uint64_t written_ = 0;
    bool finished_ = false;
    bool failed_ = false;
    bool tooLarge_ = false;
    std::vector<CentralRecord> entries_;
    std::wstring error_;
};

}  // namespace qz::build
