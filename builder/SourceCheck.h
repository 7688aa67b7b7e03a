// What the builder finds at a file it is to pack, looked at before the file is opened: only a
// regular file is read (opening a FIFO waits for a writer, a device reads without end), a file
// too large for its archive is refused at once, and a symbolic link that leads out of the
// project folder is pointed out (it is packed all the same).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FileIO.h"

namespace qz::build {

// The most one file archive's entry holds: the ZIP format's sizes without its 64-bit extension.
inline constexpr uint64_t kMaxSourceSize = 0xFFFFFFFF;

struct SourceCheck {
    FileKind kind = FileKind::Missing;
    uint64_t size = 0;
    std::wstring problem;  // why a file that exists is refused ("is a FIFO ..."); empty: taken
    std::wstring warning;  // said about a file that is taken ("leads by a symbolic link to ...")
    bool Taken() const { return kind == FileKind::Regular && problem.empty(); }
};

// "is a FIFO (named pipe), not a regular file" and the like, for a path that is not a regular
// file; to follow the file's name in a message.
std::wstring NotRegularText(FileKind kind);

// Whether a relative path stays inside the folder it is relative to, by its text alone:
// "a/../b" does, "../b" and "a/../../b" do not. Both separators count.
bool StaysInside(std::wstring_view relativePath);

class SourceChecker {
public:
    // Resolves the project folder once, for the checks of all its files.
    explicit SourceChecker(const std::wstring& projectFolder);

    // `writtenInside`: the path as the author wrote it lies in the project folder, so a link
    // that leads out of it comes as a surprise.
    SourceCheck Check(const std::wstring& path, bool writtenInside) const;

private:
    std::optional<std::wstring> folder_;  // resolved
};

}  // namespace qz::build
