/*
 * Builds a nested folder tree under the system's temporary directory, named by process id, and
 * removes it on destruction. StrayPaths walks the tree from the root and returns whatever lies
 * outside the permitted places. Clear deletes only the contents of the work folders, so one object
 * can serve many runs.
 */
#include "harness/ScratchFolder.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

namespace qzfuzz {

namespace fs = std::filesystem;

namespace {
constexpr const char* kLevels[] = {"l1", "l2", "l3"};
}  // namespace

ScratchFolder::ScratchFolder(std::vector<std::string> workFolders, std::vector<std::string> harnessFiles)
    : work_(std::move(workFolders)), harnessFiles_(std::move(harnessFiles)) {
    root_ = fs::temp_directory_path() / ("qz-fuzz-" + std::to_string(getpid()));
    // A process that had the same id may have left a tree behind; its files would show up as
    // stray.
    fs::remove_all(root_);
    bottom_ = root_;
    for (const char* level : kLevels) bottom_ /= level;
    for (const auto& w : work_) fs::create_directories(bottom_ / w);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    fs::remove_all(root_, ignored);
}

std::vector<std::string> ScratchFolder::StrayPaths() const {
    std::vector<std::string> stray;
    std::vector<fs::path> chain;
    for (fs::path p = bottom_; p != root_; p = p.parent_path()) chain.push_back(p);
    for (auto it = fs::recursive_directory_iterator(root_); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& p = it->path();
        const bool inWork = std::any_of(work_.begin(), work_.end(), [&](const std::string& w) {
            const fs::path folder = bottom_ / w;
            // Compared by path component, not by prefix: for a work folder "out", its sibling
            // "out2" gives "../out2" and counts as outside.
            auto rel = p.lexically_relative(folder);
            return p == folder || (!rel.empty() && *rel.begin() != "..");
        });
        if (inWork) {
            if (it->is_symlink()) stray.push_back(p.string() + " (a symbolic link)");
            continue;
        }
        const bool harnessFile = std::any_of(harnessFiles_.begin(), harnessFiles_.end(),
                                             [&](const std::string& f) { return p == root_ / f; });
        if (harnessFile || std::find(chain.begin(), chain.end(), p) != chain.end()) continue;
        stray.push_back(p.string());
    }
    return stray;
}

void ScratchFolder::Clear() const {
    for (const auto& w : work_) {
        for (const auto& entry : fs::directory_iterator(bottom_ / w)) fs::remove_all(entry.path());
    }
}

}  // namespace qzfuzz
