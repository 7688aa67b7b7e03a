/*
 * Asks Windows for the program path, the command line and the temporary folder, and stores them in
 * the run state in a form other code can join paths to.
 */
#include "run/RunEnvironment.h"

#include <windows.h>

#include <string>
#include <utility>

#include "core/text/CommandLine.h"
#include "run/RunState.h"

namespace qz {

void InitRunEnvironment() {
    RunState& run = Run();

    std::wstring exe(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
        // A result equal to the buffer size means the path was cut off, so the buffer doubles, 260
        // to 520 and so on. A failed call returns 0 and leaves the path empty.
        if (n < exe.size()) {
            exe.resize(n);
            break;
        }
        exe.resize(exe.size() * 2);
    }
    run.ExePath = exe;

    auto args = SplitCommandLine(GetCommandLineW());
    if (!args.empty()) args.erase(args.begin());  // the program itself
    run.Args = std::move(args);

    wchar_t temp[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    // A result above MAX_PATH is the size needed, not a length, and leaves the folder empty. The
    // trimming stops at three characters, so "C:\" keeps its backslash.
    std::wstring tempDir(temp, n <= MAX_PATH ? n : 0);
    while (tempDir.size() > 3 && (tempDir.back() == L'\\' || tempDir.back() == L'/')) tempDir.pop_back();
    run.TempDir = tempDir;
}

}  // namespace qz
