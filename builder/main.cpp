// qzbuild: turns a setup project into a setup executable.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "builder/BuildDate.h"
#include "builder/Compression.h"
#include "builder/PayloadWriter.h"
#include "builder/Project.h"
#include "builder/Signing.h"
#include "builder/Uninstaller.h"
#include "core/text/TextCodec.h"
#include "platform/FileIO.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

using namespace qz;
using namespace qz::build;

constexpr uint64_t kProgressThreshold = 32ull << 20;  // below this a build is quick enough

constexpr wchar_t kUsage[] =
    L"Usage: qzbuild [options] -o OUTPUT PROJECT\n"
    L"\n"
    L"Builds a setup executable from a project folder that holds qzsetup.ini and header/.\n"
    L"\n"
    L"Options:\n"
    L"  -o, --output FILE     the setup to write (required)\n"
    L"      --engine FILE     the engine executable to put in front of the payload\n"
    L"      --x64             use the x86_64 engine instead of the i686 one\n"
    L"      --compressor C    the deflate encoder: zlib (default), libdeflate (smaller from\n"
    L"                        level 10 on) or zopfli (smallest, slowest); the setup inflates\n"
    L"                        them all alike\n"
    L"      --level N         zlib 0-9 (default 9), libdeflate 0-12 (default 12), zopfli the\n"
    L"                        number of iterations 1-1000 (default 15)\n"
    L"      --build-date D    [Setup] BuildDate as YYYYMMDD when the project sets none\n"
    L"                        (default: SOURCE_DATE_EPOCH when set, else today)\n"
    L"  -q, --quiet           no progress display (shown on a terminal for large inputs)\n"
    L"\n"
    L"Signing (Authenticode, with osslsigncode; the password never on a command line). The\n"
    L"uninstaller that qzbuild adds is signed as well, as a copy beside the output:\n"
    L"      --sign-cert FILE --sign-key FILE   certificate(s) and private key, PEM or DER\n"
    L"      --sign-pkcs12 FILE    certificate and key in one PKCS#12 file\n"
    L"      --sign-pass-file FILE the password of the key or PKCS#12 file, read from FILE\n"
    L"      --sign-pass-env VAR   ... or from the environment variable VAR\n"
    L"      --timestamp URL       a timestamp server (repeatable: tried in turn)\n"
    L"      --sign-nested         sign with SHA-1, then nest a SHA-256 signature\n"
    L"      --sign-command CMD    sign with your own tool instead: CMD runs in /bin/sh with\n"
    L"                            the file's path as \"$1\", put where CMD says {file},\n"
    L"                            else at its end; it must sign the file in place (the\n"
    L"                            uninstaller's copy first, then the setup)\n"
    L"  -h, --help            this text\n"
    L"\n"
    L"Exit status: 0 built, 1 the project or a file is broken or signing failed, 2 wrong usage.\n";

// A Windows console gets the wide text directly; otherwise the text goes out as UTF-8.
void WriteErr(const std::wstring& text) {
#ifdef _WIN32
    HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0, written = 0;
    // GetConsoleMode fails for a file or pipe, so redirected output takes the UTF-8 way below.
    if (h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode)) {
        WriteConsoleW(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
#endif
    std::string bytes = EncodeUtf8(text);
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

// Progress lines only make sense on a terminal, not in a log.
bool ErrorsGoToTerminal() {
#ifdef _WIN32
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
#else
    return isatty(STDERR_FILENO) != 0;
#endif
}

std::wstring OwnFolder() {
#ifdef _WIN32
    std::wstring path(32768, L'\0');
    DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // The returned length leaves out the terminator, and the rest of the buffer is cut off; on
    // failure it is 0 and the path becomes empty.
    path.resize(n);
#else
    std::string buf(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    // readlink adds no terminator, so only its count says where the path ends; a result of -1
    // gives an empty path.
    std::wstring path = n > 0 ? WidenPath(buf.substr(0, static_cast<size_t>(n))) : std::wstring();
#endif
    return ExtractFileDir(path);
}

// The engine beside qzbuild (a release folder), else the one its build tree made.
std::wstring DefaultEngine(bool x64) {
    // Without the build tree's fallback this path is returned even when no file is there.
    const std::wstring beside = JoinPath(OwnFolder(), x64 ? L"Setup-x64.exe" : L"Setup.exe");
#if defined(QZ_DEFAULT_ENGINE_I686) && defined(QZ_DEFAULT_ENGINE_X86_64)
    if (!FileExists(beside)) return Widen(x64 ? QZ_DEFAULT_ENGINE_X86_64 : QZ_DEFAULT_ENGINE_I686);
#endif
    return beside;
}

struct Arguments {
    std::wstring project, output, engine, buildDate;
    bool x64 = false, quiet = false, help = false;
    Encoder encoder = Encoder::Zlib;
    // Empty until --level is given; the default depends on the encoder, which a later --compressor
    // may still change.
    std::optional<int> level;
    SigningOptions signing;
};

// A decimal number of at most four digits.
std::optional<int> ParseLevel(const std::wstring& text) {
    // Four digits are enough for the highest level, zopfli's 1000, and keep the sum below far from
    // overflow. A sign is refused as a non-digit.
    if (text.empty() || text.size() > 4) return std::nullopt;
    int level = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        level = level * 10 + (c - L'0');
    }
    return level;
}

// Runs once all arguments are read, because the range belongs to the encoder and the two options
// may come in either order: --level 10 suits libdeflate but not zlib.
bool CheckCompression(const Arguments& a, std::wstring& error) {
    const std::wstring name = EncoderName(a.encoder);
    if (!EncoderAvailable(a.encoder)) {
        error = L"this qzbuild was built without " + name + L": use --compressor zlib";
        return false;
    }
    const LevelRange levels = LevelsOf(a.encoder);
    if (a.level && (*a.level < levels.lowest || *a.level > levels.highest)) {
        error = L"--level for " + name + L" is " + std::to_wstring(levels.lowest) + L" to " +
                std::to_wstring(levels.highest) + L", not " + std::to_wstring(*a.level);
        return false;
    }
    return true;
}

std::optional<Arguments> ParseArguments(const std::vector<std::wstring>& args, std::wstring& error) {
    Arguments a;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::wstring& arg = args[i];
        // Moves i on to the value, so the loop does not take it for an argument of its own. arg
        // still refers to the option, which the message needs.
        auto value = [&]() -> std::optional<std::wstring> {
            if (i + 1 < args.size()) return args[++i];
            error = arg + L" needs a value";
            return std::nullopt;
        };
        if (ReadSigningOption(args, i, a.signing, error)) {
            // A signing option without its value also returns true, so the error text has to be
            // looked at. This relies on error being empty when parsing starts.
            if (!error.empty()) return std::nullopt;
        } else if (arg == L"-h" || arg == L"--help") {
            a.help = true;
        } else if (arg == L"-q" || arg == L"--quiet") {
            a.quiet = true;
        } else if (arg == L"--x64") {
            a.x64 = true;
        } else if (arg == L"-o" || arg == L"--output" || arg == L"--engine" || arg == L"--build-date" ||
                   arg == L"--level" || arg == L"--compressor") {
            auto v = value();
            if (!v) return std::nullopt;
            if (arg == L"--engine") a.engine = *v;
            else if (arg == L"--build-date") a.buildDate = *v;
            else if (arg == L"--level") {
                a.level = ParseLevel(*v);
                if (!a.level) {
                    error = L"--level takes a number, not " + *v;
                    return std::nullopt;
                }
            } else if (arg == L"--compressor") {
                auto encoder = EncoderNamed(*v);
                if (!encoder) {
                    error = L"--compressor takes zlib, libdeflate or zopfli, not " + *v;
                    return std::nullopt;
                }
                a.encoder = *encoder;
            } else a.output = *v;
        } else if (arg.size() > 1 && arg[0] == L'-') {
            // A lone "-" does not get here; it is taken as the project.
            error = L"unknown option " + arg;
            return std::nullopt;
        } else if (a.project.empty()) {
            a.project = arg;
        } else {
            error = L"more than one project: " + a.project + L", " + arg;
            return std::nullopt;
        }
    }
    // Help needs neither project nor output, but a wrong option anywhere on the command line has
    // already failed above.
    if (a.help) return a;
    // The first complaint wins, and the error text alone decides: the result of
    // CheckSigningOptions is not used, so it must set error whenever it refuses.
    if (a.project.empty()) error = L"no project folder given";
    else if (a.output.empty()) error = L"no output given (-o OUTPUT)";
    else if (CheckCompression(a, error)) CheckSigningOptions(a.signing, error);
    if (!error.empty()) return std::nullopt;
    return a;
}

// --build-date, else SOURCE_DATE_EPOCH for reproducible builds, else today.
std::optional<std::wstring> ChooseBuildDate(const Arguments& a, std::wstring& error) {
    // A value that is given but malformed is an error; it does not fall through to the next source
    // of the date.
    if (!a.buildDate.empty()) {
        if (IsBuildDate(a.buildDate)) return a.buildDate;
        error = L"--build-date takes YYYYMMDD, not " + a.buildDate;
        return std::nullopt;
    }
    // A variable that is set but empty counts as not set.
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
        if (auto seconds = ParseEpochSeconds(epoch)) return BuildDateFromEpoch(*seconds);
        error = L"SOURCE_DATE_EPOCH is not a number of seconds: " + Widen(epoch);
        return std::nullopt;
    }
    return TodayBuildDate();
}

// Returns 2 for mistakes on the command line or in the build date, and 1 once the project itself
// is being loaded or built.
int Run(const std::vector<std::wstring>& args) {
    std::wstring error;
    auto a = ParseArguments(args, error);
    if (a && a->help) {
        WriteErr(kUsage);
        return 0;
    }
    // Without arguments no date is chosen, so error keeps the parser's message.
    auto date = a ? ChooseBuildDate(*a, error) : std::nullopt;
    if (!a || !date) {
        WriteErr(L"qzbuild: " + error + L"\nTry qzbuild --help.\n");
        return 2;
    }

    Diagnostics diagnostics;
    // Prints all collected diagnostics, so each way out of the function calls it just once.
    auto report = [&] {
        for (const auto& d : diagnostics.Items())
            WriteErr(FormatDiagnostic(d) + L"\n");
    };
    auto project = LoadProject(a->project, diagnostics);
    if (!project) {
        report();
        return 1;
    }

    BuildOptions options;
    options.output = a->output;
    options.engine = a->engine.empty() ? DefaultEngine(a->x64) : a->engine;
    // Follows from the engine actually chosen, so with --engine the uninstaller is looked for
    // beside that file.
    const std::wstring uninstaller = UninstallerBeside(options.engine);
    // The call stands first in the condition, so that --quiet hides only the message and the
    // uninstaller is still added. It must come before BuildSetup, which gets the project with the
    // item in it.
    if (AddUninstaller(*project, uninstaller, diagnostics) && !a->quiet)
        WriteErr(L"qzbuild: adding " + std::wstring(a->signing.Any() ? L"a signed copy of " : L"") + uninstaller +
                 L" as " + std::wstring(kUninstallerDestination) + L"\n");
    // Stops for a missing uninstaller, which the false result above does not reveal, and for
    // errors noted while a project was still returned.
    if (diagnostics.HasErrors()) {
        report();
        return 1;
    }
    options.compression = {a->encoder, a->level.value_or(LevelsOf(a->encoder).standard)};
    options.buildDate = *date;
    // options.sign is left unset when no signing option was given. The lambda refers to a, which
    // outlives the BuildSetup call below.
    if (a->signing.Any())
        options.sign = [&](const std::wstring& path, std::wstring& signError) {
            return SignFile(a->signing, path, signError);
        };
    // -1 equals no percentage, so 0% is shown too; if it is still -1 after the build, no progress
    // line was drawn.
    int shownPercent = -1;
    if (!a->quiet && ErrorsGoToTerminal()) {
        options.progress = [&](uint64_t done, uint64_t total) {
            // This also keeps a total of 0 away from the division below.
            if (total < kProgressThreshold) return;
            // 16 MiB done of 64 MiB gives 25; the fraction is dropped.
            int percent = static_cast<int>(done * 100 / total);
            // Blocks arrive far more often than the percentage changes, so the line is redrawn
            // only for a new number.
            if (percent == shownPercent) return;
            shownPercent = percent;
            // The carriage return puts the new text over the old on the same line.
            WriteErr(L"\rqzbuild: packing " + std::to_wstring(percent) + L"%");
        };
    }
    auto layout = BuildSetup(*project, options, diagnostics);
    // Ends the progress line, so that the diagnostics start on a line of their own.
    if (shownPercent >= 0) WriteErr(L"\n");
    // Runs after a successful build as well, since warnings may have been collected.
    report();
    return layout ? 0 : 1;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
    // Leaves out the program's name; Windows passes the arguments as wide text already.
    std::vector<std::wstring> args(argv + 1, argv + argc);
    return Run(args);
}
#else
int main(int argc, char** argv) {
    std::vector<std::wstring> args;
    // Options and paths alike go through WidenPath, since nothing tells them apart yet.
    for (int i = 1; i < argc; ++i) args.push_back(qz::WidenPath(argv[i]));
    return Run(args);
}
#endif
