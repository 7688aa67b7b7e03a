#include "config/SetupTempDir.h"

#include "platform/FileIO.h"

namespace qz {

std::wstring NameSetupTempDir(const std::wstring& tempDir, const std::function<int()>& digit) {
    std::wstring name = JoinPath(tempDir, L"QZTMP");
    for (int i = 0; i < 3; ++i) name.push_back(static_cast<wchar_t>(L'0' + digit() % 10));
    return name;
}

void CleanupSetupTempDir(const std::wstring& setupTempDir, const std::wstring& tempDir,
                         bool logEnabled, const SetupLog& log) {
    if (!setupTempDir.empty()) {
        // Only the files directly inside: a subfolder keeps the folder in place.
        for (const auto& entry : ListDirectory(setupTempDir))
            if (!entry.isDirectory) DeleteFileAt(JoinPath(setupTempDir, entry.name));
        if (DirectoryExists(setupTempDir)) RemoveDir(setupTempDir);
    }
    std::wstring logPath = JoinPath(tempDir, kSetupLogName);
    if (!logEnabled) {
        if (FileExists(logPath)) DeleteFileAt(logPath);
    } else {
        log.Save(logPath);
    }
}

}  // namespace qz
