// Reads the file archives out of the setup file. The archives lie back to back and are read in
// order, so one read fills a window of the file that serves the next archives too: small files
// cost no read of their own, large ones are read in pieces of the window's size. No Win32 calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FileIO.h"

namespace qz {

class PayloadReader {
public:
    static constexpr size_t kWindowSize = 1 << 20;

    explicit PayloadReader(const std::wstring& path);

    // Up to `size` bytes (at most kWindowSize) from `offset`: fewer only where the file ends;
    // nullopt when reading fails. Valid until the next call.
    std::optional<std::string_view> Read(uint64_t offset, size_t size);
    // The same for bytes that lie ahead of the reading order (an archive's end record): served
    // from the window when it holds them, else read aside without moving the window.
    std::optional<std::string_view> ReadAside(uint64_t offset, size_t size);

private:
    bool Holds(uint64_t offset, size_t size) const {
        return offset >= start_ && offset + size <= start_ + length_;
    }

    InFile file_;
    std::unique_ptr<char[]> window_;
    uint64_t start_ = 0;
    size_t length_ = 0;
    bool filled_ = false;
    std::string aside_;
};

}  // namespace qz
