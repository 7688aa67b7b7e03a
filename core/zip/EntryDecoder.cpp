/*
 * Decodes an entry through one 64 KiB buffer. Begin picks the method, Feed sends each piece to
 * Emit (a copy) or Inflate (zlib), and both add to the CRC and the output count as bytes enter the
 * buffer. Flush empties it into the sink when it is full; Finish hands over the rest and gives the
 * verdict. A failed Feed sets failed_, which makes later calls of Feed and Finish fail too.
 */
#include "core/zip/EntryDecoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace qz::zip {
namespace {

constexpr size_t kOutSize = 64 * 1024;
// zlib counts in 32 bits: larger pieces go in parts.
constexpr size_t kMaxZlibPiece = size_t{1} << 30;

}  // namespace

// Owns the zlib state. It cannot be copied, because zlib's state points back to its own z_stream;
// ok keeps inflateEnd away from a stream that was not set up.
struct EntryDecoder::Inflater {
    z_stream stream{};
    bool ok = false;
    // Negative window bits select raw deflate, since ZIP data carry no zlib header or trailer.
    Inflater() { ok = inflateInit2(&stream, -MAX_WBITS) == Z_OK; }
    ~Inflater() {
        if (ok) inflateEnd(&stream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
};

EntryDecoder::EntryDecoder(Sink sink)
    : sink_(std::move(sink)), out_(std::make_unique_for_overwrite<char[]>(kOutSize)) {}

EntryDecoder::~EntryDecoder() = default;

// Does not reset the counters, the failure flags or streamEnded_, so each entry needs a decoder of
// its own.
bool EntryDecoder::Begin(const EntryCoding& coding) {
    begun_ = false;
    coding_ = coding;
    if (coding.flags & kFlagEncrypted) return false;
    if (coding.method == kMethodStored) {
        if (coding.compressedSize != coding.size) return false;
    } else if (coding.method == kMethodDeflate) {
        inflater_ = std::make_unique<Inflater>();
        if (!inflater_->ok) return false;
    } else {
        return false;
    }
    crc_ = crc32(0L, Z_NULL, 0);
    begun_ = true;
    return true;
}

bool EntryDecoder::Feed(const char* data, size_t size) {
    if (!begun_ || failed_) return false;
    // Checked before consumed_ grows, so that DataLeft cannot wrap below zero.
    if (size > DataLeft()) return failed_ = true, false;
    consumed_ += size;
    const bool ok = coding_.method == kMethodStored ? Emit(data, size) : Inflate(data, size);
    if (!ok) failed_ = true;
    return ok;
}

bool EntryDecoder::Inflate(const char* data, size_t size) {
    z_stream& zs = inflater_->stream;
    while (size > 0 && !streamEnded_) {
        const size_t piece = std::min(size, kMaxZlibPiece);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        zs.avail_in = static_cast<uInt>(piece);
        do {
            if (outUsed_ == kOutSize && !Flush()) return false;
            zs.next_out = reinterpret_cast<Bytef*>(out_.get() + outUsed_);
            zs.avail_out = static_cast<uInt>(kOutSize - outUsed_);
            const uInt room = zs.avail_out;
            const int rc = inflate(&zs, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) streamEnded_ = true;
            else if (rc != Z_OK && rc != Z_BUF_ERROR) return false;
            const size_t made = room - zs.avail_out;
            crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(out_.get() + outUsed_), static_cast<uInt>(made));
            produced_ += made;
            outUsed_ += made;
            // The surplus is in out_ by now, but the failure keeps it from being flushed to the
            // sink.
            if (produced_ > coding_.size) return false;
            // Not damage: this comes up when the last round filled the buffer exactly and nothing
            // was left to put out.
            if (rc == Z_BUF_ERROR) break;  // nothing more without further input
            // A full output buffer may hide more decoded bytes: go round again after flushing.
        } while (!streamEnded_ && (zs.avail_in > 0 || zs.avail_out == 0));
        data += piece, size -= piece;
    }
    return true;  // bytes after the end of the deflate stream are ignored
}

bool EntryDecoder::Emit(const char* data, size_t size) {
    while (size > 0) {
        if (outUsed_ == kOutSize && !Flush()) return false;
        const size_t take = std::min(size, kOutSize - outUsed_);
        produced_ += take;
        if (produced_ > coding_.size) return false;
        std::memcpy(out_.get() + outUsed_, data, take);
        crc_ = crc32(crc_, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(take));
        outUsed_ += take, data += take, size -= take;
    }
    return true;
}

bool EntryDecoder::Flush() {
    if (outUsed_ == 0) return true;
    if (!sink_(out_.get(), outUsed_)) {
        sinkFailed_ = true;
        return false;
    }
    outUsed_ = 0;
    return true;
}

bool EntryDecoder::Finish() {
    if (!begun_ || failed_ || DataLeft() != 0) return false;
    // All data have gone in and inflate has put out what it could: a deflate stream that has
    // not ended is cut short.
    if (coding_.method == kMethodDeflate && !streamEnded_) return false;
    // The sink gets these bytes before size and CRC are compared, so after false the receiver must
    // not take what it has as whole.
    if (!Flush()) return failed_ = true, false;
    return produced_ == coding_.size && crc_ == coding_.crc32;
}

}  // namespace qz::zip
