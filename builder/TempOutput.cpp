/*
 * Writes to the final path plus ".part" and renames that on Commit; without a successful Commit
 * the destructor deletes it.
 */
#include "builder/TempOutput.h"

#include <utility>

namespace qz::build {

TempOutput::TempOutput(std::wstring finalPath)
    : finalPath_(std::move(finalPath)), tempPath_(finalPath_ + L".part") {}

TempOutput::~TempOutput() {
    if (!created_ || committed_) return;
    // Best-effort cleanup of an output that is not committed.
    (void)file_.Close();
    (void)DeleteFileAt(tempPath_);
}

bool TempOutput::Create() {
    // Set before the attempt, so that the destructor also clears up after a failed Create.
    created_ = true;
    return file_.Create(tempPath_);
}

bool TempOutput::Commit() {
    if (!file_.Close() || !ReplaceFileWith(tempPath_, finalPath_)) return false;
    committed_ = true;
    return true;
}

}  // namespace qz::build
