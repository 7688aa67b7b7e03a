// The version resource and the last-write date of files, and the test whether a file from the
// payload may replace an installed one (the "replace only newer files" overwrite mode).
#pragma once
#include <string>

#include "core/versions/Calendar.h"
#include "core/versions/Version.h"

namespace qz {

// The fixed file version (not the product version) as four dot-separated numbers, for example
// "6.1.7601.17514"; empty when the file has no readable version resource. version.dll is loaded
// from the system folder, never imported.
[[nodiscard]] std::wstring GetFileVersionText(const std::wstring& path);

// The file's last write as a local DOS date-time (two-second steps); 0 when it cannot be read.
[[nodiscard]] LocalDateTime GetFileDate(const std::wstring& path);

// True when `newFile` has the greater version. When neither file has a version, true when the
// installed file's date is earlier than the date stored for the first entry of the current
// file's archive, `setupTempDir` + "\qzfile.dat". Failures count as "not newer".
[[nodiscard]] bool IsNewerFile(const std::wstring& newFile, const std::wstring& installedFile,
                               const std::wstring& setupTempDir);

}  // namespace qz
