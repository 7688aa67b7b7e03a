// Finding the payload appended to the engine and unpacking its header archive.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/FileIO.h"

namespace qz {

inline constexpr uint64_t kMinTrailerOffset = 400000;  // the trailer never starts before this
inline constexpr size_t kTrailerSize = 13;             // "ZYX" and ten digits
inline constexpr std::wstring_view kHeaderCopyName = L"qzsetup.zip";

// The ten digits of a trailer as a signed 32-bit decimal number; anything else gives 1,
// the value that means "no trailer here".
int32_t ParseTrailerDigits(std::string_view digits);

struct TrailerLocation {
    uint64_t offset;     // of "ZYX"
    int32_t headerSize;  // H
};

// Searches backwards from the end of the file for the trailer, in large blocks; positions
// below kMinTrailerOffset are never examined.
std::optional<TrailerLocation> FindPayloadTrailer(const InFile& file);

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
