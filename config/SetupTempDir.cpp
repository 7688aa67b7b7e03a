/*
 * Creates and removes the run's working folder. CreateSetupTempDir passes SetupTempDirName to
 * CreateFreshFolder as the source of names, and CleanupSetupTempDir empties and removes the folder
 * before it deals with the log.
 */
#include "config/SetupTempDir.h"

#include "platform/FileIO.h"
#include "platform/FreshFiles.h"

namespace qz {
namespace {

constexpr int kShortNameTries = 24;  // three digits
constexpr int kLongNameTries = 8;
constexpr int kLongNameDigits = 12;

}  // namespace

std::wstring SetupTempDirName(int attempt, uint64_t random) {
    // Attempts 0 to 23 get three digits and 24 to 31 get twelve, as CreateSetupTempDir allows 24 +
    // 8 = 32 tries.
    return L"QZTMP" + DecimalDigits(random, attempt < kShortNameTries ? 3 : kLongNameDigits);
}

std::optional<std::wstring> CreateSetupTempDir(const std::wstring& tempDir) {
    return CreateFreshFolder(tempDir, SetupTempDirName, kShortNameTries + kLongNameTries);
}

void CleanupSetupTempDir(const std::wstring& setupTempDir, const std::wstring& tempDir,
                         bool logEnabled, const SetupLog& log) {
    // An empty path skips the folder only; the log below is still handled.
    if (!setupTempDir.empty()) {
        // Only the files directly inside: a subfolder keeps the folder in place.
        for (const auto& entry : ListDirectory(setupTempDir))
            if (!entry.isDirectory) (void)DeleteFileAt(JoinPath(setupTempDir, entry.name));  // best-effort cleanup
        if (DirectoryExists(setupTempDir)) (void)RemoveDir(setupTempDir);  // best-effort cleanup
    }
    std::wstring logPath = JoinPath(tempDir, kSetupLogName);
    if (!logEnabled) {
        if (FileExists(logPath)) (void)DeleteFileAt(logPath);  // best-effort cleanup
    } else {
        log.Save(logPath);
    }
}

}  // namespace qz
