#include "app/UninstallHandOver.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "core/text/CommandLine.h"
#include "platform/FileIO.h"
#include "platform/UniqueHandle.h"
#include "run/RunState.h"

namespace qz {
namespace {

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

}  // namespace

std::optional<uint32_t> HandOverToCopy(const std::wstring& folder) {
    RunState& run = Run();
    const std::wstring copy = run.TempDir + L"\\" + kCopyName;
    if (!CopyFileW(run.ExePath.c_str(), copy.c_str(), FALSE)) return std::nullopt;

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
    // Out of the installation folder, so that this process does not keep it from being removed.
    SetCurrentDirectoryW(run.TempDir.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION started{};
    const bool ok = CreateProcessW(copy.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                   run.TempDir.c_str(), &startup, &started);
    resultForCopy.reset();  // the pipe ends when the copy writes its result or ends
    if (!ok) {
        DeleteFileAt(copy);
        return std::nullopt;
    }
    const UniqueHandle process(started.hProcess);
    const UniqueHandle thread(started.hThread);
    uint32_t exitCode = 0;
    DWORD read = 0;
    if (ReadFile(reader.get(), &exitCode, sizeof(exitCode), &read, nullptr) && read == sizeof(exitCode))
        return exitCode;
    // Ended without a result: its own exit code.
    WaitForSingleObject(process.get(), INFINITE);
    DWORD ended = 0;
    return GetExitCodeProcess(process.get(), &ended) ? std::optional<uint32_t>(ended) : std::nullopt;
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

void CopyRun::DeleteOwnFile() {
    const std::wstring& self = Run().ExePath;
    if (!DeleteFileAt(self)) MoveFileExW(self.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

}  // namespace qz
