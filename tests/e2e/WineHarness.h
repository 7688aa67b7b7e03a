// Runs the Windows programs of the end-to-end tests under the test run's 64-bit Wine: the
// prefix, display and wineserver that tests/wine/wine-setup.sh started (ctest fixture "wine")
// and described in <build>/wine/env.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qz::e2e {

// ---- where things are ---------------------------------------------------------------------

std::filesystem::path BinaryDir();   // the native build folder
std::filesystem::path Win64Dir();    // its x86_64 cross build
std::filesystem::path SetupExe();    // win-x86_64/Setup.exe
std::filesystem::path DriverExe();   // win-x86_64/tests/driver/qzdriver.exe
std::filesystem::path BoxDemoExe();  // win-x86_64/tests/driver/boxdemo.exe

// The run's Wine environment, read once from <build>/wine/env; throws std::runtime_error with
// instructions when the fixture has not run.
struct WineEnvironment {
    std::filesystem::path prefix;
    std::string userTemp;  // the user's %TEMP%, a Windows path
    std::vector<std::pair<std::string, std::string>> variables;  // given to every Wine program
};
const WineEnvironment& Wine();

// "/a/b" -> "Z:\a\b"; a path inside the prefix's drive_c -> "C:\...".
std::string ToWinePath(const std::filesystem::path& unixPath);
// "C:\x" or "Z:\x" -> the Unix path, through the prefix's drive letters. Components that do
// not exist under the exact name are matched without regard to case, as Windows would.
std::filesystem::path ToUnixPath(std::string_view winePath);

// A new, empty folder for the current test, of its own in each run:
// <build>/e2e-scratch/<suite>/<test>-<process id>. The folders of its earlier runs are removed.
std::filesystem::path ScratchDir();

// ---- running programs -----------------------------------------------------------------------

// Answers to message boxes, see qzdriver.cpp: a box whose text contains `text` gets `button`
// (OK, CANCEL, ABORT, RETRY, IGNORE, YES, NO or a caption); `once` rules are used up by one box.
struct Answer {
    std::string text;
    std::string button;
    bool once = false;
};

struct DriverOptions {
    std::vector<Answer> answers;
    std::string defaultAnswer;  // empty: Cancel if present, else the default button
    bool closeWindow = false;   // WM_CLOSE to the program's other windows once visible
    double timeoutSeconds = 30;
    // The program's working folder, a Unix path; empty: the test's current folder.
    std::filesystem::path workdir;
    // Extra environment variables for the program.
    std::vector<std::pair<std::string, std::string>> env;
};

// The window that owns a box.
struct BoxOwner {
    std::string className;
    std::string caption;
    bool operator==(const BoxOwner&) const = default;
};
void PrintTo(const BoxOwner& owner, std::ostream* out);

struct Box {
    std::string caption;
    std::string text;                  // "\n" where the box breaks lines
    // "error", "warning", "question", "information" (the system's icons of these names),
    // "none", or "unknown" for an icon of its own.
    std::string icon;
    std::string defaultButton;         // one of `buttons`, "" if none
    std::optional<BoxOwner> owner;     // nullopt: no owner window
    std::vector<std::string> buttons;  // left to right, without "&" marks
    std::string pressed;               // one of `buttons`, "" if none
};

struct Window {
    std::string caption;  // when first seen, or when closed
    std::string className;
    bool closed = false;  // WM_CLOSE was sent
};

struct DriverResult {
    uint32_t exitCode = 0;  // the full 32-bit exit code
    bool timedOut = false;
    std::vector<Box> boxes;
    std::vector<Window> windows;
    std::string error;       // the driver's ERROR line, or what went wrong running it
    std::string rawOutput;   // the driver's stdout, for failure messages
    std::string wineErrors;  // Wine's stderr
};

// Runs `program` (a Unix path, converted, or a Windows path or name passed as is) with `args`
// under qzdriver and collects what the driver saw.
DriverResult RunUnderDriver(const std::string& program, const std::vector<std::string>& args,
                            const DriverOptions& options = {});

struct RunResult {
    int exitStatus = -1;  // as the shell sees it: the low 8 bits of the Windows exit code
    bool timedOut = false;
    std::string output;  // stdout
    std::string errors;  // stderr
};

// Runs `program` (as for RunUnderDriver) directly under wine64.
RunResult RunWine(const std::string& program, const std::vector<std::string>& args,
                  double timeoutSeconds = 60,
                  const std::vector<std::pair<std::string, std::string>>& env = {});

// Parses qzdriver's output; exposed for the harness' own tests.
DriverResult ParseDriverOutput(std::string_view output);

// ---- the prefix -----------------------------------------------------------------------------

// The value of a Windows environment variable in the prefix (for example "TEMP",
// "ProgramFiles"), read once through cmd.exe and cached.
std::string WineVariable(const std::string& name);
// The prefix user's temporary folder as a Unix path; the engine's "QZTMP###" folders and
// its "QZSETUPLOG.TXT" live there.
std::filesystem::path UserTempDir();

// The Windows version Wine reports: HKCU\Software\Wine "Version", e.g. "winxp64", "win7",
// "win8", "win81", "win10"; nullopt for Wine's default.
std::optional<std::string> WindowsVersionSetting();
void SetWindowsVersionSetting(const std::optional<std::string>& version);

// Sets the reported Windows version for one scope and restores the previous one.
class ScopedWindowsVersion {
public:
    explicit ScopedWindowsVersion(const std::string& version);
    ~ScopedWindowsVersion();
    ScopedWindowsVersion(const ScopedWindowsVersion&) = delete;
    ScopedWindowsVersion& operator=(const ScopedWindowsVersion&) = delete;

private:
    std::optional<std::string> previous_;
};

}  // namespace qz::e2e
