// Reads a file to pack from its first byte to its end through one open handle, and fails when
// the file changed meanwhile: the bytes of a file that is being written while it is read are no
// state the file ever had. The file's identity, size and times are compared through the handle
// when it is opened and once it has been read; a file that grows is stopped at once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileIO.h"

namespace qz::build {

class SourceReader {
public:
    static constexpr size_t kBlockSize = 1 << 20;

    // False, with Error(), when the file cannot be opened or is no regular file.
    [[nodiscard]] bool Open(const std::wstring& path);
    // The next block, empty at the end; nullopt, with Error(), when reading fails or the file
    // changed while it was read. Valid until the next call.
    [[nodiscard]] std::optional<std::string_view> Next();
    // The modification time when it was opened, seconds since 1970 (UTC).
    int64_t ModifiedSeconds() const { return opened_.modifiedSeconds; }
    const std::wstring& Error() const { return error_; }

private:
    std::optional<std::string_view> Changed();

    std::wstring path_;
    InFile file_;
    FileStamp opened_;
    uint64_t offset_ = 0;
    std::vector<char> buffer_;
    std::wstring error_;
};

}  // namespace qz::build
