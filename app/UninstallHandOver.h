// The uninstaller's hand-over to a copy of itself in the temporary folder, so that
// "Uninstall.exe" and the installation folder can be removed: a program's file cannot be
// deleted while it runs. The copy goes into a new folder of its own with an unpredictable name,
// written there by this program and held so that nobody can change it until it has started.
// The program that was started waits for the copy's result and ends with it; the copy waits
// for that end, removes what was in use, and deletes itself and its folder.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace qz {

// The copy's name (a setup that removes an installed copy waits while a program of this name
// runs), in a folder "QZUNTMP" and sixteen random hexadecimal digits in the user's temporary
// folder.
inline constexpr wchar_t kCopyName[] = L"QZUninstall.exe";

// How the copy ended: with its result, or without (killed, crashed), when `exitCode` is the
// exit code of its process and the uninstallation may have stopped anywhere.
struct CopyResult {
    bool reported = false;
    uint32_t exitCode = 0;
};

// The program that was started: copies itself into a new folder in the temporary folder and
// runs the copy on the record in `folder` (passing on /S and /L); how the copy ended, or nullopt
// when the copy could not be made or started. A copy that ended without its result is removed
// with its folder.
std::optional<CopyResult> HandOverToCopy(const std::wstring& folder);

// The copy's side, from its command line; IsCopy() false for the program that was started.
class CopyRun {
public:
    CopyRun();  // reads the switches from Run().Args
    bool IsCopy() const { return !folder_.empty(); }
    const std::wstring& Folder() const { return folder_; }  // where the record lies
    // The waiting program's file, removed once it has ended.
    const std::wstring& StarterFile() const { return starterFile_; }
    // Tells the waiting program the result and waits (a while) until it has ended.
    void ReportAndWaitForStarter(uint32_t exitCode);
    // The copy's own file and its folder: deleted now where the system allows it, else marked
    // for deletion when Windows restarts (the file first, then the folder).
    static void RemoveOwnFiles();

private:
    std::wstring folder_;
    std::wstring starterFile_;
    HANDLE result_ = nullptr;   // the write end of the pipe to the waiting program
    HANDLE starter_ = nullptr;  // the waiting program, to wait for
};

}  // namespace qz
