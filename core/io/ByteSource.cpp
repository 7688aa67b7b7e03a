/*
 * Copies out of memory and cuts a read short where the bytes end.
 */
#include "core/io/ByteSource.h"

#include <algorithm>
#include <cstring>

namespace qz {

std::optional<size_t> MemorySource::ReadAt(uint64_t offset, void* buffer, size_t size) const {
    if (offset >= bytes_.size()) return size_t{0};
    // The test above keeps this subtraction from wrapping.
    const size_t n = std::min<uint64_t>(size, bytes_.size() - offset);
    if (n) std::memcpy(buffer, bytes_.data() + offset, n);
    return n;
}

}  // namespace qz
