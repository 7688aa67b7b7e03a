#include "install/PayloadReader.h"

#include <algorithm>

namespace qz {

PayloadReader::PayloadReader(const std::wstring& path)
    : window_(std::make_unique_for_overwrite<char[]>(kWindowSize)) {
    (void)file_.Open(path);  // a file that did not open fails every Read
}

std::optional<std::string_view> PayloadReader::Read(uint64_t offset, size_t size) {
    size = std::min(size, kWindowSize);
    // The window ends early only where the file does: then it holds all there is.
    const bool atEnd = filled_ && length_ < kWindowSize && offset >= start_ && offset <= start_ + length_;
    if (!filled_ || (!Holds(offset, size) && !atEnd)) {
        auto got = file_.ReadAt(offset, window_.get(), kWindowSize);
        if (!got) return std::nullopt;
        start_ = offset;
        length_ = *got;
        filled_ = true;
    }
    const size_t from = static_cast<size_t>(offset - start_);
    return std::string_view(window_.get() + from, std::min(size, length_ - from));
}

std::optional<std::string_view> PayloadReader::ReadAside(uint64_t offset, size_t size) {
    if (filled_ && Holds(offset, size))
        return std::string_view(window_.get() + static_cast<size_t>(offset - start_), size);
    aside_.resize(size);
    auto got = file_.ReadAt(offset, aside_.data(), size);
    if (!got) return std::nullopt;
    return std::string_view(aside_.data(), *got);
}

}  // namespace qz
