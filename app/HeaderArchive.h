// Unpacking the header archive of the payload into the run's temporary folder.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/FileIO.h"

namespace qz {

inline constexpr std::wstring_view kHeaderCopyName = L"qzsetup.zip";

struct HeaderUnpackResult {
    bool ok;
    int32_t errorCode;        // for the corrupted-setup stop when !ok: 1 or H
    bool createdTempDir = false;  // the folder is this run's and its cleanup may remove it
};

// Finds the trailer, creates `tempDir` (which must not exist yet), copies the header archive
// into it as "qzsetup.zip" and extracts all of its entries there. `betweenSteps` runs after
// the copy, before the extraction (the window processes its messages there).
HeaderUnpackResult UnpackHeaderArchive(const InFile& setupFile, const std::wstring& tempDir,
                                       const std::function<void()>& betweenSteps = {});

}  // namespace qz
