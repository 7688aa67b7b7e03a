/*
 * Reads, writes and inspects files through Win32 or POSIX calls, while path splitting,
 * ForceDirectories and the whole-file helpers are shared by both. InFile and OutFile each own one
 * system handle, null on Windows or -1 on POSIX when closed, and moving from one leaves it closed.
 * Reads carry their own offset and depend on no stored position; writes go on from the system's
 * file position, which Seek moves and Truncate cuts at. OutFile also remembers a failed write
 * until it is given another file, so a caller can learn the outcome from Close. Failures come back
 * as plain results such as false or nullopt, without an error code.
 */
#include "platform/FileIO.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/text/TextCodec.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/SystemLibrary.h"
#include "platform/UniqueHandle.h"

#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#endif

namespace qz {

// Both slashes count on either platform, so a backslash splits a path on POSIX too.
static bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// An empty `a` gives `b` alone, without a leading separator that would turn a relative path into a
// rooted one. An empty `b` leaves `a` with a separator at its end.
std::wstring JoinPath(std::wstring_view a, std::wstring_view b) {
    std::wstring out(a);
    if (!out.empty() && !IsSeparator(out.back())) out.push_back(kPathSeparator);
    out.append(b);
    return out;
}

// "C:\a\b" gives "C:\a", "C:\a" gives "C:\" and a bare "a" gives an empty string. A root gives
// itself, which ForceDirectories relies on to end its climb.
std::wstring ExtractFileDir(std::wstring_view path) {
    size_t p = path.find_last_of(L"\\/");
    if (p == std::wstring_view::npos) return {};
    // Keep the separator of a root ("C:\", "/").
    if (p == 0 || (p == 2 && path[1] == L':')) return std::wstring(path.substr(0, p + 1));
    return std::wstring(path.substr(0, p));
}

std::wstring ExtractFileName(std::wstring_view path) {
    size_t p = path.find_last_of(L"\\/");
    return std::wstring(p == std::wstring_view::npos ? path : path.substr(p + 1));
}

#ifdef _WIN32

InFile::InFile(InFile&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
InFile& InFile::operator=(InFile&& other) noexcept {
    // Without this test a self-assignment would close the handle and then take over the null left
    // behind.
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

bool InFile::Open(const std::wstring& path) {
    // The old file goes first, so a failed Open leaves the object closed rather than on its
    // previous file.
    Close();
    // Others may go on writing while this reads, but without FILE_SHARE_DELETE the file cannot be
    // renamed or deleted until Close.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, not null; stored as it is, it would
    // make IsOpen() true.
    if (h == INVALID_HANDLE_VALUE) return false;
    handle_ = h;
    return true;
}

bool InFile::OpenHeld(const std::wstring& path) {
    Close();
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link as itself, so that the attribute check below can
    // see and refuse it. Sharing only reads makes the call fail when a writer already has the
    // file, and keeps later writers out.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    // Stored before the check so that Close() can release it on refusal. The check asks the
    // handle, not the path, and so judges the very file that later reads use.
    handle_ = h;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
        Close();
        return false;
    }
    return true;
}

bool InFile::IsOpen() const { return handle_ != nullptr; }

void InFile::Close() {
    if (handle_) CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
}

std::optional<uint64_t> InFile::Size() const {
    LARGE_INTEGER size;
    if (!handle_ || !GetFileSizeEx(static_cast<HANDLE>(handle_), &size)) return std::nullopt;
    return static_cast<uint64_t>(size.QuadPart);
}

// Loops until `size` bytes are in, the file ends or a read fails. A failure after some bytes still
// gives nullopt, so the buffer may then be partly overwritten.
std::optional<size_t> InFile::ReadAt(uint64_t offset, void* buffer, size_t size) const {
    if (!handle_) return std::nullopt;
    size_t total = 0;
    auto* out = static_cast<char*>(buffer);
    while (total < size) {
        // On a handle opened for synchronous use this only carries the offset, split in two
        // halves: 5 GiB (0x140000000) becomes Offset 0x40000000 and OffsetHigh 1.
        OVERLAPPED ov{};
        uint64_t at = offset + total;
        ov.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        ov.OffsetHigh = static_cast<DWORD>(at >> 32);
        // ReadFile counts in a DWORD, so large requests go in steps of at most 1 GiB: 2.5 GiB
        // takes reads of 1, 1 and 0.5 GiB.
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(size - total, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(static_cast<HANDLE>(handle_), out + total, chunk, &got, &ov)) {
            // With an OVERLAPPED, a synchronous read that starts at the end fails with this error
            // instead of succeeding with zero bytes. Either way the result is a short count, not a
            // failure.
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            return std::nullopt;
        }
        if (got == 0) break;
        total += got;
    }
    return total;
}

namespace {

// FILETIME counts in units of 100 ns, starting in 1601.
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;

// Joined by shifting, because a FILETIME need not have the alignment of a 64-bit integer and
// should not be read as one.
uint64_t TicksOf(const FILETIME& t) {
    return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

}  // namespace

// Size and time only: the volume serial number that identifies the file costs Wine a query of
// the volume for every file, and through one handle the file is the same anyway.
std::optional<FileStamp> InFile::Stamp() const {
    const HANDLE h = static_cast<HANDLE>(handle_);
    LARGE_INTEGER size;
    FILETIME written;
    // The type test keeps pipes and character devices out before their size or time is asked for.
    if (!h || GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size) || !GetFileTime(h, nullptr, nullptr, &written))
        return std::nullopt;
    const uint64_t ticks = TicksOf(written);
    FileStamp stamp;
    stamp.size = static_cast<uint64_t>(size.QuadPart);
    // 116444736015000000 ticks are 11644473601 whole seconds and 5000000 ticks, which gives second
    // 1 of 1970 and a fraction of half a second.
    stamp.modifiedSeconds = static_cast<int64_t>(ticks / kTicksPerSecond) - kSecondsFrom1601To1970;
    stamp.modifiedFraction = static_cast<int64_t>(ticks % kTicksPerSecond);
    return stamp;
}

// The failure mark travels with the handle, so Close on the new owner still reports a write that
// failed before the move.
OutFile::OutFile(OutFile&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), failed_(other.failed_) {}
OutFile& OutFile::operator=(OutFile&& other) noexcept {
    if (this != &other) {
        (void)Close();  // the file given up was the caller's to close and check
        handle_ = std::exchange(other.handle_, nullptr);
        failed_ = other.failed_;
    }
    return *this;
}

bool OutFile::Create(const std::wstring& path) {
    (void)Close();  // a file still open here was given up by the caller
    // A failure belongs to the previous file; left set, it would make the new one refuse all
    // writes.
    failed_ = false;
    // Share mode 0 keeps everyone else from opening the file until Close. CREATE_ALWAYS empties an
    // existing file at once, before anything is written.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    handle_ = h;
    return true;
}

bool OutFile::CreateNew(const std::wstring& path) {
    (void)Close();  // a file still open here was given up by the caller
    failed_ = false;
    // CREATE_NEW checks and creates in one step, so of two programs that try the same name only
    // one succeeds.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    handle_ = h;
    return true;
}

bool OutFile::IsOpen() const { return handle_ != nullptr; }

// Once a write has failed, later ones are refused: more data after a gap would give a file that
// looks complete but is not.
bool OutFile::Write(const void* data, size_t size) {
    if (!handle_ || failed_) return false;
    auto* p = static_cast<const char*>(data);
    while (size > 0) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
        DWORD written = 0;
        // Success with no bytes written counts as a failure too, or the loop would never end.
        if (!WriteFile(static_cast<HANDLE>(handle_), p, chunk, &written, nullptr) || written == 0) {
            failed_ = true;
            return false;
        }
        p += written;
        size -= written;
    }
    return true;
}

// Moving by zero from the current place changes nothing and reports where that is.
std::optional<uint64_t> OutFile::Position() const {
    LARGE_INTEGER zero{}, pos;
    if (!handle_ || !SetFilePointerEx(static_cast<HANDLE>(handle_), zero, &pos, FILE_CURRENT))
        return std::nullopt;
    return static_cast<uint64_t>(pos.QuadPart);
}

bool OutFile::Seek(uint64_t offset) {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(offset);
    return handle_ && SetFilePointerEx(static_cast<HANDLE>(handle_), to, nullptr, FILE_BEGIN);
}

// Seek(100) followed by Truncate() leaves a file of 100 bytes.
bool OutFile::Truncate() { return handle_ && SetEndOfFile(static_cast<HANDLE>(handle_)); }

// Bytes lost in a failed write cannot be flushed, so the answer is false without asking the
// system.
bool OutFile::Flush() { return handle_ && !failed_ && FlushFileBuffers(static_cast<HANDLE>(handle_)); }

// Repeats an earlier write failure even when called a second time. A file that was never opened,
// or whose Create failed, gives true, so the result of Create has to be checked on its own.
bool OutFile::Close() {
    if (!handle_) return !failed_;
    bool ok = CloseHandle(static_cast<HANDLE>(handle_)) != 0;
    handle_ = nullptr;
    return ok && !failed_;
}

// Whatever is not a folder counts as a file here. A path that cannot be queried, for example for
// lack of rights, looks the same as a missing one.
bool FileExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::wstring& path) {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool CreateDir(const std::wstring& path) { return CreateDirectoryW(path.c_str(), nullptr) != 0; }

bool DeleteFileAt(const std::wstring& path) { return DeleteFileW(path.c_str()) != 0; }

bool RemoveDir(const std::wstring& path) { return RemoveDirectoryW(path.c_str()) != 0; }

// Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy and
// a deletion.
bool ReplaceFileWith(const std::wstring& from, const std::wstring& to) {
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

// A folder that cannot be searched gives the same empty list as one without entries, so callers
// that must tell them apart need DirectoryExists.
std::vector<DirEntry> ListDirectory(const std::wstring& path) {
    // Search handles are released with FindClose, not CloseHandle; the guard does so even when
    // growing the list throws.
    struct FindCloser {
        void operator()(HANDLE h) const { FindClose(h); }
    };
    std::vector<DirEntry> out;
    WIN32_FIND_DATAW fd;
    HANDLE first = FindFirstFileW(JoinPath(path, L"*").c_str(), &fd);
    if (first == INVALID_HANDLE_VALUE) return out;
    const std::unique_ptr<void, FindCloser> search(first);
    do {
        std::wstring name = fd.cFileName;
        // In a do-while loop `continue` jumps to the condition, so FindNextFileW still moves on.
        if (name == L"." || name == L"..") continue;
        out.push_back({name, (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(search.get(), &fd));
    return out;
}

std::optional<int64_t> FileModificationTime(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    // Same arithmetic as Stamp(), with the fraction of a second dropped.
    return static_cast<int64_t>(TicksOf(data.ftLastWriteTime) / kTicksPerSecond) - kSecondsFrom1601To1970;
}

FileStatus StatusOfFile(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    // Any failed query reads as Missing, also one refused for lack of rights.
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return {};
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {FileKind::Directory, 0};
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return {FileKind::Device, 0};
    return {FileKind::Regular, (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow};
}

std::optional<std::wstring> ResolvedPath(const std::wstring& path) {
    // Vista and later; looked up so that the programs still start on older Windows.
    using GetFinalPathFn = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD, DWORD);
    const auto getFinalPath = ProcAddress<GetFinalPathFn>(Kernel32(), "GetFinalPathNameByHandleW");
    if (!getFinalPath) return std::nullopt;
    // No access asked for: enough to name the file, and folders open with backup semantics.
    UniqueHandle h(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (h.get() == INVALID_HANDLE_VALUE) return std::nullopt;
    std::wstring out(MAX_PATH, L'\0');
    for (;;) {
        // A return value below the buffer size is the length without the terminator; otherwise it
        // is the size needed with it. A path of 300 characters first gives 301, the buffer grows
        // to that, and the second call returns 300 and ends the loop.
        const DWORD n = getFinalPath(h.get(), out.data(), static_cast<DWORD>(out.size()), 0);
        if (n == 0) return std::nullopt;
        if (n < out.size()) {
            out.resize(n);
            break;
        }
        out.resize(n);
    }
    // The answer names the file in the "\\?\" namespace.
    if (out.starts_with(L"\\\\?\\UNC\\")) return L"\\" + out.substr(7);
    // Comes after the UNC test because that longer prefix starts with this one. "\\?\C:\a" becomes
    // "C:\a", whereas "\\?\UNC\srv\x" has already become "\\srv\x".
    if (out.starts_with(L"\\\\?\\")) return out.substr(4);
    return out;
}

bool FileInUse(const std::wstring& path) {
    // Opening changes nothing; only a holder that does not share writing or deleting, or a
    // running program's image, makes this fail with a sharing violation.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The probe is closed at once, so the answer describes this moment only and a later
    // replacement can still fail.
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

bool ReplaceFileAtRestart(const std::wstring& from, const std::wstring& to) {
    // True means that the rename is recorded; `to` keeps its old contents until the restart.
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

int64_t DriveFreeSpace(wchar_t driveLetter) {
    const wchar_t root[] = {driveLetter, L':', L'\\', L'\0'};
    ULARGE_INTEGER freeToCaller;
    // No error box for an empty removable drive: the answer is simply 0.
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    const BOOL ok = GetDiskFreeSpaceExW(root, &freeToCaller, nullptr, nullptr);
    // The error mode belongs to the whole process, so it is put back before either return.
    SetErrorMode(oldMode);
    if (!ok) return 0;
    // The count is unsigned; a value above INT64_MAX would turn negative in the cast, so it is
    // capped.
    return freeToCaller.QuadPart > static_cast<ULONGLONG>(INT64_MAX) ? INT64_MAX
                                                                     : static_cast<int64_t>(freeToCaller.QuadPart);
}

#else  // POSIX

std::string NarrowPath(const std::wstring& path) { return EncodeUtf8(path); }
std::wstring WidenPath(const std::string& path) { return DecodeUtf8(path); }

InFile::InFile(InFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
InFile& InFile::operator=(InFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

bool InFile::Open(const std::wstring& path) {
    Close();
    fd_ = ::open(NarrowPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return false;
    struct stat st;
    // open() accepts a folder for reading, though its bytes cannot be read; refusing it here gives
    // the same answer as CreateFileW without backup semantics.
    if (fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
        Close();
        return false;
    }
    return true;
}

bool InFile::OpenHeld(const std::wstring& path) {
    Close();
    // O_NOFOLLOW concerns the last part of the path only; links among the folders before it are
    // still followed.
    fd_ = ::open(NarrowPath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0) return false;
    struct stat st;
    // Stricter than Open, which turns away only folders: this accepts nothing but a regular file.
    if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        Close();
        return false;
    }
    return true;
}

bool InFile::IsOpen() const { return fd_ >= 0; }

void InFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

std::optional<uint64_t> InFile::Size() const {
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

std::optional<size_t> InFile::ReadAt(uint64_t offset, void* buffer, size_t size) const {
    if (fd_ < 0) return std::nullopt;
    size_t total = 0;
    auto* out = static_cast<char*>(buffer);
    while (total < size) {
        // pread takes the offset with the call and leaves the descriptor's position alone. It may
        // return fewer bytes than asked for before the end, hence the loop.
        ssize_t got = ::pread(fd_, out + total, size - total, static_cast<off_t>(offset + total));
        if (got < 0) {
            // A signal came before any byte was read, so the same request is simply made again.
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        total += static_cast<size_t>(got);
    }
    return total;
}

std::optional<FileStamp> InFile::Stamp() const {
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    FileStamp stamp;
    stamp.device = static_cast<uint64_t>(st.st_dev);
    stamp.file = static_cast<uint64_t>(st.st_ino);
    stamp.size = static_cast<uint64_t>(st.st_size);
    stamp.modifiedSeconds = static_cast<int64_t>(st.st_mtim.tv_sec);
    stamp.modifiedFraction = static_cast<int64_t>(st.st_mtim.tv_nsec);
    // The change time also moves when a program writes and then sets the modification time back,
    // which the fields above could miss. 2 s and 5 ns become 2000000005.
    stamp.changedNanoseconds = static_cast<int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return stamp;
}

OutFile::OutFile(OutFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), failed_(other.failed_) {}
OutFile& OutFile::operator=(OutFile&& other) noexcept {
    if (this != &other) {
        (void)Close();  // the file given up was the caller's to close and check
        fd_ = std::exchange(other.fd_, -1);
        failed_ = other.failed_;
    }
    return *this;
}

bool OutFile::Create(const std::wstring& path) {
    (void)Close();  // a file still open here was given up by the caller
    failed_ = false;
    // The mode applies only to a file created here, less the bits in the process's umask; an
    // existing file keeps its permissions.
    fd_ = ::open(NarrowPath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd_ >= 0;
}

bool OutFile::CreateNew(const std::wstring& path) {
    (void)Close();  // a file still open here was given up by the caller
    failed_ = false;
    // O_EXCL together with O_CREAT also fails on a symbolic link at that name, even one whose
    // target is missing.
    fd_ = ::open(NarrowPath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    return fd_ >= 0;
}

bool OutFile::IsOpen() const { return fd_ >= 0; }

bool OutFile::Write(const void* data, size_t size) {
    if (fd_ < 0 || failed_) return false;
    auto* p = static_cast<const char*>(data);
    while (size > 0) {
        // write() may take only part of the data: if it accepts 4 of 10 bytes, the next round
        // offers the other 6.
        ssize_t w = ::write(fd_, p, size);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            failed_ = true;
            return false;
        }
        p += w;
        size -= static_cast<size_t>(w);
    }
    return true;
}

std::optional<uint64_t> OutFile::Position() const {
    if (fd_ < 0) return std::nullopt;
    // Fails on a file without a position, such as a FIFO, which then gives nullopt.
    off_t p = ::lseek(fd_, 0, SEEK_CUR);
    if (p < 0) return std::nullopt;
    return static_cast<uint64_t>(p);
}

bool OutFile::Seek(uint64_t offset) {
    return fd_ >= 0 && ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

bool OutFile::Flush() { return fd_ >= 0 && !failed_ && ::fsync(fd_) == 0; }

// ftruncate wants a length rather than using the file position, so the position is asked for
// first.
bool OutFile::Truncate() {
    auto pos = Position();
    return pos && ::ftruncate(fd_, static_cast<off_t>(*pos)) == 0;
}

bool OutFile::Close() {
    if (fd_ < 0) return !failed_;
    bool ok = ::close(fd_) == 0;
    // Given up even when close() reports an error: its number may already belong to another file,
    // which a second close would hit.
    fd_ = -1;
    return ok && !failed_;
}

bool FileExists(const std::wstring& path) {
    struct stat st;
    return ::stat(NarrowPath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::wstring& path) {
    struct stat st;
    return ::stat(NarrowPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDir(const std::wstring& path) { return ::mkdir(NarrowPath(path).c_str(), 0755) == 0; }

bool DeleteFileAt(const std::wstring& path) { return ::unlink(NarrowPath(path).c_str()) == 0; }

bool RemoveDir(const std::wstring& path) { return ::rmdir(NarrowPath(path).c_str()) == 0; }

bool ReplaceFileWith(const std::wstring& from, const std::wstring& to) {
    // rename() swaps the name in one step, so others find either the old file or the new one at
    // `to`. It fails between file systems.
    return ::rename(NarrowPath(from).c_str(), NarrowPath(to).c_str()) == 0;
}

std::vector<DirEntry> ListDirectory(const std::wstring& path) {
    std::vector<DirEntry> out;
    DIR* d = ::opendir(NarrowPath(path).c_str());
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::wstring wname = WidenPath(name);
        // The extra query follows links, so a link to a folder is listed as a folder and a
        // dangling link is not.
        out.push_back({wname, DirectoryExists(JoinPath(path, wname))});
    }
    ::closedir(d);
    return out;
}

std::optional<int64_t> FileModificationTime(const std::wstring& path) {
    struct stat st;
    if (::stat(NarrowPath(path).c_str(), &st) != 0) return std::nullopt;
    return static_cast<int64_t>(st.st_mtime);
}

FileStatus StatusOfFile(const std::wstring& path) {
    struct stat st;
    if (::stat(NarrowPath(path).c_str(), &st) != 0) return {};
    if (S_ISREG(st.st_mode)) return {FileKind::Regular, static_cast<uint64_t>(st.st_size)};
    if (S_ISDIR(st.st_mode)) return {FileKind::Directory, 0};
    if (S_ISFIFO(st.st_mode)) return {FileKind::Fifo, 0};
    if (S_ISSOCK(st.st_mode)) return {FileKind::Socket, 0};
    // What remains here are character and block devices.
    return {FileKind::Device, 0};
}

std::optional<std::wstring> ResolvedPath(const std::wstring& path) {
    // With a null buffer realpath allocates the result with malloc, so it has to go back through
    // free.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(NarrowPath(path).c_str(), nullptr), &std::free);
    if (!resolved) return std::nullopt;
    return WidenPath(resolved.get());
}

#endif

// Climbs to the nearest existing folder, then creates downwards as the calls return: for "/a/b/c"
// with only "/a" present, "/a/b" is made first, then "/a/b/c". Folders already made stay when a
// later one fails.
bool ForceDirectories(const std::wstring& path) {
    if (path.empty()) return false;
    if (DirectoryExists(path)) return true;
    std::wstring parent = ExtractFileDir(path);
    // A relative name has no parent, and a root is its own; either would otherwise recurse without
    // end or fail on an empty path.
    if (!parent.empty() && parent != path && !DirectoryExists(parent) && !ForceDirectories(parent))
        return false;
    // The second test covers a folder that appeared meanwhile, made by another program or by the
    // recursion: the parent of "a/b/" is "a/b", the same folder.
    return CreateDir(path) || DirectoryExists(path);
}

std::optional<std::string> ReadWholeFile(const std::wstring& path) {
    InFile f;
    if (!f.Open(path)) return std::nullopt;
    auto size = f.Size();
    if (!size) return std::nullopt;
    // The size is taken once; bytes appended after this are not read.
    std::string data(static_cast<size_t>(*size), '\0');
    auto got = f.ReadAt(0, data.data(), data.size());
    if (!got) return std::nullopt;
    // A file that shrank since Size() gives fewer bytes, and the zeros that filled the rest are
    // cut off. An empty file gives an empty string, not nullopt.
    data.resize(*got);
    return data;
}

// The old contents are gone once Create succeeds, even if writing then fails; ReplaceFileContents
// keeps them until the new ones are complete.
bool WriteWholeFile(const std::wstring& path, std::string_view data) {
    OutFile f;
    if (!f.Create(path)) return false;
    bool ok = f.Write(data);
    // Close stands first so that it runs after a failed write as well.
    return f.Close() && ok;
}

}  // namespace qz
