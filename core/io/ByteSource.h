// Bytes that can be read at any position: a file, or memory in tests and fuzzing. The parsers
// of the core read through it, so that they make no system call of their own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qz {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    [[nodiscard]] virtual std::optional<uint64_t> Size() const = 0;
    // Reads up to `size` bytes at `offset`; returns the count read (short at the end), or
    // nullopt on a read error.
    [[nodiscard]] virtual std::optional<size_t> ReadAt(uint64_t offset, void* buffer, size_t size) const = 0;
    // Reads exactly `size` bytes or fails.
    [[nodiscard]] bool ReadExactAt(uint64_t offset, void* buffer, size_t size) const {
        const std::optional<size_t> n = ReadAt(offset, buffer, size);
        return n && *n == size;
    }
};

// Bytes in memory, which the source does not own.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    [[nodiscard]] std::optional<uint64_t> Size() const override { return bytes_.size(); }
    [[nodiscard]] std::optional<size_t> ReadAt(uint64_t offset, void* buffer, size_t size) const override;

private:
    std::string_view bytes_;
};

}  // namespace qz
