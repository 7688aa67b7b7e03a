// Unpacking the header archive of the payload into the run's temporary folder.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FileIO.h"

namespace qz {

inline constexpr std::wstring_view kHeaderCopyName = L"qzsetup.zip";

struct HeaderUnpackResult {
    bool ok;
    int32_t errorCode;    // for the corrupted-setup stop when !ok: 1 or H
    std::wstring tempDir = {};  // the folder this run created, which its cleanup may remove; or empty
};

// Creates the run's new working folder: its path, or nullopt when none could be created.
using CreateTempDir = std::function<std::optional<std::wstring>()>;

// Finds the trailer, creates the working folder with `createTempDir` (code H when it cannot),
// copies the header archive into it as "qzsetup.zip" and extracts all of its entries there.
// `betweenSteps` runs after the copy, before the extraction (the window processes its
// messages there).
HeaderUnpackResult UnpackHeaderArchive(const InFile& setupFile, const CreateTempDir& createTempDir,
                                       const std::function<void()>& betweenSteps = {});

}  // namespace qz
