/*
 * Hands out a file block by block from one reused buffer. Open must succeed before Next is called,
 * and the caller has to read on until the empty block, because only that last read compares the
 * file's stamp with the one taken on opening.
 */
#include "builder/SourceReader.h"

namespace qz::build {

bool SourceReader::Open(const std::wstring& path) {
    path_ = path;
    offset_ = 0;
    error_.clear();
    if (!file_.Open(path)) {
        error_ = L"cannot open " + path;
        return false;
    }
    const std::optional<FileStamp> stamp = file_.Stamp();
    if (!stamp) {
        file_.Close();
        error_ = L"cannot read " + path + L" as a regular file";
        return false;
    }
    opened_ = *stamp;
    buffer_.resize(kBlockSize);
    return true;
}

std::optional<std::string_view> SourceReader::Changed() {
    error_ = path_ + L" changed while it was read; build again once nothing writes to it";
    return std::nullopt;
}

std::optional<std::string_view> SourceReader::Next() {
    const std::optional<size_t> got = file_.ReadAt(offset_, buffer_.data(), buffer_.size());
    if (!got) {
        error_ = L"cannot read " + path_;
        return std::nullopt;
    }
    offset_ += *got;
    if (offset_ > opened_.size) return Changed();  // it grows: stop before reading on and on
    // Reading nothing before the stamped size means the file shrank: stamped with 10 bytes but
    // ending at offset 7, it fails.
    if (*got == 0 && (offset_ != opened_.size || file_.Stamp() != opened_)) return Changed();
    return std::string_view(buffer_.data(), *got);
}

}  // namespace qz::build
