// Checks every file-system change that the code under test makes while a WriteScope is alive:
// the fuzz build links the platform's calls of open, mkdir, rename, unlink and rmdir to the
// wrappers below (ld --wrap), which stop the run before a write outside the scope's folder.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "harness/Harness.h"

namespace {

void Check(const char* call, const char* path) {
    const std::string& folder = qzfuzz::WritableFolder();
    if (folder.empty()) return;
    ++qzfuzz::guardedWrites;
    namespace fs = std::filesystem;
    const fs::path target = fs::absolute(path).lexically_normal();
    const fs::path relative = target.lexically_relative(fs::path(folder).lexically_normal());
    if (!relative.empty() && *relative.begin() != "..") return;
    std::fprintf(stderr, "%s outside the scratch folder %s: %s\n", call, folder.c_str(), path);
    std::abort();
}

const bool linked = (qzfuzz::writeGuardLinked = true);

}  // namespace

extern "C" {

int __real_open(const char* path, int flags, ...);
int __real_mkdir(const char* path, mode_t mode);
int __real_rename(const char* from, const char* to);
int __real_unlink(const char* path);
int __real_rmdir(const char* path);

int __wrap_open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    if (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) Check("open", path);
    return __real_open(path, flags, mode);
}

int __wrap_mkdir(const char* path, mode_t mode) {
    Check("mkdir", path);
    return __real_mkdir(path, mode);
}

int __wrap_rename(const char* from, const char* to) {
    Check("rename", from);
    Check("rename", to);
    return __real_rename(from, to);
}

int __wrap_unlink(const char* path) {
    Check("unlink", path);
    return __real_unlink(path);
}

int __wrap_rmdir(const char* path) {
    Check("rmdir", path);
    return __real_rmdir(path);
}

}  // extern "C"
