#include "system/Programs.h"

#include "config/Language.h"
#include "config/Variables.h"
#include "platform/FileIO.h"
#include "platform/FsRedirection.h"
#include "platform/Shell.h"
#include "platform/UniqueHandle.h"
#include "run/MessagePump.h"
#include "run/RunState.h"
#include "run/UserPrompts.h"

namespace qz {

int ShowCommandOf(std::wstring_view window) {
    if (window == L"MAXIMIZED") return SW_SHOWMAXIMIZED;
    if (window == L"MINIMIZED") return SW_SHOWMINIMIZED;
    if (window == L"HIDE") return SW_HIDE;
    return SW_SHOWNORMAL;
}

namespace {

constexpr DWORD kPollMilliseconds = 100;

// The message loop has been asked to end (a WM_QUIT is waiting): a wait gives up then.
bool ApplicationTerminating() {
    MSG msg;
    return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

// Waits for `process`, keeping the window responsive; its exit code, STILL_ACTIVE when the
// application began to terminate first.
DWORD WaitForExit(HANDLE process) {
    DWORD code = STILL_ACTIVE;
    for (;;) {
        ProcessMessages();
        if (!GetExitCodeProcess(process, &code) || code != STILL_ACTIVE) break;
        if (ApplicationTerminating()) break;
        // Wakes on the program's end or on new input, else after the poll interval.
        MsgWaitForMultipleObjects(1, &process, FALSE, kPollMilliseconds, QS_ALLINPUT);
    }
    return code;
}

}  // namespace

bool RunProgram(RunState& run, HWND owner, const std::wstring& program, const std::wstring& parameters,
                int showCommand, bool wait, bool runAsAdministrator) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC | (wait ? SEE_MASK_NOCLOSEPROCESS : 0);
    info.hwnd = owner;
    info.lpVerb = runAsAdministrator ? L"runas" : nullptr;
    info.lpFile = program.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = showCommand;
    if (!ShellExecuteWith(info)) return false;

    DWORD exitCode = 0;
    // No process handle when the shell handed the file to a running program (DDE, a document).
    if (const UniqueHandle process(info.hProcess); wait && process) exitCode = WaitForExit(process.get());
    run.LastExitCode = std::to_wstring(exitCode);
    return true;
}

std::wstring SystemProgramPath(const wchar_t* fileName) {
    const std::optional<std::wstring> folder = ResolveBuiltInVariable(L"<SystemDir>");
    return folder && !folder->empty() ? JoinPath(*folder, fileName) : std::wstring();
}

bool RunRegsvr32(RunState& run, const std::wstring& path, Regsvr32 action) {
    const std::wstring tool = SystemProgramPath(L"regsvr32.exe");
    if (tool.empty()) return false;
    const std::wstring parameters = std::wstring(action == Regsvr32::Unregister ? L"/u /s \"" : L"/s \"") + path + L"\"";
    // A 64-bit product's libraries are the native tool's, outside the 32-bit system folder.
    const FsRedirectionOff redirection(run.Setup64Bit);
    return RunProgram(run, nullptr, tool, parameters, SW_SHOWNORMAL, true, false) && run.LastExitCode == L"0";
}

bool OpenTarget(RunState& run, const std::wstring& target, bool runIfFile, bool notify) {
    std::wstring file = target;
    std::wstring parameters;
    if (const size_t split = target.find(L" /"); split != std::wstring::npos) {
        file = target.substr(0, split);
        std::erase(file, L'"');
        parameters = target.substr(split + 1);
    }
    const bool isFile = FileExists(file);
    if (runIfFile && isFile) return RunProgram(run, nullptr, file, parameters, SW_SHOWNORMAL, true, false);

    if (notify)
        Prompts(run).ShowMessage(ExpandedLanguageText(L"Messages", 9), run.Look.caption,
                                 MB_OK | MB_ICONWARNING);
    // Opened for the user: its result is not ours to judge.
    if (isFile)
        (void)ShellOpen(nullptr, file, parameters, ExtractFileDir(file), SW_SHOWNORMAL);
    else
        (void)ShellOpen(nullptr, file, {}, {}, SW_SHOWNORMAL);
    return false;
}

}  // namespace qz
