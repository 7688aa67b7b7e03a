/*
 * Creates files and folders under random names that nothing else holds, and builds whole-file
 * replacement on top. Each attempt draws a new number and lets the system refuse a name that
 * exists, so there is no gap between checking and creating. Temporary files lie in the target's
 * own folder, which lets ReplaceFileContents finish with a rename on the same volume.
 */
#include "platform/FreshFiles.h"

#ifdef _WIN32
#include <windows.h>
// RtlGenRandom (advapi32's SystemFunction036): there since Windows XP, unlike BCryptGenRandom.
#include <ntsecapi.h>
#else
#include <unistd.h>
#endif

namespace qz {
namespace {

constexpr int kBesideAttempts = 8;
constexpr int kBesideDigits = 8;

}  // namespace

std::optional<uint64_t> SystemRandomNumber() {
    uint64_t number = 0;
#ifdef _WIN32
    if (!RtlGenRandom(&number, sizeof number)) return std::nullopt;
#else
    if (getentropy(&number, sizeof number) != 0) return std::nullopt;
#endif
    return number;
}

// Keeps the lowest `count` digits and pads with zeros: 1234 with count 3 gives "234", and 7 gives
// "007". `count` must not be negative.
std::wstring DecimalDigits(uint64_t number, int count) {
    std::wstring digits(static_cast<size_t>(count), L'0');
    for (size_t i = digits.size(); i-- > 0; number /= 10) digits[i] = static_cast<wchar_t>(L'0' + number % 10);
    return digits;
}

std::wstring HexDigits(uint64_t number, int count) {
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring digits(static_cast<size_t>(count), L'0');
    for (size_t i = digits.size(); i-- > 0; number >>= 4) digits[i] = kDigits[number & 0xF];
    return digits;
}

// Any failure of CreateDir uses up an attempt, also a missing parent, so nullopt does not mean
// that the names were taken.
std::optional<std::wstring> CreateFreshFolder(const std::wstring& parent, const FreshName& name, int attempts) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const std::optional<uint64_t> random = SystemRandomNumber();
        if (!random) return std::nullopt;
        // Creating a folder never follows a link at its name and fails where the name exists.
        std::wstring path = JoinPath(parent, name(attempt, *random));
        if (CreateDir(path)) return path;
    }
    return std::nullopt;
}

// On success `file` is open for writing, and the caller has to close it and then rename or delete
// it.
std::optional<std::wstring> CreateFileBeside(const std::wstring& target, OutFile& file) {
    for (int attempt = 0; attempt < kBesideAttempts; ++attempt) {
        const std::optional<uint64_t> random = SystemRandomNumber();
        if (!random) return std::nullopt;
        std::wstring path = target + L"." + HexDigits(*random, kBesideDigits) + L".qztmp";
        if (file.CreateNew(path)) return path;
    }
    return std::nullopt;
}

bool ReplaceFileContents(const std::wstring& target, std::string_view bytes) {
    OutFile file;
    const std::optional<std::wstring> beside = CreateFileBeside(target, file);
    if (!beside) return false;
    // Flushed before the rename, so that the new name does not stand for data still waiting in
    // memory.
    const bool written = file.Write(bytes) && file.Flush();
    // Close comes first in the condition: it must run even after a failed write, because Windows
    // neither renames nor deletes the file while this handle is open.
    if (file.Close() && written && ReplaceFileWith(*beside, target)) return true;
    (void)DeleteFileAt(*beside);  // best-effort cleanup: the replacement failed already
    return false;
}

#ifdef _WIN32
// `announce` hears each name before the move is tried, so a name it was given may never come into
// use.
std::optional<std::wstring> MoveFileBeside(const std::wstring& target,
                                           const std::function<void(const std::wstring&)>& announce) {
    for (int attempt = 0; attempt < kBesideAttempts; ++attempt) {
        const std::optional<uint64_t> random = SystemRandomNumber();
        if (!random) return std::nullopt;
        std::wstring path = target + L"." + HexDigits(*random, kBesideDigits) + L".qztmp";
        announce(path);
        // No MOVEFILE_REPLACE_EXISTING: a name that anything holds is passed over for another.
        if (MoveFileExW(target.c_str(), path.c_str(), 0)) return path;
        const DWORD error = GetLastError();
        // Only a taken name is worth another try; other errors would meet the next name too.
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) return std::nullopt;
    }
    return std::nullopt;
}

UniqueHandle HoldFolder(const std::wstring& path) {
    // No FILE_SHARE_DELETE: a rename or deletion of the folder needs it.
    HANDLE folder = CreateFileW(path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return {};
    UniqueHandle held(folder);
    BY_HANDLE_FILE_INFORMATION info;
    // Since the handle refers to a link itself, a link or junction to a folder is refused here, as
    // is a plain file.
    if (!GetFileInformationByHandle(folder, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return {};
    return held;
}
#endif

}  // namespace qz
