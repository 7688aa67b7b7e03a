#include "app/UninstallHandOver.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text/CommandLine.h"
#include "core/text/TextRules.h"
#include "platform/FileIO.h"
#include "platform/FreshFiles.h"
#include "platform/UniqueHandle.h"
#include "run/RunState.h"
#include "uninstall/Uninstallation.h"

namespace qz {
namespace {

constexpr std::wstring_view kCopyFolderPrefix = L"QZUNTMP";
constexpr int kCopyFolderDigits = 16;
constexpr int kCopyFolderTries = 8;

constexpr wchar_t kFromSwitch[] = L"/FROM";      // the installation folder
constexpr wchar_t kResultSwitch[] = L"/RESULT";  // inherited handle: where the exit code goes
constexpr wchar_t kStarterSwitch[] = L"/WAIT";   // inherited handle: the program to outlive
constexpr wchar_t kStarterFileSwitch[] = L"/STARTER";  // that program's file
constexpr DWORD kStarterEndTimeoutMs = 30000;

// Handles are passed as decimal numbers; only their low 32 bits are ever significant.
std::wstring HandleText(HANDLE handle) { return std::to_wstring(reinterpret_cast<uintptr_t>(handle)); }

HANDLE HandleSwitch(const wchar_t* name) {
    const std::vector<std::wstring>& args = Run().Args;
    const size_t at = FindSwitch(args, name);
    if (at == 0) return nullptr;
    const std::wstring value = SwitchValue(args, at);
    return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::wcstoull(value.c_str(), nullptr, 10)));
}

// A copy of `handle` that the copy inherits: with `access`, or the same access when it is 0.
UniqueHandle Inheritable(HANDLE handle, DWORD access) {
    HANDLE duplicate = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &duplicate, access, TRUE,
                         access == 0 ? DUPLICATE_SAME_ACCESS : 0))
        return {};
    return UniqueHandle(duplicate);
}

std::wstring CopyFolderName(int, uint64_t random) {
    return std::wstring(kCopyFolderPrefix) + HexDigits(random, kCopyFolderDigits);
}

// True when `file` holds exactly `bytes`.
bool Holds(const InFile& file, const std::string& bytes) {
    std::string held(bytes.size() + 1, '\0');  // one byte more: a longer file differs
    const std::optional<size_t> read = file.ReadAt(0, held.data(), held.size());
    return read && *read == bytes.size() && std::string_view(held).substr(0, *read) == bytes;
}

// This program's bytes in a new folder of its own in `tempDir`, held from the moment they are
// checked until the copy has started: nobody can write, delete or rename the file or its folder
// meanwhile. What is started is what was written; a copy that does not start is removed again.
class HeldCopy {
public:
    explicit HeldCopy(const std::wstring& tempDir) {
        const std::optional<std::string> bytes = ReadWholeFile(Run().ExePath);
        ready_ = bytes && Make(tempDir, *bytes);
    }
    ~HeldCopy() {
        if (!started_) Remove();
    }
    HeldCopy(const HeldCopy&) = delete;
    HeldCopy& operator=(const HeldCopy&) = delete;

    // The copy to start; empty when none could be made.
    std::wstring Path() const { return ready_ ? file_ : std::wstring(); }
    // The copy runs, and removes itself when it ends: the hold is let go.
    void Started() {
        started_ = true;
        held_.Close();
        heldFolder_.reset();
    }
    // The copy ended without removing itself (killed, crashed): removed here.
    void Ended() { started_ = false; }

private:
    bool Make(const std::wstring& tempDir, const std::string& bytes) {
        const std::optional<std::wstring> folder = CreateFreshFolder(tempDir, CopyFolderName, kCopyFolderTries);
        if (!folder) return false;
        folder_ = *folder;
        heldFolder_ = HoldFolder(folder_);
        OutFile out;
        if (!heldFolder_ || !out.CreateNew(folder_ + L"\\" + kCopyName)) return false;
        file_ = folder_ + L"\\" + kCopyName;
        const bool written = out.Write(bytes);
        if (!out.Close() || !written) return false;
        // The writing handle has to go before the program can start from the file, so the file
        // is held again and checked: someone who found the folder may have changed it between.
        return held_.OpenHeld(file_) && Holds(held_, bytes);
    }
    void Remove() {
        held_.Close();
        heldFolder_.reset();
        if (!file_.empty()) (void)DeleteFileAt(file_);  // best-effort cleanup
        if (!folder_.empty()) (void)RemoveDir(folder_);  // best-effort cleanup
    }

    std::wstring folder_, file_;  // each once this created it
    UniqueHandle heldFolder_;
    InFile held_;
    bool ready_ = false, started_ = false;
};

// The copy runs from a folder that it alone holds, which it removes with its file.
bool IsOwnFolder(const std::wstring& self, const std::wstring& folder) {
    const std::wstring name = ExtractFileName(folder);
    return SameText(ExtractFileName(self), kCopyName) && name.size() > kCopyFolderPrefix.size() &&
           SameText(std::wstring_view(name).substr(0, kCopyFolderPrefix.size()), kCopyFolderPrefix);
}

}  // namespace

std::optional<CopyResult> HandOverToCopy(const std::wstring& folder) {
    RunState& run = Run();
    HeldCopy held(run.TempDir);
    const std::wstring copy = held.Path();
    if (copy.empty()) return std::nullopt;

    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, nullptr, 0)) return std::nullopt;
    const UniqueHandle reader(readEnd);
    UniqueHandle writer(writeEnd);
    UniqueHandle resultForCopy = Inheritable(writer.get(), 0);
    const UniqueHandle selfForCopy = Inheritable(GetCurrentProcess(), SYNCHRONIZE);
    writer.reset();
    if (!resultForCopy || !selfForCopy) return std::nullopt;

    std::wstring commandLine = QuoteArgument(copy, true) + L" " + kFromSwitch + L" " + QuoteArgument(folder, true) +
                               L" " + kResultSwitch + L" " + HandleText(resultForCopy.get()) + L" " +
                               kStarterSwitch + L" " + HandleText(selfForCopy.get()) + L" " + kStarterFileSwitch +
                               L" " + QuoteArgument(run.ExePath, true);
    if (run.SilentMode) commandLine += L" /S";
    if (run.LogEnabled) commandLine += L" /L";
    if (FindSwitch(run.Args, kUninstallUpgradeSwitch)) commandLine += L" " + std::wstring(kUninstallUpgradeSwitch);
    // Out of the installation folder, so that this process does not keep it from being removed.
    SetCurrentDirectoryW(run.TempDir.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    const bool ok = CreateProcessW(copy.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                   run.TempDir.c_str(), &startup, &started);
    resultForCopy.reset();  // the pipe ends when the copy writes its result or ends
    if (!ok) return std::nullopt;
    held.Started();
    const UniqueHandle process(started.hProcess);
    const UniqueHandle thread(started.hThread);
    uint32_t exitCode = 0;
    DWORD read = 0;
    if (ReadFile(reader.get(), &exitCode, sizeof(exitCode), &read, nullptr) && read == sizeof(exitCode))
        return CopyResult{true, exitCode};
    // The pipe ended without a result: the copy is gone, or going.
    WaitForSingleObject(process.get(), INFINITE);
    held.Ended();
    DWORD ended = 0;
    GetExitCodeProcess(process.get(), &ended);
    return CopyResult{false, ended};
}

CopyRun::CopyRun() {
    const std::vector<std::wstring>& args = Run().Args;
    if (const size_t at = FindSwitch(args, kFromSwitch)) folder_ = SwitchValue(args, at);
    if (folder_.empty()) return;
    if (const size_t at = FindSwitch(args, kStarterFileSwitch)) starterFile_ = SwitchValue(args, at);
    result_ = HandleSwitch(kResultSwitch);
    starter_ = HandleSwitch(kStarterSwitch);
}

void CopyRun::ReportAndWaitForStarter(uint32_t exitCode) {
    if (result_) {
        DWORD written = 0;
        WriteFile(result_, &exitCode, sizeof(exitCode), &written, nullptr);
        CloseHandle(std::exchange(result_, nullptr));
    }
    if (starter_) {
        WaitForSingleObject(starter_, kStarterEndTimeoutMs);
        CloseHandle(std::exchange(starter_, nullptr));
    }
}

void CopyRun::RemoveOwnFiles() {
    const std::wstring& self = Run().ExePath;
    if (!DeleteFileAt(self)) MoveFileExW(self.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    // After the file: a restart deletes in the order of the marks, and the folder must be empty.
    const std::wstring folder = ExtractFileDir(self);
    if (IsOwnFolder(self, folder) && !RemoveDir(folder))
        MoveFileExW(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

}  // namespace qz
