// Signing the finished setup (Authenticode): with osslsigncode and the author's certificate
// and key or PKCS#12 file, or with the author's own command. The signature goes after the
// trailer, into the certificate table, where the engine's search for the trailer never looks.
#pragma once
#include <string>
#include <vector>

namespace qz::build {

struct SigningOptions {
    std::wstring cert, key;             // --sign-cert, --sign-key
    std::wstring pkcs12;                // --sign-pkcs12
    std::wstring passFile, passEnv;     // --sign-pass-file, --sign-pass-env
    std::vector<std::wstring> timestamps;  // --timestamp, each one tried in turn
    bool nested = false;                // --sign-nested: SHA-1 signature with a SHA-256 one nested
    std::wstring command;               // --sign-command

    bool Any() const;
    bool WithOsslsigncode() const { return !cert.empty() || !pkcs12.empty(); }
};

// When args[i] is a signing option, reads it (and its value, moving i on to it) into
// `options` and returns true; `error` is set when the value is missing.
bool ReadSigningOption(const std::vector<std::wstring>& args, size_t& i, SigningOptions& options,
                       std::wstring& error);
// Whether the options given go together and are complete; else `error` says why.
bool CheckSigningOptions(const SigningOptions& options, std::wstring& error);

// The command line of one osslsigncode run that signs `in` into `out` with `digest` ("sha1",
// "sha256"), adding the signature to the existing one when `nest`. A password is never part
// of it: "-readpass FILE" names the password file, "-readpass -" reads the password from
// standard input.
std::vector<std::string> OsslsigncodeArguments(const SigningOptions& options, const char* digest, bool nest,
                                               const std::wstring& in, const std::wstring& out);
// The shell command line that runs --sign-command on `file`: the file's path is the shell's
// "$1", put where the command says {file}, else after it; never part of the command text.
std::vector<std::string> SignCommandArguments(const std::wstring& command, const std::wstring& file);

// Signs the file at `path` in place. False with `error` when it could not be signed; the file
// is then unsigned or damaged and must not be used.
bool SignFile(const SigningOptions& options, const std::wstring& path, std::wstring& error);

}  // namespace qz::build
