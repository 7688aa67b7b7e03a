// Files and folders, with one implementation over Win32 and one over POSIX so that the
// parsers and the builder also run natively.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/io/ByteSource.h"

namespace qz {

#ifdef _WIN32
inline constexpr wchar_t kPathSeparator = L'\\';
#else
inline constexpr wchar_t kPathSeparator = L'/';
#endif

// a + separator + b, without doubling a separator that `a` already ends with.
[[nodiscard]] std::wstring JoinPath(std::wstring_view a, std::wstring_view b);
// The folder part of a path (no trailing separator) and the file-name part.
[[nodiscard]] std::wstring ExtractFileDir(std::wstring_view path);
[[nodiscard]] std::wstring ExtractFileName(std::wstring_view path);

// Which file an open handle reads, and how it stood when asked: stamps taken before and after
// reading it are equal when nothing wrote to it meanwhile (as finely as the file system's
// clock tells).
struct FileStamp {
    uint64_t device = 0;  // POSIX: device and inode; 0 on Windows (one handle reads one file)
    uint64_t file = 0;
    uint64_t size = 0;
    int64_t modifiedSeconds = 0;     // since 1970, UTC, as FileModificationTime gives it
    int64_t modifiedFraction = 0;    // within that second: nanoseconds, on Windows 100-ns units
    int64_t changedNanoseconds = 0;  // POSIX: the status change time; 0 on Windows
    bool operator==(const FileStamp&) const = default;
};

// Read-only file with positioned reads. On POSIX it opens without waiting, so that a FIFO where
// a file was expected does not block (Stamp() then refuses it).
class InFile final : public ByteSource {
public:
    InFile() = default;
    explicit InFile(const std::wstring& path) { (void)Open(path); }  // IsOpen() tells
    ~InFile() { Close(); }
    InFile(const InFile&) = delete;
    InFile& operator=(const InFile&) = delete;
    InFile(InFile&& other) noexcept;
    InFile& operator=(InFile&& other) noexcept;

    [[nodiscard]] bool Open(const std::wstring& path);
    // Opens the file itself, never a link's target (a link at `path` fails), and holds it as it
    // is: while it is open nobody can write, delete or rename it (Windows; POSIX only refuses the
    // link). Reading and starting it as a program stay possible. False when it cannot be opened
    // so, for example because someone has it open for writing.
    [[nodiscard]] bool OpenHeld(const std::wstring& path);
    [[nodiscard]] bool IsOpen() const;
    void Close();
    [[nodiscard]] std::optional<uint64_t> Size() const override;
    // Short at the end of the file.
    [[nodiscard]] std::optional<size_t> ReadAt(uint64_t offset, void* buffer, size_t size) const override;
    // The open file's identity and state; nullopt when it cannot be queried or is no regular
    // file (a FIFO, a device, a folder).
    [[nodiscard]] std::optional<FileStamp> Stamp() const;

private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// A file created (or truncated) for writing.
class OutFile {
public:
    OutFile() = default;
    ~OutFile() { (void)Close(); }  // a file closed here was given up; Close says how writes ended
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;
    OutFile(OutFile&& other) noexcept;
    OutFile& operator=(OutFile&& other) noexcept;

    [[nodiscard]] bool Create(const std::wstring& path);
    // Creates the file only when no file of that name exists; never truncates one.
    [[nodiscard]] bool CreateNew(const std::wstring& path);
    [[nodiscard]] bool IsOpen() const;
    [[nodiscard]] bool Write(const void* data, size_t size);
    [[nodiscard]] bool Write(std::string_view data) { return Write(data.data(), data.size()); }
    std::optional<uint64_t> Position() const;
    [[nodiscard]] bool Seek(uint64_t offset);
    [[nodiscard]] bool Truncate();  // cuts the file at the current position
    // Writes what the system still buffers to the disk; false when that fails.
    [[nodiscard]] bool Flush();
    // Closes the file; false when the last writes could not be completed.
    [[nodiscard]] bool Close();

private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
    bool failed_ = false;
};

[[nodiscard]] bool FileExists(const std::wstring& path);  // a file, not a folder
[[nodiscard]] bool DirectoryExists(const std::wstring& path);
// Creates one folder; false when it exists already or cannot be created.
[[nodiscard]] bool CreateDir(const std::wstring& path);
// Creates a folder and its missing parents; true when the folder exists afterwards.
[[nodiscard]] bool ForceDirectories(const std::wstring& path);
[[nodiscard]] bool DeleteFileAt(const std::wstring& path);
[[nodiscard]] bool RemoveDir(const std::wstring& path);  // an empty folder
// Renames a file, replacing an existing file of the new name.
[[nodiscard]] bool ReplaceFileWith(const std::wstring& from, const std::wstring& to);

struct DirEntry {
    std::wstring name;
    bool isDirectory;
};
// Entries of a folder, without "." and "..".
[[nodiscard]] std::vector<DirEntry> ListDirectory(const std::wstring& path);

[[nodiscard]] std::optional<std::string> ReadWholeFile(const std::wstring& path);
[[nodiscard]] bool WriteWholeFile(const std::wstring& path, std::string_view data);

// Modification time as seconds since 1970 (UTC), or nullopt.
[[nodiscard]] std::optional<int64_t> FileModificationTime(const std::wstring& path);

// What a path names, looked at without opening it: opening a FIFO waits for a writer, and
// opening a device can act on it. Symbolic links are followed. On Windows this is what the
// file's attributes say; a name that Windows opens as a device ("C:\x\NUL.txt") is the
// caller's to see (IsReservedDeviceName).
enum class FileKind { Missing, Regular, Directory, Fifo, Device, Socket };
struct FileStatus {
    FileKind kind = FileKind::Missing;
    uint64_t size = 0;  // of a regular file
};
[[nodiscard]] FileStatus StatusOfFile(const std::wstring& path);

// The absolute path with every symbolic link (on Windows also junctions) resolved; nullopt
// when the path does not exist or cannot be resolved.
[[nodiscard]] std::optional<std::wstring> ResolvedPath(const std::wstring& path);

#ifdef _WIN32
// Whether a program holds the file open so that it cannot be replaced now: opening it to write or
// delete fails with a sharing violation (a file opened without write or delete sharing, a running
// program, a loaded library). A file that is missing, read-only or refused for lack of rights is
// not in use.
[[nodiscard]] bool FileInUse(const std::wstring& path);

// Marks `from` to be renamed over `to` when Windows restarts, before programs start (the session
// manager's pending renames; Wine's "wineboot -r" performs them). Needs the right to write that
// list, which administrators have; false when the rename could not be marked.
[[nodiscard]] bool ReplaceFileAtRestart(const std::wstring& from, const std::wstring& to);

// The bytes free to the calling user (quotas count) on the drive `driveLetter`; 0 when the
// drive cannot be queried (no such drive, not ready).
[[nodiscard]] int64_t DriveFreeSpace(wchar_t driveLetter);
#endif

#ifndef _WIN32
[[nodiscard]] std::string NarrowPath(const std::wstring& path);  // UTF-8 for POSIX calls
[[nodiscard]] std::wstring WidenPath(const std::string& path);
#endif

}  // namespace qz
