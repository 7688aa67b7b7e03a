// A scratch folder for the targets that write files, nested a few levels deep in a folder of
// its own so that a write that escapes it by "..", up to that depth, is seen in a listing.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace qzfuzz {

class ScratchFolder {
public:
    // `workFolders`: the folders the code under test may write into, made at the bottom;
    // `harnessFiles`: the names of the harness's own files in the root.
    ScratchFolder(std::vector<std::string> workFolders, std::vector<std::string> harnessFiles);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::filesystem::path HarnessFile(const std::string& name) const { return root_ / name; }
    // The deepest folder, which holds the work folders.
    const std::filesystem::path& Bottom() const { return bottom_; }
    std::filesystem::path Work(const std::string& name) const { return bottom_ / name; }

    // Every path under the root that is neither a file of the harness, the chain down to the
    // work folders nor inside one of them; also any symbolic link inside them.
    std::vector<std::string> StrayPaths() const;
    // Empties the work folders.
    void Clear() const;

private:
    std::filesystem::path root_;
    std::filesystem::path bottom_;
    std::vector<std::string> work_;
    std::vector<std::string> harnessFiles_;
};

}  // namespace qzfuzz
