/*
 * Writes each entry as a local header with zeros for CRC and sizes, then the compressed data, and
 * then seeks back to fill in the real values. A record of each completed entry is kept in memory,
 * and Finish turns these records into the central directory. Offsets inside the archive come from
 * written_, while base_ is added only to seek in the output file. The first failure is final:
 * later calls to add or finish return false.
 */
#include "builder/ZipWriter.h"

#include <zlib.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "builder/SourceReader.h"
#include "core/text/TextCodec.h"
#include "platform/Clock.h"

namespace qz::build {

// A time that cannot be converted to local time becomes a default CivilTime instead of failing the
// entry.
DosDateTime FileEntryTime(int64_t modifiedSeconds) {
    return PackDosDateTime(LocalTimeOf(modifiedSeconds).value_or(CivilTime{}));
}
namespace {

constexpr uint32_t kLocalHeaderSig = 0x04034b50;
constexpr uint32_t kCentralHeaderSig = 0x02014b50;
constexpr uint32_t kEndOfCentralDirSig = 0x06054b50;
constexpr uint16_t kVersionNeeded = 20;     // deflate
constexpr uint16_t kVersionMadeBy = 0x0014; // 2.0, MS-DOS attributes
constexpr uint16_t kFlagUtf8Names = 0x0800;
constexpr uint16_t kMethodDeflate = 8;
// The signature takes 4 bytes and the five 16-bit fields after it (version, flags, method, time,
// date) take 10, so the CRC starts at 14.
constexpr size_t kCrcOffsetInLocalHeader = 14;
constexpr uint64_t kMax32 = 0xFFFFFFFFu;
constexpr size_t kReadBlock = 1 << 20;
constexpr size_t kWriteBlock = 256 * 1024;

class Bytes {
public:
    // Low byte first, as ZIP requires, whatever the byte order of the machine.
    Bytes& U16(uint16_t v) {
        data_.push_back(static_cast<char>(v & 0xFF));
        data_.push_back(static_cast<char>(v >> 8));
        return *this;
    }
    // Drops the upper 32 bits without notice, so sizes and offsets must be checked against kMax32
    // before they get here.
    Bytes& U32(uint64_t v) {
        U16(static_cast<uint16_t>(v & 0xFFFF));
        return U16(static_cast<uint16_t>((v >> 16) & 0xFFFF));
    }
    Bytes& Text(std::string_view s) {
        data_.append(s);
        return *this;
    }
    const std::string& str() const { return data_; }

private:
    std::string data_;
};

// Owns the zlib stream, so that each early return in Stream releases it. It must not be copied,
// because zlib's internal state points back at its z_stream.
class Deflater {
public:
    explicit Deflater(int level) {
        // Raw deflate (negative window bits): the ZIP entry carries no zlib wrapper.
        ok_ = deflateInit2(&stream_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater() {
        if (ok_) deflateEnd(&stream_);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    bool ok() const { return ok_; }
    z_stream& stream() { return stream_; }

private:
    z_stream stream_{};
    bool ok_ = false;
};

std::wstring NameForMessage(std::string_view utf8Name) { return DecodeUtf8(utf8Name); }

}  // namespace

ZipWriter::ZipWriter(OutFile& out, Compression compression, uint64_t maxSize)
    : out_(out), compression_(compression), maxSize_(maxSize) {
    const LevelRange levels = LevelsOf(compression_.encoder);
    // A level outside the encoder's range is moved to the nearest limit without an error.
    compression_.level = std::clamp(compression_.level, levels.lowest, levels.highest);
    auto pos = out_.Position();
    if (pos) base_ = *pos;
    else Fail(L"cannot find the position in the output file");
}

bool ZipWriter::Fail(std::wstring message) {
    if (!failed_) error_ = std::move(message);
    failed_ = true;
    return false;
}

bool ZipWriter::Put(const void* data, size_t size) {
    // Compares with the room left, since written_ + size could overflow when maxSize_ is
    // UINT64_MAX. written_ never exceeds maxSize_, so the subtraction cannot wrap.
    if (size > maxSize_ - written_) {
        tooLarge_ = true;
        return Fail(L"the archive grows beyond " + std::to_wstring(maxSize_) + L" bytes");
    }
    if (!out_.Write(data, size)) return Fail(L"cannot write the output file");
    written_ += size;
    return true;
}

bool ZipWriter::AddFile(std::string_view utf8Name, const std::wstring& path, const ByteProgress& progress) {
    if (failed_) return false;
    SourceReader reader;
    if (!reader.Open(path)) return Fail(reader.Error());
    bool readFailed = false;
    Source source = [&]() -> std::optional<std::string_view> {
        auto block = reader.Next();
        if (!block) {
            readFailed = true;
            return std::nullopt;
        }
        if (progress && !block->empty()) progress(block->size());
        return block;
    };
    bool ok = AddEntry(utf8Name, FileEntryTime(reader.ModifiedSeconds()), source);
    // AddEntry only knows that the data could not be read; the reader's own reason replaces that
    // message, which Fail would not allow.
    if (readFailed) error_ = reader.Error();
    return ok;
}

bool ZipWriter::AddBytes(std::string_view utf8Name, std::string_view data, DosDateTime time) {
    // Each call cuts a block off the front of data: 2.5 MiB come as 1, 1 and 0.5 MiB, then as the
    // empty block that marks the end.
    Source source = [&]() -> std::optional<std::string_view> {
        std::string_view chunk = data.substr(0, std::min(data.size(), kReadBlock));
        data.remove_prefix(chunk.size());
        return chunk;
    };
    return AddEntry(utf8Name, time, source);
}

bool ZipWriter::AddEntry(std::string_view name, DosDateTime time, const Source& source) {
    if (failed_) return false;
    if (finished_) return Fail(L"the archive is finished already");
    // The end record counts entries in 16 bits, so 65535 is the most.
    if (entries_.size() >= 0xFFFF) return Fail(L"too many entries for one archive");
    if (name.empty() || name.size() > 0xFFFF) return Fail(L"invalid entry name");

    // written_ is taken before the header is put out, which makes it the entry's offset from the
    // start of the archive.
    CentralRecord record{std::string(name), time, 0, 0, 0, written_};
    Bytes local;
    local.U32(kLocalHeaderSig).U16(kVersionNeeded).U16(kFlagUtf8Names).U16(kMethodDeflate)
        .U16(time.time).U16(time.date)
        .U32(0).U32(0).U32(0)  // CRC and sizes, patched once the data are written
        .U16(static_cast<uint16_t>(name.size())).U16(0).Text(name);
    if (!Put(local.str().data(), local.str().size())) return false;
    const uint64_t dataStart = written_;

    const bool ok = compression_.encoder == Encoder::Zlib ? Stream(name, source, record)
                                                          : Whole(name, source, record);
    if (!ok) return false;
    record.compressedSize = written_ - dataStart;
    if (record.compressedSize > kMax32 || record.localHeaderOffset > kMax32)
        return Fail(L"archive larger than 4 GiB");

    Bytes patch;
    patch.U32(record.crc).U32(record.compressedSize).U32(record.size);
    // With the archive at 1000 and the entry at 200, the patch goes to 1214. It bypasses Put
    // because it overwrites bytes already counted in written_. The last seek returns to the end;
    // without it the next entry would overwrite this one's data.
    if (!out_.Seek(base_ + record.localHeaderOffset + kCrcOffsetInLocalHeader) ||
        !out_.Write(patch.str().data(), patch.str().size()) || !out_.Seek(base_ + written_))
        return Fail(L"cannot write the output file");
    entries_.push_back(std::move(record));
    return true;
}

bool ZipWriter::Stream(std::string_view name, const Source& source, CentralRecord& record) {
    Deflater deflater(compression_.level);
    if (!deflater.ok()) return Fail(L"cannot start the compressor");
    z_stream& z = deflater.stream();
    std::vector<unsigned char> outBuf(kWriteBlock);
    uLong crc = crc32(0L, Z_NULL, 0);
    bool atEnd = false;
    while (!atEnd) {
        auto chunk = source();
        if (!chunk) return Fail(L"cannot read the data of " + NameForMessage(name));
        // The empty block still goes through deflate, with Z_FINISH, so an entry without data also
        // gets a complete deflate stream.
        atEnd = chunk->empty();
        record.size += chunk->size();
        if (record.size > kMax32)
            return Fail(L"entry " + NameForMessage(name) + L" is 4 GiB or larger");
        crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk->data()), static_cast<uInt>(chunk->size()));
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk->data()));
        z.avail_in = static_cast<uInt>(chunk->size());
        const int flush = atEnd ? Z_FINISH : Z_NO_FLUSH;
        int rc;
        do {
            z.next_out = outBuf.data();
            z.avail_out = static_cast<uInt>(outBuf.size());
            rc = deflate(&z, flush);
            // Z_BUF_ERROR is let through: it only says that no progress was possible, as when the
            // previous round filled the buffer exactly and nothing was left.
            if (rc == Z_STREAM_ERROR) return Fail(L"compression failed");
            size_t produced = outBuf.size() - z.avail_out;
            // A full buffer may mean that more output is waiting, so deflate runs again with the
            // same input; at the end it runs until Z_STREAM_END.
            if (produced && !Put(outBuf.data(), produced)) return false;
        } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    }
    record.crc = static_cast<uint32_t>(crc);
    return true;
}

bool ZipWriter::Whole(std::string_view name, const Source& source, CentralRecord& record) {
    std::string data;
    for (;;) {
        auto chunk = source();
        if (!chunk) return Fail(L"cannot read the data of " + NameForMessage(name));
        if (chunk->empty()) break;
        if (data.size() + chunk->size() > kMax32)
            return Fail(L"entry " + NameForMessage(name) + L" is 4 GiB or larger");
        data.append(*chunk);
    }
    record.size = data.size();
    // crc32_z takes a size_t length, whereas crc32 takes a uInt.
    record.crc = static_cast<uint32_t>(
        crc32_z(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), data.size()));
    auto deflated = DeflateWhole(data, compression_);
    if (!deflated)
        return Fail(EncoderAvailable(compression_.encoder)
                        ? L"cannot compress " + NameForMessage(name) + L": out of memory"
                        : L"this qzbuild has no " + EncoderName(compression_.encoder));
    return Put(deflated->data(), deflated->size());
}

bool ZipWriter::Finish() {
    if (failed_) return false;
    // A repeated call succeeds without writing a second directory.
    if (finished_) return true;
    const uint64_t directoryStart = written_;
    Bytes directory;
    for (const auto& e : entries_) {
        directory.U32(kCentralHeaderSig).U16(kVersionMadeBy).U16(kVersionNeeded)
            .U16(kFlagUtf8Names).U16(kMethodDeflate).U16(e.time.time).U16(e.time.date)
            .U32(e.crc).U32(e.compressedSize).U32(e.size)
            .U16(static_cast<uint16_t>(e.name.size()))
            .U16(0)   // extra field
            .U16(0)   // comment
            .U16(0)   // disk
            .U16(0)   // internal attributes
            .U32(0)   // external attributes
            .U32(e.localHeaderOffset).Text(e.name);
    }
    // Measured before the end record joins the same buffer, as the size stored there covers the
    // central headers alone.
    const uint64_t directorySize = directory.str().size();
    if (directoryStart > kMax32 || directorySize > kMax32) return Fail(L"archive larger than 4 GiB");
    directory.U32(kEndOfCentralDirSig).U16(0).U16(0)
        .U16(static_cast<uint16_t>(entries_.size())).U16(static_cast<uint16_t>(entries_.size()))
        .U32(directorySize).U32(directoryStart).U16(0);
    if (!Put(directory.str().data(), directory.str().size())) return false;
    finished_ = true;
    return true;
}

}  // namespace qz::build
