// Starting programs through the shell, and opening a file or web address written as one text.
// The commands, the finish actions, the requirement checks and the uninstaller of an installed
// copy all start their programs here.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

#include "run/RunState.h"

namespace qz {

// The show command of a command entry's window field (upper case): MAXIMIZED, MINIMIZED, HIDE,
// else a normal window.
[[nodiscard]] int ShowCommandOf(std::wstring_view window);

// Starts `program` with ShellExecuteExW (no error boxes of the shell; verb "runas" when
// `runAsAdministrator`, else the default verb; no working folder) over `owner`, which may be
// null. With `wait`, the window messages are processed at least every 100 ms until the program
// has ended or the application is terminating. The exit code (0 without waiting) is stored as
// unsigned decimal text in `run.LastExitCode`. False when the shell did not start the program;
// the exit code is then kept.
[[nodiscard]] bool RunProgram(RunState& run, HWND owner, const std::wstring& program, const std::wstring& parameters,
                              int showCommand, bool wait, bool runAsAdministrator);

// `fileName` (for example L"regsvr32.exe") in the system folder (<SystemDir>): programs of the
// system are always started by their full path, never found by a name search, which would take
// a program planted beside the setup. Empty when the system folder is unknown.
std::wstring SystemProgramPath(const wchar_t* fileName);

enum class Regsvr32 { Register, Unregister };

// Registers the library `path` with regsvr32 of the system folder, or takes its registration
// back ("/u"), silently ("/s"), waiting for it; for a 64-bit setup with file-system redirection
// off, so that the native tool of 64-bit Windows runs. True only when the tool started and
// ended with exit code 0 (the library's own registration succeeded); `run.LastExitCode` holds
// its exit code.
[[nodiscard]] bool RunRegsvr32(RunState& run, const std::wstring& path, Regsvr32 action);

// Opens `target`: a file, optionally followed by " /" and its parameters, or anything else the
// shell can open. The text is split at its first " /": the part before it with its double
// quotes removed is the file, the rest from the "/" the parameters; without " /" the whole text
// is the file, quotes kept.
//   - `runIfFile` and an existing file: RunProgram with a normal window, waiting; its result.
//   - Otherwise, after message 9 of the language file when `notify` (a warning box shown even in
//     a silent run), the shell opens an existing file with its parameters and its own folder as
//     working folder, or anything else without parameters; false.
[[nodiscard]] bool OpenTarget(RunState& run, const std::wstring& target, bool runIfFile, bool notify);

}  // namespace qz
