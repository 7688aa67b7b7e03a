// Runs the Windows programs of the end-to-end tests under the test run's Wine: the prefix,
// display and wineserver that tests/wine/wine-setup.sh started and described in an env file.
// The tests run against one engine, chosen by the environment variable QZ_E2E_ENGINE:
//   x86_64 (or unset)  the twin, under 64-bit Wine: <build>/wine (ctest fixture "wine")
//   i686               the shipped product, under 32-bit Wine: <build>/wine32 (fixture "wine32")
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
std::filesystem::path Win64Dir();    // its x86_64 cross build (the driver and its demos)
bool ProductEngine();                // the tests run against the i686 product
std::filesystem::path EngineDir();   // the engine's cross build: win-i686 or win-x86_64
std::filesystem::path SetupExe();    // EngineDir()/Setup.exe; its fixtures lie beside it
std::filesystem::path DriverExe();   // win-x86_64/tests/driver/qzdriver.exe
std::filesystem::path BoxDemoExe();  // win-x86_64/tests/driver/boxdemo.exe
std::filesystem::path FormDemoExe(); // win-x86_64/tests/driver/formdemo.exe

// The run's Wine environment, read once from <build>/wine[32]/env; throws std::runtime_error with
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
// <build>/e2e-scratch/<engine>/<suite>/<test>-<process id>. The folders of its earlier runs are removed.
std::filesystem::path ScratchDir();

// ---- running programs -----------------------------------------------------------------------

// Answers to message boxes, see qzdriver.cpp: a box whose text contains `text` gets `button`
// (OK, CANCEL, ABORT, RETRY, IGNORE, YES, NO or a caption); `once` rules are used up by one box.
struct Answer {
    std::string text;
    std::string button;
    bool once = false;
};

// The driver plays a script on the program's form (a top-level window of class "TForm1", or of
// the class the last "wait CLASS" named), one step after the other, each once the previous
// one has taken effect; boxes are answered by the rules meanwhile. The steps (qzdriver.cpp
// has the details; ID is a control id in decimal, TEXT runs literally to the end):
//   "wait [CLASS]"         until the form is there, enabled, with no box open, and idle
//   "wait-text ID=TEXT"    until control ID's text equals TEXT
//   "wait-visible ID"      until control ID is visible
//   "wait-least ID=N"      until progress bar ID's position is at least N
//   "sleep MS"
//   "snap [NAME]"          the form and its visible controls, into DriverResult::snaps
//   "click ID"             a button, check box, radio button, or a static of style SS_NOTIFY
//   "click-caption TEXT"   the visible, enabled button with this caption (without "&")
//   "type ID=TEXT"         focuses edit box or editable combo box ID and types TEXT over its text
//   "select ID=INDEX"      chooses item INDEX of combo box ID (CBN_SELCHANGE)
//   "check ID", "uncheck ID"
//   "key ID=KEY"           focuses control ID and presses ENTER, ESCAPE, TAB, SPACE, UP or DOWN
//   "close"                WM_CLOSE to the form
//   "browse-ok", "browse-cancel"   answer the open folder browser (SHBrowseForFolder)
// A step that cannot be done ends the script with a StepFailure; the program then runs until
// it ends or the timeout ends it. Every wait ends at the timeout. An Answer whose text is found
// in a folder browser's title answers it too (OK or CANCEL); the fallbacks never do. E.g.:
//   options.steps = {"wait", "type 142=Jo", "click 101", "snap user"};
//   DriverResult r = RunUnderDriver(setup, {}, options);
//   ASSERT_TRUE(r.stepFailures.empty()) << r.rawOutput;
//   const Control* name = FindControl(r, "user", 142);
struct DriverOptions {
    std::vector<Answer> answers;
    std::string defaultAnswer;  // empty: Cancel if present, else the default button
    std::string openFile;       // a Windows path: the answer to an open-file dialog
    // WM_CLOSE to the program's other windows once visible (after the script, if there is one)
    bool closeWindow = false;
    std::vector<std::string> steps;  // the script, see above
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

// The shell's folder browser, as it was when a step or rule answered it (or the timeout came).
struct Browser {
    std::string caption;
    std::string title;   // the program's text above the tree
    std::string status;  // the status text the program set (BFFM_SETSTATUSTEXT)
    std::optional<BoxOwner> owner;
    std::string pressed;  // "OK", "Cancel" (as captioned), "" when still open at the timeout
};

// One visible control of the form in a snap.
struct Control {
    int id = 0;
    std::string className;  // as the system names it: "Button", "Edit", "ComboBox", "Static", ...
    // WM_GETTEXT: a button's caption with its "&" marks, an edit box's or combo box's contents
    // ("\r\n" between lines); a progress bar's position in decimal.
    std::string text;
    int x = 0, y = 0, width = 0, height = 0;  // the window, in the form's client coordinates
    bool enabled = false;
    std::optional<int> checked;   // check boxes and radio buttons: 0, 1, or 2 (indeterminate)
    bool focused = false;         // it, or a part of it (a combo box's edit), has the focus
    std::optional<int> selected;  // combo and list boxes: the selected index, -1 for none
    // Combo and list boxes: their items; a progress bar: its range, low and high.
    std::vector<std::string> items;
};
void PrintTo(const Control& control, std::ostream* out);

struct Snap {
    std::string name;
    std::string caption;  // the form's
    std::string className;
    int clientWidth = 0, clientHeight = 0;
    std::vector<Control> controls;
    const Control* Find(int id) const;  // nullptr when not there (or not visible)
};

struct StepFailure {
    int step = 0;        // from 1, as the steps were given
    std::string reason;  // e.g. "control 114 is disabled", "timeout (no window of class TForm1)"
};

struct DriverResult {
    uint32_t exitCode = 0;  // the full 32-bit exit code
    bool timedOut = false;
    std::vector<Box> boxes;
    std::vector<Window> windows;
    std::vector<Browser> browsers;
    std::vector<std::string> fileDialogs;  // titles of the open-file dialogs answered (--open-file)
    std::vector<Snap> snaps;  // in the order taken
    int stepsDone = 0;        // the steps that took effect, counted from the first
    std::vector<StepFailure> stepFailures;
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

// Runs `program` (as for RunUnderDriver) directly under the run's Wine loader.
RunResult RunWine(const std::string& program, const std::vector<std::string>& args,
                  double timeoutSeconds = 60,
                  const std::vector<std::pair<std::string, std::string>>& env = {});

// Runs a Linux program (for example a script or the native qzbuild) with the same environment.
RunResult RunNative(const std::string& program, const std::vector<std::string>& args, double timeoutSeconds = 60);

// Parses qzdriver's output; exposed for the harness' own tests.
DriverResult ParseDriverOutput(std::string_view output);

// The snap of that name (the last one, if taken twice); nullptr when there is none.
const Snap* FindSnap(const DriverResult& result, std::string_view name);
// Control `id` in snap `snap`; nullptr when the snap or the control is not there.
const Control* FindControl(const DriverResult& result, std::string_view snap, int id);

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

// A string value of the prefix's registry in one view (32 or 64), read with reg.exe; nullopt
// when the key or value is missing. `key` as reg.exe takes it: "HKLM\\Software\\..."; an empty
// `name` is the key's default value.
std::optional<std::string> RegistryString(const std::string& key, const std::string& name, int view);
// Removes a key and its subkeys in one view; a missing key is no failure.
void DeleteRegistryKey(const std::string& key, int view);
// Sets a string value in one view, creating the key; removes a value (a missing one is no
// failure).
void SetRegistryString(const std::string& key, const std::string& name, const std::string& value, int view);
void DeleteRegistryValue(const std::string& key, const std::string& name, int view);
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
