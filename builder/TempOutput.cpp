#include "builder/TempOutput.h"

#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdio>
#endif

namespace qz::build {
namespace {

bool ReplaceFile(const std::wstring& from, const std::wstring& to) {
#ifdef _WIN32
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(NarrowPath(from).c_str(), NarrowPath(to).c_str()) == 0;
#endif
}

}  // namespace

TempOutput::TempOutput(std::wstring finalPath)
    : finalPath_(std::move(finalPath)), tempPath_(finalPath_ + L".part") {}

TempOutput::~TempOutput() {
    if (!created_ || committed_) return;
    file_.Close();
    DeleteFileAt(tempPath_);
}

bool TempOutput::Create() {
    created_ = true;
    return file_.Create(tempPath_);
}

bool TempOutput::Commit() {
    if (!file_.Close() || !ReplaceFile(tempPath_, finalPath_)) return false;
    committed_ = true;
    return true;
}

}  // namespace qz::build
