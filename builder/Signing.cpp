/*
 * Turns the signing options of the command line into runs of a signing program. The options are
 * read one by one, then checked together, and SignFile finally signs a file in place with either
 * osslsigncode or the author's own shell command. CheckSigningOptions must pass before SignFile,
 * because the later functions resolve conflicting options silently by precedence. On Windows the
 * argument lists can still be built, but signing itself is refused.
 */
#include "builder/Signing.h"

#include <cstdlib>
#include <optional>

#include "core/text/TextCodec.h"
#include "platform/FileIO.h"
#ifndef _WIN32
#include "platform/Process.h"
#endif

namespace qz::build {
namespace {

// A path as a program's argument: on POSIX the bytes it names; the Windows builder signs
// nothing, but builds the same command lines.
std::string PathArgument(const std::wstring& path) {
#ifdef _WIN32
    return EncodeUtf8(path);
#else
    return NarrowPath(path);
#endif
}

}  // namespace

// Also true for options that cannot sign alone, such as a lone --timestamp, so that
// CheckSigningOptions gets to refuse them instead of treating the build as unsigned.
bool SigningOptions::Any() const {
    return WithOsslsigncode() || !key.empty() || !passFile.empty() || !passEnv.empty() ||
           !timestamps.empty() || nested || !command.empty();
}

// False means that the argument is no signing option and the caller may try it elsewhere. True
// means it was recognised, even when its value is missing, so the caller must look at `error` as
// well. `i` ends on the last word used: for "--sign-key k.pem" at 0 it becomes 1, and the caller's
// own step moves past it.
bool ReadSigningOption(const std::vector<std::wstring>& args, size_t& i, SigningOptions& options,
                       std::wstring& error) {
    const std::wstring& arg = args[i];
    if (arg == L"--sign-nested") {
        options.nested = true;
        return true;
    }
    std::wstring* target = arg == L"--sign-cert"        ? &options.cert
                           : arg == L"--sign-key"       ? &options.key
                           : arg == L"--sign-pkcs12"    ? &options.pkcs12
                           : arg == L"--sign-pass-file" ? &options.passFile
                           : arg == L"--sign-pass-env"  ? &options.passEnv
                           : arg == L"--sign-command"   ? &options.command
                                                        : nullptr;
    if (!target && arg != L"--timestamp") return false;
    if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = arg + L" needs a value";
        return true;
    }
    // A repeated option replaces its earlier value, whereas each --timestamp adds another address.
    if (target) *target = args[++i];
    else options.timestamps.push_back(args[++i]);
    return true;
}

bool CheckSigningOptions(const SigningOptions& o, std::wstring& error) {
    if (!o.Any()) return true;
#ifdef _WIN32
    error = L"signing is not supported by qzbuild on Windows: sign the finished setup with your own tool";
    return false;
#else
    // The chain reports only the first conflict it meets. The result is read from `error`, so the
    // caller must pass it in empty.
    if (!o.cert.empty() && !o.pkcs12.empty())
        error = L"--sign-cert and --sign-pkcs12 exclude each other";
    else if (o.cert.empty() != o.key.empty())
        error = L"--sign-cert and --sign-key go together";
    else if (!o.command.empty() && o.WithOsslsigncode())
        error = L"--sign-command excludes --sign-cert and --sign-pkcs12";
    else if (!o.passFile.empty() && !o.passEnv.empty())
        error = L"--sign-pass-file and --sign-pass-env exclude each other";
    else if (!o.WithOsslsigncode() && (!o.passFile.empty() || !o.passEnv.empty() || !o.timestamps.empty() || o.nested))
        error = L"--sign-pass-file, --sign-pass-env, --timestamp and --sign-nested need --sign-cert or --sign-pkcs12";
    return error.empty();
#endif
}

std::vector<std::string> OsslsigncodeArguments(const SigningOptions& o, const char* digest, bool nest,
                                               const std::wstring& in, const std::wstring& out) {
    std::vector<std::string> args{"osslsigncode", "sign"};
    auto add = [&](const char* option, const std::wstring& path) {
        args.push_back(option);
        args.push_back(PathArgument(path));
    };
    if (!o.pkcs12.empty()) {
        add("-pkcs12", o.pkcs12);
    } else {
        add("-certs", o.cert);
        add("-key", o.key);
    }
    // The "-" makes osslsigncode read the password from its standard input, where SignFile
    // supplies it. The two must stay in step.
    if (!o.passFile.empty()) add("-readpass", o.passFile);
    else if (!o.passEnv.empty()) args.insert(args.end(), {"-readpass", "-"});
    args.insert(args.end(), {"-h", digest});
    // Adds the signature beside the one already in the file; without it the new signature would
    // take the old one's place.
    if (nest) args.push_back("-nest");
    for (const auto& url : o.timestamps) add("-ts", url);
    add("-in", in);
    add("-out", out);
    return args;
}

// The path is handed to the shell as a parameter and never becomes part of the script text, so
// spaces and quotes in it need no escaping. After "-c" and the script, "qzbuild-sign" becomes $0
// and the path $1.
std::vector<std::string> SignCommandArguments(const std::wstring& command, const std::wstring& file) {
    std::string text = EncodeUtf8(command);
    constexpr std::string_view kPlaceholder = "{file}";
    bool placed = false;
    for (size_t at = text.find(kPlaceholder); at != std::string::npos; at = text.find(kPlaceholder, at)) {
        text.replace(at, kPlaceholder.size(), "\"$1\"");
        // Steps over the four characters just inserted. In "sign {file}" the match at 5 becomes
        // "$1" with its quotes, and the search goes on at 9.
        at += 4;
        placed = true;
    }
    if (!placed) text += " \"$1\"";
    return {"/bin/sh", "-c", text, "qzbuild-sign", PathArgument(file)};
}

#ifdef _WIN32
bool SignFile(const SigningOptions&, const std::wstring&, std::wstring& error) {
    error = L"signing is not supported by qzbuild on Windows";
    return false;
}
#else
namespace {

// No status means that the program could not be run at all, as opposed to running and reporting
// failure.
std::wstring Failure(const char* program, std::optional<int> status) {
    if (!status) return L"cannot run " + Widen(program) + L" (is it installed?)";
    return Widen(program) + L" failed with exit status " + std::to_wstring(*status);
}

// One osslsigncode run: `path` signed into a file beside it, which then replaces it.
bool SignOnce(const SigningOptions& o, const char* digest, bool nest, std::optional<std::string_view> password,
              const std::wstring& path, std::wstring& error) {
    const std::wstring signedPath = path + L".sig";
    auto status = RunProgram(OsslsigncodeArguments(o, digest, nest, path, signedPath), password);
    // An optional without a value also compares unequal to 0, so a program that did not start
    // takes this branch too. `path` itself has not been touched yet.
    if (status != 0) {
        (void)DeleteFileAt(signedPath);  // best-effort cleanup: the signing failed already
        error = Failure("osslsigncode", status);
        return false;
    }
    if (!ReplaceFileWith(signedPath, path)) {
        (void)DeleteFileAt(signedPath);  // best-effort cleanup: the replacement failed already
        error = L"cannot replace " + path + L" with its signed copy";
        return false;
    }
    return true;
}

}  // namespace

bool SignFile(const SigningOptions& o, const std::wstring& path, std::wstring& error) {
    if (!o.command.empty()) {
        auto status = RunProgram(SignCommandArguments(o.command, path));
        if (status == 0) return true;
        error = status ? L"--sign-command failed with exit status " + std::to_wstring(*status)
                       : std::wstring(L"cannot run --sign-command");
        return false;
    }
    // A password from the environment reaches osslsigncode through a pipe, never its arguments.
    std::optional<std::string_view> password;
    if (!o.passEnv.empty()) {
        const char* value = std::getenv(EncodeUtf8(o.passEnv).c_str());
        if (!value) {
            error = L"the environment variable " + o.passEnv + L" (--sign-pass-env) is not set";
            return false;
        }
        // Only a view of the environment's own text is kept, so the variable must not change until
        // the runs below are over. A variable that is set but empty counts as an empty password,
        // not as an error.
        password = value;
        if (password->size() > kMaxProgramInput) {
            error = L"the password in " + o.passEnv + L" is too long";
            return false;
        }
    }
    if (o.nested)  // the older digest first: Windows that knows only SHA-1 reads the first signature
        return SignOnce(o, "sha1", false, password, path, error) &&
               SignOnce(o, "sha256", true, password, path, error);
    return SignOnce(o, "sha256", false, password, path, error);
}
#endif

}  // namespace qz::build
