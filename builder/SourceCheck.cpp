/*
 * Sorts a source path into refused, taken, or taken with a warning. On Windows the path's text is
 * tested for device and pipe names first. Then the file's status gives its kind and size, and only
 * a regular file within the size limit goes on to have its resolved target compared with the
 * project folder. That folder is resolved once in the constructor and shared by the checks that
 * follow. StaysInside stands apart: it counts path segments and never looks at the disk.
 */
#include "builder/SourceCheck.h"

#include "core/text/TextRules.h"
#include "core/text/WindowsPath.h"

namespace qz::build {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// `path` is `folder` or lies in it; both resolved. Windows compares names without regard to
// case, POSIX exactly.
bool IsWithin(std::wstring_view path, std::wstring_view folder) {
    // An empty folder would otherwise be a prefix of any path.
    if (folder.empty() || path.size() < folder.size()) return false;
#ifdef _WIN32
    if (!SameText(path.substr(0, folder.size()), folder)) return false;
#else
    if (path.substr(0, folder.size()) != folder) return false;
#endif
    // An equal prefix is not enough: "/a/project/x" begins with the folder "/a/proj" but has an
    // "e" at index 7, so it lies outside. That index is read only when path is longer than folder.
    return path.size() == folder.size() || IsSeparator(folder.back()) || IsSeparator(path[folder.size()]);
}

#ifdef _WIN32
// A path that Windows opens as a device or pipe, whatever lies on disk: the device namespace
// ("\\.\COM1", "\\.\pipe\x"; "\\.\C:\x" and "\\?\UNC\server\x" are files) and a device name
// in any folder ("C:\x\NUL.txt").
std::optional<FileKind> DeviceKindOfPath(std::wstring_view path) {
    if (path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && (path[2] == L'.' || path[2] == L'?') &&
        IsSeparator(path[3])) {
        path.remove_prefix(4);
        if (path.size() >= 5 && SameTextAscii(path.substr(0, 4), L"pipe") && IsSeparator(path[4])) return FileKind::Fifo;
        const bool drive = path.size() >= 2 && path[1] == L':' && (path.size() == 2 || IsSeparator(path[2]));
        const bool unc = path.size() >= 4 && SameTextAscii(path.substr(0, 3), L"UNC") && IsSeparator(path[3]);
        // "\\.\COM1" leaves "COM1", neither drive nor UNC, hence a device; "\\?\C:\x" leaves
        // "C:\x", whose segments are still tested below.
        if (!drive && !unc) return FileKind::Device;
    }
    for (size_t start = 0; start <= path.size();) {
        size_t end = start;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        if (IsReservedDeviceName(path.substr(start, end - start))) return FileKind::Device;
        start = end + 1;
    }
    return std::nullopt;
}
#endif

}  // namespace

std::wstring NotRegularText(FileKind kind) {
    const wchar_t* what = L"not a regular file";
    switch (kind) {
    case FileKind::Directory: what = L"a folder"; break;
    case FileKind::Fifo: what = L"a FIFO (named pipe)"; break;
    case FileKind::Device: what = L"a device"; break;
    case FileKind::Socket: what = L"a socket"; break;
    case FileKind::Missing:
    case FileKind::Regular: break;
    }
    return L"is " + std::wstring(what) + L", not a regular file; the builder packs regular files only";
}

bool StaysInside(std::wstring_view relativePath) {
    int depth = 0;
    for (size_t start = 0; start <= relativePath.size();) {
        size_t end = start;
        while (end < relativePath.size() && !IsSeparator(relativePath[end])) ++end;
        const std::wstring_view segment = relativePath.substr(start, end - start);
        if (segment == L"..") {
            // Fails at the first step above the start, not on the final sum: "../b" goes to -1 and
            // would end at 0 again.
            if (--depth < 0) return false;
        } else if (!segment.empty() && segment != L".") {
            ++depth;
        }
        start = end + 1;
    }
    return true;
}

SourceChecker::SourceChecker(const std::wstring& projectFolder) : folder_(ResolvedPath(projectFolder)) {}

SourceCheck SourceChecker::Check(const std::wstring& path, bool writtenInside) const {
#ifdef _WIN32
    if (const std::optional<FileKind> device = DeviceKindOfPath(path))
        return {*device, 0, NotRegularText(*device), {}};
#endif
    const FileStatus status = StatusOfFile(path);
    SourceCheck check{status.kind, status.size, {}, {}};
    // A missing file carries no problem text, so a caller must look at the kind or at Taken(), not
    // at problem alone.
    if (status.kind == FileKind::Missing) return check;
    if (status.kind != FileKind::Regular) {
        check.problem = NotRegularText(status.kind);
    } else if (status.size > kMaxSourceSize) {
        check.problem = L"has " + std::to_wstring(status.size) + L" bytes; a file in a setup has at most " +
                        std::to_wstring(kMaxSourceSize) + L" (4 GiB, the most a ZIP entry holds)";
    } else if (writtenInside && folder_) {
        const std::optional<std::wstring> target = ResolvedPath(path);
        // When either path cannot be resolved, no warning is given and the file is still taken.
        if (target && !IsWithin(*target, *folder_))
            check.warning = L"leads by a symbolic link to " + *target + L", outside the project folder; it is packed all the same";
    }
    return check;
}

}  // namespace qz::build
