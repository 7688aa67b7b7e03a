/*
 * Runs Windows programs under Wine from native test code and turns what they print into C++
 * results. The Wine settings come from an env file, are loaded on first use and then go into the
 * environment of each process that RunProcess starts. Paths are translated between their Unix and
 * Windows forms by means of the prefix's drives. RunUnderDriver builds a command line for the
 * driver program, and ParseDriverOutput reads the tab-separated lines it prints into a
 * DriverResult. The registry helpers go through reg.exe by the same route, so a single read or
 * write costs at least one process start.
 */
#include "WineHarness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>

extern char** environ;

namespace qz::e2e {
namespace fs = std::filesystem;

// ---- where things are ---------------------------------------------------------------------

fs::path BinaryDir() { return QZ_BINARY_DIR; }
fs::path Win64Dir() { return QZ_WIN64_DIR; }
// Decided at the first call and kept, so a later change of QZ_E2E_ENGINE has no effect in this
// process. Engine folder, Wine run folder and scratch folder all follow this one answer and so
// cannot disagree.
bool ProductEngine() {
    static const bool product = [] {
        const char* engine = std::getenv("QZ_E2E_ENGINE");
        return engine && std::string_view(engine) == "i686";
    }();
    return product;
}
fs::path EngineDir() { return ProductEngine() ? fs::path(QZ_WIN32_DIR) : Win64Dir(); }
fs::path SetupExe() { return EngineDir() / "Setup.exe"; }
// The driver and the demo programs come from the 64-bit build even when the 32-bit engine is under
// test.
fs::path DriverExe() { return Win64Dir() / "tests" / "driver" / "qzdriver.exe"; }
fs::path BoxDemoExe() { return Win64Dir() / "tests" / "driver" / "boxdemo.exe"; }
fs::path FormDemoExe() { return Win64Dir() / "tests" / "driver" / "formdemo.exe"; }

namespace {

fs::path RunDir() { return BinaryDir() / (ProductEngine() ? "wine32" : "wine"); }

// Reads KEY=value lines, cut at the first '=', so a value may itself hold '='. Lines without one
// are skipped.
WineEnvironment LoadWineEnvironment() {
    fs::path file = RunDir() / "env";
    std::ifstream in(file);
    WineEnvironment env;
    bool ready = false;
    for (std::string line; std::getline(in, line);) {
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "QZ_READY") ready = value == "1";
        if (key == "WINEPREFIX") env.prefix = value;
        if (key == "QZ_USER_TEMP") env.userTemp = value;
        // QZ_ keys steer the harness and are not handed to the programs. WINEPREFIX is both kept
        // as the prefix and passed on.
        if (key.rfind("QZ_", 0) != 0) env.variables.emplace_back(key, value);
    }
    // A file that cannot be opened yields no lines and so ends here too.
    if (!ready || env.prefix.empty())
        throw std::runtime_error(
            "no Wine environment in " + file.string() +
            ": run the tests through ctest, or start it with tests/wine/wine-setup.sh " +
            (ProductEngine() ? "--wow64 " : "") + RunDir().string() +
            " and end it with tests/wine/wine-teardown.sh");
    return env;
}

}  // namespace

// If loading throws, the static stays uninitialised and the next call tries again. After a success
// the reference holds until the program exits.
const WineEnvironment& Wine() {
    static const WineEnvironment env = LoadWineEnvironment();
    return env;
}

// ---- paths --------------------------------------------------------------------------------

namespace {

// Independent of the locale: bytes outside A-Z stay as they are, so accented letters must match
// exactly.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiLower(x) == AsciiLower(y);
           });
}

// `inner` relative to `outer` when it lies inside it, judged on the normalised paths.
std::optional<fs::path> RelativeInside(const fs::path& inner, const fs::path& outer) {
    // Works on the text alone: "." and ".." are folded, but symbolic links are not followed.
    fs::path a = inner.lexically_normal(), b = outer.lexically_normal();
    // Compares whole path components, so /p/drive_c2 does not count as lying inside /p/drive_c.
    auto [ib, ob] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    // An outer path with a trailing slash ends in an empty component. With outer "/p/drive_c/" and
    // inner "/p/drive_c/x" the mismatch falls on that empty part, which still counts as inside.
    if (ob != b.end() && !(std::next(ob) == b.end() && ob->empty())) return std::nullopt;
    fs::path rest;
    for (; ib != a.end(); ++ib) rest /= *ib;
    return rest;
}

std::string WithBackslashes(std::string s) {
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

}  // namespace

std::string ToWinePath(const fs::path& unixPath) {
    fs::path path = fs::absolute(unixPath).lexically_normal();
    if (auto rest = RelativeInside(path, Wine().prefix / "drive_c"))
        return "C:\\" + WithBackslashes(rest->string());
    return "Z:" + WithBackslashes(path.string());
}

// Follows the path part by part, because Windows ignores case in names while the Unix file system
// may not. Parts that are not found are kept as written, so a file yet to be created can be named
// too.
fs::path ToUnixPath(std::string_view winePath) {
    if (winePath.substr(0, 4) == "\\\\?\\") winePath.remove_prefix(4);
    if (winePath.size() < 2 || winePath[1] != ':')
        throw std::invalid_argument("not a Windows path with a drive: " + std::string(winePath));
    std::string drive = {AsciiLower(winePath[0]), ':'};
    // The dosdevices folder holds a link per drive under a lower-case name such as "c:". The call
    // to canonical follows it, and throws if the drive does not exist.
    fs::path path = fs::canonical(Wine().prefix / "dosdevices" / drive);
    std::string_view rest = winePath.substr(2);
    while (!rest.empty()) {
        size_t end = rest.find_first_of("\\/");
        std::string_view part = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // Doubled or trailing separators give empty parts, which add nothing.
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            path = path.parent_path();
            continue;
        }
        fs::path exact = path / part;
        std::error_code ec;
        // A name with the exact case wins; the folder is searched only when there is none. If
        // several names differ only in case, the first one listed is taken.
        if (!fs::exists(exact, ec) && fs::is_directory(path, ec)) {
            for (const auto& entry : fs::directory_iterator(path, ec)) {
                if (SameTextIgnoringCase(entry.path().filename().string(), part)) {
                    exact = entry.path();
                    break;
                }
            }
        }
        path = exact;
    }
    return path;
}

// Gives the running test an empty folder of its own. A second call in the same test clears that
// folder again, because its name matches the prefix being removed, so call it once and keep the
// path.
fs::path ScratchDir() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Names of parameterised tests contain '/', which would otherwise create extra folder levels.
    auto clean = [](std::string s) {
        std::replace(s.begin(), s.end(), '/', '_');
        return s;
    };
    // Each engine's runs apart: the two runs of a test may go on at the same time.
    const fs::path suite = BinaryDir() / "e2e-scratch" / (ProductEngine() ? "i686" : "x86_64") /
                           (test ? clean(test->test_suite_name()) : "no-suite");
    // The dash keeps tests apart whose names begin alike: "Halt-" does not match "HaltShows-123",
    // so cleaning up for Halt leaves the other's folder.
    const std::string name = (test ? clean(test->name()) : "no-test") + "-";
    // The folders of the test's earlier runs go now; each stays until then for a look after a
    // failure. What cannot be removed (a disk still mounted there) is left alone.
    std::error_code ignored;
    // On a first run the suite folder is missing; the error goes to `ignored` and the loop has
    // nothing to visit.
    for (const auto& entry : fs::directory_iterator(suite, ignored))
        if (entry.path().filename().string().starts_with(name)) fs::remove_all(entry.path(), ignored);
    const fs::path dir = suite / (name + std::to_string(getpid()));
    fs::create_directories(dir);
    return dir;
}

// ---- processes ----------------------------------------------------------------------------

namespace {

// Owns one file descriptor, with -1 for none. It can be moved but not copied, so that a descriptor
// is closed once and not again after its number has been reused.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        // Without this check a self-move would close the descriptor and keep -1.
        if (this != &other) {
            Reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int Get() const { return fd_; }
    void Reset() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

struct Pipe {
    Fd read, write;
};

Pipe MakePipe() {
    int fds[2];
    // With O_CLOEXEC the child does not inherit these descriptors. The copies made by dup2 onto 1
    // and 2 lose the flag and stay open in it.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    return {Fd(fds[0]), Fd(fds[1])};
}

class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* Get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// Merges three sources, later ones winning: this process's environment, the Wine settings, then
// the caller's extras. An LC_ALL passed by a test thus replaces one from the env file, and each
// name appears once.
std::vector<std::string> Environment(
    const std::vector<std::pair<std::string, std::string>>& extra) {
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string_view entry = *e;
        size_t eq = entry.find('=');
        if (eq != std::string_view::npos)
            vars[std::string(entry.substr(0, eq))] = std::string(entry.substr(eq + 1));
    }
    for (const auto& [key, value] : Wine().variables) vars[key] = value;
    for (const auto& [key, value] : extra) vars[key] = value;
    std::vector<std::string> out;
    for (const auto& [key, value] : vars) out.push_back(key + "=" + value);
    return out;
}

// The pointers lead into `strings`, which must outlive them and stay unchanged until the process
// is started. The closing null is the end mark that posix_spawn needs.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Appends what can be read now; false once the writer has closed its end.
bool ReadAvailable(int fd, std::string& into) {
    char buffer[65536];
    // Expects a non-blocking descriptor; on a blocking one the loop would hang as soon as the pipe
    // is empty.
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN means empty for now. End of file (0) and any other error both count as closed.
        return n < 0 && errno == EAGAIN;
    }
}

// Runs argv with the run's Wine environment and collects its output. Waits for the process,
// not for the end of its output: programs it leaves running may hold the pipes open.
RunResult RunProcess(std::vector<std::string> argv,
                     const std::vector<std::pair<std::string, std::string>>& extraEnv,
                     double timeoutSeconds) {
    std::vector<std::string> env = Environment(extraEnv);
    Pipe out = MakePipe(), err = MakePipe();
    SpawnActions actions;
    // A program that reads its standard input gets end of file at once instead of waiting for a
    // terminal.
    posix_spawn_file_actions_addopen(actions.Get(), 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(actions.Get(), out.write.Get(), 1);
    posix_spawn_file_actions_adddup2(actions.Get(), err.write.Get(), 2);
    pid_t pid = 0;
    auto args = Pointers(argv);
    auto envp = Pointers(env);
    // posix_spawn does not search PATH, so argv[0] must be a path. It returns the error code
    // rather than setting errno.
    if (int rc = posix_spawn(&pid, args[0], actions.Get(), nullptr, args.data(), envp.data()))
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(rc));
    // As long as this process held the write ends itself, the pipes would never report end of
    // file.
    out.write.Reset();
    err.write.Reset();
    fcntl(out.read.Get(), F_SETFL, O_NONBLOCK);
    fcntl(err.read.Get(), F_SETFL, O_NONBLOCK);
    // A pidfd wakes the poll when the process ends; without one, look every 20 ms.
    Fd exited(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));

    RunResult result;
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<int64_t>(timeoutSeconds * 1000));
    bool outOpen = true, errOpen = true;
    int status = 0;
    for (;;) {
        // poll skips negative descriptors. A closed pipe left in the set would be reported at once
        // each time and turn the loop into a busy one.
        pollfd fds[3] = {{outOpen ? out.read.Get() : -1, POLLIN, 0},
                         {errOpen ? err.read.Get() : -1, POLLIN, 0},
                         {exited.Get(), POLLIN, 0}};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        // With 5000 ms left this waits up to 5000 with a pidfd and 20 without. The lower bound of
        // 0 matters because poll takes a negative timeout as "wait forever".
        int64_t wait = std::max<int64_t>(0, exited.Get() >= 0 ? left : std::min<int64_t>(left, 20));
        poll(fds, 3, static_cast<int>(wait));
        if (outOpen) outOpen = ReadAvailable(out.read.Get(), result.output);
        if (errOpen) errOpen = ReadAvailable(err.read.Get(), result.errors);
        // Checked after the pipes are drained, round by round, so that a child with much output
        // does not block on a full pipe.
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            result.timedOut = true;
            // Ends only the started process, not programs it has started. The waitpid that follows
            // blocks until the kill has taken effect, so that `status` is filled in and no zombie
            // remains.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
    }
    // Picks up what was written between the last read and the exit.
    if (outOpen) ReadAvailable(out.read.Get(), result.output);
    if (errOpen) ReadAvailable(err.read.Get(), result.errors);
    // -1 stands for an end by signal, the timeout included. Unix passes on only the low 8 bits, so
    // a code of 256 shows as 0 here; the driver's EXIT line carries the full number.
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string Loader() {
    for (const auto& [key, value] : Wine().variables)
        if (key == "WINELOADER") return value;
    return "/usr/lib/wine/wine64";
}

// Only absolute Unix paths are translated. Names such as cmd.exe and paths that already have a
// drive pass unchanged.
std::string ProgramArgument(const std::string& program) {
    return !program.empty() && program[0] == '/' ? ToWinePath(program) : program;
}

// Undoes \t, \r and \n; any other character after a backslash stands for itself, so a doubled
// backslash gives one. A lone backslash at the end is kept.
std::string Unescape(std::string_view field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        switch (field[++i]) {
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        default: out += field[i];
        }
    }
    return out;
}

// Splits first and unescapes afterwards, so a tab inside a field, written as \t, does not divide
// it. An empty line yields one empty field, hence f[0] exists for any line.
std::vector<std::string> SplitFields(std::string_view line) {
    std::vector<std::string> fields;
    for (;;) {
        size_t tab = line.find('\t');
        fields.push_back(Unescape(line.substr(0, tab)));
        if (tab == std::string_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

// A number the driver wrote; 0 for anything else, so that a damaged line cannot throw.
int ToInt(std::string_view text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Empty text means the property does not apply, as distinct from a real 0.
std::optional<int> OptionalInt(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return ToInt(text);
}

std::optional<BoxOwner> Owner(const std::string& className, const std::string& caption) {
    if (className.empty()) return std::nullopt;
    return BoxOwner{className, caption};
}

// The snap that CONTROL lines of `name` belong to: the last one of that name.
Snap& SnapNamed(DriverResult& result, const std::string& name) {
    // Searched from the back, since a name may be snapped more than once. The reference holds only
    // until another snap is added.
    for (auto it = result.snaps.rbegin(); it != result.snaps.rend(); ++it)
        if (it->name == name) return *it;
    // A control without a preceding form still gets a snap to live in.
    result.snaps.push_back({});
    result.snaps.back().name = name;
    return result.snaps.back();
}

}  // namespace

// GoogleTest finds the PrintTo overloads by argument type and uses them to show values in failure
// messages.
void PrintTo(const BoxOwner& owner, std::ostream* out) {
    *out << "{class \"" << owner.className << "\", caption \"" << owner.caption << "\"}";
}

void PrintTo(const Control& c, std::ostream* out) {
    *out << "{id " << c.id << ", " << c.className << " \"" << c.text << "\" at " << c.x << "," << c.y << " "
         << c.width << "x" << c.height << (c.enabled ? "" : ", disabled") << (c.focused ? ", focused" : "");
    if (c.checked) *out << ", checked " << *c.checked;
    if (c.selected) *out << ", selected " << *c.selected;
    for (const std::string& item : c.items) *out << ", \"" << item << "\"";
    *out << "}";
}

const Control* Snap::Find(int id) const {
    for (const Control& control : controls)
        if (control.id == id) return &control;
    return nullptr;
}

// The latest snap of that name wins. The pointer leads into `result` and is good only while that
// lives unchanged.
const Snap* FindSnap(const DriverResult& result, std::string_view name) {
    for (auto it = result.snaps.rbegin(); it != result.snaps.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

const Control* FindControl(const DriverResult& result, std::string_view snap, int id) {
    const Snap* found = FindSnap(result, snap);
    return found ? found->Find(id) : nullptr;
}

// Lines of unknown kind or with the wrong number of fields are passed over, so other output mixed
// in with the driver's does no harm.
DriverResult ParseDriverOutput(std::string_view output) {
    DriverResult result;
    // Holds indexes rather than pointers, because result.windows may move its elements as it
    // grows.
    std::map<std::string, size_t> windowByHandle;
    bool sawExit = false;
    while (!output.empty()) {
        size_t end = output.find('\n');
        std::string_view line = output.substr(0, end);
        output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::vector<std::string> f = SplitFields(line);
        const std::string& kind = f[0];
        // Fields 1 to 7 are fixed and the rest are the button labels, so a line of exactly 8
        // fields is a box without any.
        if (kind == "BOX" && f.size() >= 8) {
            result.boxes.push_back({f[1], f[2], f[3], f[4], Owner(f[5], f[6]), {f.begin() + 8, f.end()}, f[7]});
        } else if (kind == "BROWSER" && f.size() == 7) {
            result.browsers.push_back({f[1], f[2], f[3], Owner(f[4], f[5]), f[6]});
        } else if (kind == "FILEDIALOG" && f.size() == 4) {
            result.fileDialogs.push_back(f[1]);
        } else if (kind == "FORM" && f.size() == 6) {
            Snap snap{f[1], f[2], f[3], ToInt(f[4]), ToInt(f[5]), {}};
            result.snaps.push_back(std::move(snap));
        } else if (kind == "CONTROL" && f.size() >= 13) {
            // Thirteen fixed fields, the kind included, then the control's items from index 13 on.
            Control control{ToInt(f[2]), f[3],       f[4],           ToInt(f[5]),     ToInt(f[6]),
                            ToInt(f[7]), ToInt(f[8]), f[9] == "1",   OptionalInt(f[10]), f[11] == "1",
                            OptionalInt(f[12]), {f.begin() + 13, f.end()}};
            SnapNamed(result, f[1]).controls.push_back(std::move(control));
        } else if (kind == "STEP" && f.size() == 3) {
            result.stepsDone = std::max(result.stepsDone, ToInt(f[1]));
        } else if (kind == "STEPFAIL" && f.size() == 3) {
            result.stepFailures.push_back({ToInt(f[1]), f[2]});
        } else if (kind == "WINDOW" && f.size() == 4) {
            // If a handle is reused, the newer window takes over the entry and a later CLOSE goes
            // to it.
            windowByHandle[f[1]] = result.windows.size();
            result.windows.push_back({f[2], f[3], false});
        } else if (kind == "CLOSE" && f.size() == 4) {
            auto it = windowByHandle.find(f[1]);
            if (it != windowByHandle.end()) {
                // The caption at closing replaces the one seen at opening. A CLOSE for an unknown
                // handle is ignored.
                result.windows[it->second].caption = f[2];
                result.windows[it->second].closed = true;
            }
        } else if (kind == "TIMEOUT") {
            result.timedOut = true;
        } else if (kind == "EXIT" && f.size() == 2) {
            // Read as unsigned, since Windows codes may exceed an int: 3221225477 fits in 32 bits,
            // but ToInt would make it 0.
            result.exitCode = static_cast<uint32_t>(std::stoul(f[1]));
            sawExit = true;
        } else if (kind == "ERROR" && f.size() == 2) {
            result.error = f[1];
        }
    }
    // Keeps a run that broke off from passing as one that ended with the default exit code. An
    // error the driver named itself is kept.
    if (!sawExit && result.error.empty()) result.error = "the driver reported no exit code";
    return result;
}

DriverResult RunUnderDriver(const std::string& program, const std::vector<std::string>& args,
                            const DriverOptions& options) {
    std::vector<std::string> argv = {Loader(), DriverExe().string(), "--timeout",
                                     std::to_string(options.timeoutSeconds)};
    if (!options.workdir.empty()) {
        argv.push_back("--cwd");
        argv.push_back(ToWinePath(options.workdir));
    }
    for (const Answer& a : options.answers) {
        argv.push_back(a.once ? "--answer-once" : "--answer");
        argv.push_back(a.text + "=" + a.button);
    }
    if (!options.defaultAnswer.empty()) {
        argv.push_back("--default-answer");
        argv.push_back(options.defaultAnswer);
    }
    if (!options.openFile.empty()) {
        argv.push_back("--open-file");
        argv.push_back(options.openFile);
    }
    if (options.closeWindow) argv.push_back("--close-window");
    for (const std::string& step : options.steps) {
        argv.push_back("--step");
        argv.push_back(step);
    }
    // Separates the driver's own options from the program and its arguments.
    argv.push_back("--");
    argv.push_back(ProgramArgument(program));
    argv.insert(argv.end(), args.begin(), args.end());

    // The driver enforces the timeout; this one only guards against a stuck Wine.
    RunResult run = RunProcess(argv, options.env, options.timeoutSeconds + 30);
    DriverResult result = ParseDriverOutput(run.output);
    // Moved only after parsing, which reads run.output through a view; the parsed fields are
    // copies of their own.
    result.rawOutput = std::move(run.output);
    result.wineErrors = std::move(run.errors);
    // Replaces the parser's complaint about a missing exit code, which would only be a result of
    // the kill.
    if (run.timedOut) {
        result.timedOut = true;
        result.error = "the driver itself did not end";
    }
    return result;
}

// Starts the program directly, without the driver, so nothing answers its boxes or closes its
// windows.
RunResult RunWine(const std::string& program, const std::vector<std::string>& args,
                  double timeoutSeconds,
                  const std::vector<std::pair<std::string, std::string>>& env) {
    std::vector<std::string> argv = {Loader(), ProgramArgument(program)};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, env, timeoutSeconds);
}

// Runs a Unix program, with the Wine settings in its environment as well. It needs a path, as PATH
// is not searched.
RunResult RunNative(const std::string& program, const std::vector<std::string>& args, double timeoutSeconds) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, {}, timeoutSeconds);
}

// ---- the prefix -----------------------------------------------------------------------------

std::string WineVariable(const std::string& name) {
    // Each name is asked for once per process, as every question starts cmd.exe. Undefined names
    // are cached too, as empty strings.
    static std::map<std::string, std::string> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    // cmd.exe echoes %NAME% unchanged when the variable is not defined, which is how the check
    // below recognises that case.
    std::string reference = "%" + name + "%";
    RunResult run = RunWine("cmd.exe", {"/c", "echo", reference});
    std::string value = run.output;
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    if (run.exitStatus != 0 || value == reference) value.clear();  // not defined
    return cache[name] = value;
}

fs::path UserTempDir() {
    std::string temp = Wine().userTemp.empty() ? WineVariable("TEMP") : Wine().userTemp;
    if (temp.empty()) throw std::runtime_error("the prefix has no TEMP folder");
    return ToUnixPath(temp);
}

namespace {
constexpr const char* kWineKey = "HKCU\\Software\\Wine";
}

namespace {

// The data of the first string value in reg.exe's answer to a query:
// "    Version    REG_SZ    win10".
std::optional<std::string> QueriedString(const RunResult& run) {
    if (run.exitStatus != 0) return std::nullopt;
    // REG_EXPAND_SZ does not contain this text, so a value of that type gives no result.
    size_t type = run.output.find("REG_SZ");
    if (type == std::string::npos) return std::nullopt;
    // The 6 is the length of "REG_SZ". In the sample line the type starts at 15, the search at 21,
    // the data at 25 and ends at 30, which gives "win10".
    size_t begin = run.output.find_first_not_of(" \t", type + 6);
    size_t end = run.output.find_first_of("\r\n", begin);
    // Empty data leaves the line end as the next character, so begin equals end. The empty string
    // tells this apart from a missing value.
    if (begin == std::string::npos || begin >= end) return std::string();
    return run.output.substr(begin, end - begin);
}

std::string ViewSwitch(int view) { return view == 32 ? "/reg:32" : "/reg:64"; }

// reg.exe, run again when it ended without a word (it has been seen to, under load): every
// answer of its own, a missing key included, says something.
RunResult RunReg(const std::vector<std::string>& args) {
    RunResult run;
    for (int attempt = 0; attempt < 3; ++attempt) {
        run = RunWine("reg", args);
        if (run.exitStatus == 0 || !run.output.empty() || !run.errors.empty()) break;
    }
    return run;
}

}  // namespace

std::optional<std::string> WindowsVersionSetting() {
    return QueriedString(RunReg({"query", kWineKey, "/v", "Version"}));
}

std::optional<std::string> RegistryString(const std::string& key, const std::string& name, int view) {
    // /ve asks for the key's default value, which has no name to pass to /v.
    if (name.empty()) return QueriedString(RunReg({"query", key, "/ve", ViewSwitch(view)}));
    return QueriedString(RunReg({"query", key, "/v", name, ViewSwitch(view)}));
}

void DeleteRegistryKey(const std::string& key, int view) {
    // The result is dropped, so a key that is already gone is no error.
    RunReg({"delete", key, "/f", ViewSwitch(view)});
}

void SetRegistryString(const std::string& key, const std::string& name, const std::string& value, int view) {
    // Without /t reg.exe stores a REG_SZ, the type QueriedString looks for. /f overwrites without
    // a question, which nobody could answer here.
    RunReg({"add", key, "/v", name, "/d", value, "/f", ViewSwitch(view)});
}

void DeleteRegistryValue(const std::string& key, const std::string& name, int view) {
    RunReg({"delete", key, "/v", name, "/f", ViewSwitch(view)});
}

// No version means that the value is removed, which is also how a prefix that never had one is
// restored.
void SetWindowsVersionSetting(const std::optional<std::string>& version) {
    if (!version) {
        // Deleting a value that is not there fails harmlessly.
        RunWine("reg", {"delete", kWineKey, "/v", "Version", "/f"});
        return;
    }
    // reg.exe has been seen to end without a word right after the prefix was booted (once, in
    // a CI run); the value read back decides, with a few more tries before giving up.
    std::string failures;
    for (int attempt = 0; attempt < 3; ++attempt) {
        RunResult run = RunWine("reg", {"add", kWineKey, "/v", "Version", "/d", *version, "/f"});
        // An exit code of 0 is not enough: the value must also read back the same.
        if (run.exitStatus == 0 && WindowsVersionSetting() == version) return;
        failures += " [exit " + std::to_string(run.exitStatus) + (run.timedOut ? ", timed out" : "") +
                    "] " + run.output + run.errors;
    }
    throw std::runtime_error("cannot set the Windows version " + *version + ":" + failures);
}

// The old setting is read before the new one is written. Nested objects must end in reverse order,
// or an inner one's value would be put back last.
ScopedWindowsVersion::ScopedWindowsVersion(const std::string& version)
    : previous_(WindowsVersionSetting()) {
    SetWindowsVersionSetting(version);
}

ScopedWindowsVersion::~ScopedWindowsVersion() {
    // An exception leaving a destructor would terminate the whole test program, so the failure is
    // reported to the running test instead.
    try {
        SetWindowsVersionSetting(previous_);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
}

}  // namespace qz::e2e
