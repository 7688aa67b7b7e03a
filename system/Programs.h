// Starting programs through the shell, and opening a file or web address written as one text.
// The commands, the finish actions, the requirement checks and the uninstaller of an installed
// copy all start their programs here.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace qz {

// The show command of a command entry's window field (upper case): MAXIMIZED, MINIMIZED, HIDE,
// else a normal window.
[[nodiscard]] int ShowCommandOf(std::wstring_view window);

// Starts `program` with ShellExecuteExW (no error boxes of the shell; verb "runas" when
// `runAsAdministrator`, else the default verb; no working folder) over `owner`, which may be
// null. With `wait`, the window messages are processed at least every 100 ms until the program
// has ended or the application is terminating. The exit code (0 without waiting) is stored as
// unsigned decimal text in Run().LastExitCode. False when the shell did not start the program;
// the exit code is then kept.
[[nodiscard]] bool RunProgram(HWND owner, const std::wstring& program, const std::wstring& parameters,
                              int showCommand, bool wait, bool runAsAdministrator);

// Opens `target`: a file, optionally followed by " /" and its parameters, or anything else the
// shell can open. The text is split at its first " /": the part before it with its double
// quotes removed is the file, the rest from the "/" the parameters; without " /" the whole text
// is the file, quotes kept.
//   - `runIfFile` and an existing file: RunProgram with a normal window, waiting; its result.
//   - Otherwise, after message 9 of the language file when `notify` (a warning box shown even in
//     a silent run), the shell opens an existing file with its parameters and its own folder as
//     working folder, or anything else without parameters; false.
[[nodiscard]] bool OpenTarget(const std::wstring& target, bool runIfFile, bool notify);

}  // namespace qz
