/*
 * Opens a ZIP file and writes its entries to disk. ExtractEntry and ExtractAll choose and check
 * the target path, then leave the writing to ExtractEntryTo. Open must have succeeded before
 * entries are extracted.
 */
#include "platform/ZipFile.h"

#include <algorithm>

namespace qz {

bool ZipFile::Open(const std::wstring& path) {
    return file_.Open(path) && reader_.Open(file_);
}

bool ZipFile::ExtractEntryTo(size_t index, const std::wstring& targetPath) const {
    OutFile out;
    if (!out.Create(targetPath)) return false;
    bool ok = reader_.ReadEntry(index, [&](const char* p, size_t n) { return out.Write(p, n); });
    // Close stands first so that it runs even after a failed read; its own failure counts too, and
    // the file is closed before it is deleted.
    ok = out.Close() && ok;
    if (!ok) (void)DeleteFileAt(targetPath);  // best effort: the extraction has failed already
    return ok;
}

bool ZipFile::ExtractEntry(size_t index, const std::wstring& folder) const {
    if (index >= reader_.Entries().size() || reader_.Entries()[index].IsDirectory()) return false;
    std::wstring name = ExtractFileName(reader_.Entries()[index].name);
    if (!IsSafeEntryName(name)) return false;
    return ExtractEntryTo(index, JoinPath(folder, name));
}

bool ZipFile::ExtractAll(const std::wstring& folder) const {
    // All names are checked before anything is created, so a refused archive leaves the disk
    // untouched.
    for (const auto& e : reader_.Entries())
        if (!IsSafeEntryName(e.name)) return false;
    if (!ForceDirectories(folder)) return false;
    for (size_t i = 0; i < reader_.Entries().size(); ++i) {
        std::wstring relative = reader_.Entries()[i].name;
        std::replace(relative.begin(), relative.end(), L'/', kPathSeparator);
        std::replace(relative.begin(), relative.end(), L'\\', kPathSeparator);
        std::wstring target = JoinPath(folder, relative);
        if (reader_.Entries()[i].IsDirectory()) {
            // Drops the last character, the separator that ends a directory name such as "docs/".
            if (!ForceDirectories(target.substr(0, target.size() - 1))) return false;
            continue;
        }
        // An archive may hold "docs/a.txt" without an entry for "docs/", so each file's folder is
        // created here.
        std::wstring dir = ExtractFileDir(target);
        if (!ForceDirectories(dir)) return false;
        // Stops at the first failure; entries extracted before it stay on disk.
        if (!ExtractEntryTo(i, target)) return false;
    }
    return true;
}

}  // namespace qz
