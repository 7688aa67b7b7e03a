// The output file of a build, written under a temporary name beside its final place and
// renamed only when complete, so that a failed build never leaves a broken file behind.
#pragma once
#include <string>

#include "platform/FileIO.h"

namespace qz::build {

class TempOutput {
public:
    explicit TempOutput(std::wstring finalPath);
    ~TempOutput();
    TempOutput(const TempOutput&) = delete;
    TempOutput& operator=(const TempOutput&) = delete;

    // Creates (or starts over) the temporary file.
    bool Create();
    OutFile& File() { return file_; }
    const std::wstring& TempPath() const { return tempPath_; }
    // Closes the temporary file and puts it in place of the final one.
    bool Commit();

private:
    std::wstring finalPath_;
    std::wstring tempPath_;
    OutFile file_;
    bool created_ = false;
    bool committed_ = false;
};

}  // namespace qz::build
