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
std::wstring JoinPath(std::wstring_view a, std::wstring_view b);
// The folder part of a path (no trailing separator) and the file-name part.
std::wstring ExtractFileDir(std::wstring_view path);
std::wstring ExtractFileName(std::wstring_view path);

// Read-only file with positioned reads.
class InFile final : public ByteSource {
public:
    InFile() = default;
    explicit InFile(const std::wstring& path) { Open(path); }
    ~InFile() { Close(); }
    InFile(const InFile&) = delete;
    InFile& operator=(const InFile&) = delete;
    InFile(InFile&& other) noexcept;
    InFile& operator=(InFile&& other) noexcept;

    bool Open(const std::wstring& path);
    // Opens the file itself, never a link's target (a link at `path` fails), and holds it as it
    // is: while it is open nobody can write, delete or rename it (Windows; POSIX only refuses the
    // link). Reading and starting it as a program stay possible. False when it cannot be opened
    // so, for example because someone has it open for writing.
    [[nodiscard]] bool OpenHeld(const std::wstring& path);
    bool IsOpen() const;
    void Close();
    std::optional<uint64_t> Size() const override;
    // Short at the end of the file.
    std::optional<size_t> ReadAt(uint64_t offset, void* buffer, size_t size) const override;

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
    ~OutFile() { Close(); }
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;
    OutFile(OutFile&& other) noexcept;
    OutFile& operator=(OutFile&& other) noexcept;

    bool Create(const std::wstring& path);
    // Creates the file only when no file of that name exists; never truncates one.
    bool CreateNew(const std::wstring& path);
    bool IsOpen() const;
    bool Write(const void* data, size_t size);
    bool Write(std::string_view data) { return Write(data.data(), data.size()); }
    std::optional<uint64_t> Position() const;
    bool Seek(uint64_t offset);
    bool Truncate();  // cuts the file at the current position
    // Writes what the system still buffers to the disk; false when that fails.
    [[nodiscard]] bool Flush();
    // Closes the file; false when the last writes could not be completed.
    bool Close();

private:
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
    bool failed_ = false;
};

bool FileExists(const std::wstring& path);        // a file, not a folder
bool DirectoryExists(const std::wstring& path);
// Creates one folder; false when it exists already or cannot be created.
bool CreateDir(const std::wstring& path);
// Creates a folder and its missing parents; true when the folder exists afterwards.
bool ForceDirectories(const std::wstring& path);
bool DeleteFileAt(const std::wstring& path);
bool RemoveDir(const std::wstring& path);  // an empty folder
// Renames a file, replacing an existing file of the new name.
bool ReplaceFileWith(const std::wstring& from, const std::wstring& to);

struct DirEntry {
    std::wstring name;
    bool isDirectory;
};
// Entries of a folder, without "." and "..".
std::vector<DirEntry> ListDirectory(const std::wstring& path);

std::optional<std::string> ReadWholeFile(const std::wstring& path);
bool WriteWholeFile(const std::wstring& path, std::string_view data);

// Modification time as seconds since 1970 (UTC), or nullopt.
std::optional<int64_t> FileModificationTime(const std::wstring& path);

#ifdef _WIN32
// The bytes free to the calling user (quotas count) on the drive `driveLetter`; 0 when the
// drive cannot be queried (no such drive, not ready).
int64_t DriveFreeSpace(wchar_t driveLetter);
#endif

#ifndef _WIN32
std::string NarrowPath(const std::wstring& path);  // UTF-8 for POSIX calls
std::wstring WidenPath(const std::string& path);
#endif

}  // namespace qz
