#include "core/zip/FileArchiveDecoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/zip/ZipFormat.h"

namespace qz {
namespace {

using namespace zip;

constexpr size_t kOutSize = 64 * 1024;

}  // namespace

struct FileArchiveDecoder::Inflater {
    z_stream stream{};
    bool ok = false;
    Inflater() { ok = inflateInit2(&stream, -MAX_WBITS) == Z_OK; }
    ~Inflater() {
        if (ok) inflateEnd(&stream);
    }
};

FileArchiveDecoder::FileArchiveDecoder(Sink sink)
    : sink_(std::move(sink)), out_(std::make_unique_for_overwrite<char[]>(kOutSize)) {}

FileArchiveDecoder::~FileArchiveDecoder() = default;

bool FileArchiveDecoder::Begin(std::string_view tail, uint64_t archiveSize) {
    failed_ = true;
    if (tail.size() < kEndRecordSize || tail.size() > archiveSize) return false;
    const auto* t = reinterpret_cast<const unsigned char*>(tail.data());
    const unsigned char* end = nullptr;
    for (size_t i = tail.size() - kEndRecordSize + 1; i-- > 0;) {
        if (Get32(t + i) == kEndRecordSig && i + kEndRecordSize + Get16(t + i + 20) == tail.size()) {
            end = t + i;
            break;
        }
    }
    if (!end || Get16(end + 10) == 0) return false;
    const uint64_t tailStart = archiveSize - tail.size();
    const uint64_t cdOffset = Get32(end + 16), cdSize = Get32(end + 12);
    if (cdOffset < tailStart || cdSize < kCentralHeaderSize || cdOffset + cdSize > archiveSize)
        return false;
    const unsigned char* cd = t + (cdOffset - tailStart);
    if (Get32(cd) != kCentralHeaderSig) return false;
    const uint16_t flags = Get16(cd + 8);
    method_ = Get16(cd + 10);
    dosTime_ = Get16(cd + 12);
    dosDate_ = Get16(cd + 14);
    crc_ = Get32(cd + 16);
    compressedSize_ = Get32(cd + 20);
    size_ = Get32(cd + 24);
    localHeaderOffset_ = Get32(cd + 42);
    const uint16_t nameLength = Get16(cd + 28);
    // The whole record, name, extra field and comment, lies inside the directory before any
    // of it is read.
    if (kCentralHeaderSize + nameLength + Get16(cd + 30) + Get16(cd + 32) > cdSize) return false;
    const bool isFolder = nameLength > 0 && (cd[kCentralHeaderSize + nameLength - 1] == '/' ||
                                             cd[kCentralHeaderSize + nameLength - 1] == '\\');
    if (isFolder) return false;
    if ((flags & 0x0001) || (method_ != 0 && method_ != 8)) return false;
    if (method_ == 0 && compressedSize_ != size_) return false;
    if (localHeaderOffset_ + kLocalHeaderSize > archiveSize) return false;
    if (method_ == 8) {
        inflater_ = std::make_unique<Inflater>();
        if (!inflater_->ok) return false;
    }
    runningCrc_ = crc32(0L, Z_NULL, 0);
    failed_ = false;
    return true;
}

bool FileArchiveDecoder::Feed(const char* data, size_t size) {
    if (failed_) return false;
    while (size > 0) {
        if (position_ < localHeaderOffset_) {
            // Bytes before entry 0's local header.
            size_t skip = static_cast<size_t>(std::min<uint64_t>(size, localHeaderOffset_ - position_));
            position_ += skip, data += skip, size -= skip;
            continue;
        }
        if (localHeaderUsed_ < kLocalHeaderSize) {
            size_t take = std::min(size, kLocalHeaderSize - localHeaderUsed_);
            std::memcpy(localHeader_ + localHeaderUsed_, data, take);
            localHeaderUsed_ += take, position_ += take, data += take, size -= take;
            if (localHeaderUsed_ == kLocalHeaderSize) {
                if (Get32(localHeader_) != kLocalHeaderSig) return failed_ = true, false;
                dataStart_ = localHeaderOffset_ + kLocalHeaderSize + Get16(localHeader_ + 26) +
                             Get16(localHeader_ + 28);
                dataStartKnown_ = true;
            }
            continue;
        }
        if (position_ < dataStart_) {
            size_t skip = static_cast<size_t>(std::min<uint64_t>(size, dataStart_ - position_));
            position_ += skip, data += skip, size -= skip;
            continue;
        }
        const uint64_t dataLeft = compressedSize_ - consumed_;
        if (dataLeft == 0) {
            // The rest of the archive: central directory and end record, read from the tail.
            position_ += size;
            break;
        }
        size_t take = static_cast<size_t>(std::min<uint64_t>(size, dataLeft));
        if (!FeedEntryData(data, take)) return failed_ = true, false;
        consumed_ += take, position_ += take, data += take, size -= take;
    }
    return true;
}

bool FileArchiveDecoder::FeedEntryData(const char* data, size_t size) {
    if (method_ == 0) return Emit(data, size);
    if (streamEnded_) return true;  // bytes after the end of the deflate stream are ignored
    z_stream& zs = inflater_->stream;
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    zs.avail_in = static_cast<uInt>(size);
    do {
        if (outUsed_ == kOutSize && !Flush()) return false;
        zs.next_out = reinterpret_cast<Bytef*>(out_.get() + outUsed_);
        zs.avail_out = static_cast<uInt>(kOutSize - outUsed_);
        const uInt room = zs.avail_out;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        if (rc == Z_STREAM_END) streamEnded_ = true;
        else if (rc != Z_OK && rc != Z_BUF_ERROR) return false;
        const size_t made = room - zs.avail_out;
        runningCrc_ = crc32(runningCrc_, reinterpret_cast<const Bytef*>(out_.get() + outUsed_),
                            static_cast<uInt>(made));
        produced_ += made;
        outUsed_ += made;
        if (produced_ > size_) return false;
        if (rc == Z_BUF_ERROR) break;  // nothing more without further input
        // A full output buffer may hide more decoded bytes: go round again after flushing.
    } while (!streamEnded_ && (zs.avail_in > 0 || zs.avail_out == 0));
    return true;
}

bool FileArchiveDecoder::Emit(const char* data, size_t size) {
    runningCrc_ = crc32(runningCrc_, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(size));
    produced_ += size;
    if (produced_ > size_) return false;
    while (size > 0) {
        if (outUsed_ == kOutSize && !Flush()) return false;
        size_t take = std::min(size, kOutSize - outUsed_);
        std::memcpy(out_.get() + outUsed_, data, take);
        outUsed_ += take, data += take, size -= take;
    }
    return true;
}

bool FileArchiveDecoder::Flush() {
    if (outUsed_ == 0) return true;
    if (!sink_(out_.get(), outUsed_)) {
        sinkFailed_ = true;
        return false;
    }
    outUsed_ = 0;
    return true;
}

bool FileArchiveDecoder::Finish() {
    if (failed_ || !dataStartKnown_ || consumed_ != compressedSize_) return false;
    // All input has gone in and inflate has put out what it could: a deflate stream that has
    // not ended is cut short.
    if (method_ == 8 && !streamEnded_) return false;
    if (!Flush()) return false;
    return produced_ == size_ && runningCrc_ == crc_;
}

}  // namespace qz
