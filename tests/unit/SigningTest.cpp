// Signing options of qzbuild, the osslsigncode and --sign-command command lines, and what a
// build leaves when signing succeeds or fails.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TestFolder.h"
#include "builder/Signing.h"
#include "core/payload/PayloadTrailer.h"
#include "platform/FileIO.h"
#include "platform/Process.h"

using qz::build::SigningOptions;
using qztest::TestFolder;
using Strings = std::vector<std::string>;

namespace {

// Reads the signing options of `args` the way qzbuild does; the error, empty when accepted.
std::string SigningError(const std::vector<std::wstring>& args, SigningOptions* read = nullptr) {
    SigningOptions options;
    std::wstring error;
    // The index goes in with the whole list so that an option followed by a value can use up both;
    // otherwise "c.pem" would be tried as an option of its own. An error set by the reader ends
    // the loop through its condition.
    for (size_t i = 0; i < args.size() && error.empty(); ++i)
        if (!qz::build::ReadSigningOption(args, i, options, error)) error = L"not a signing option: " + args[i];
    // The check of combinations runs only on options that were read without error, so the first
    // message is the one reported.
    if (error.empty()) qz::build::CheckSigningOptions(options, error);
    if (read) *read = options;
    return qz::NarrowPath(error);
}

TEST(SigningOptions, CombinationsAreCheckedBeforeBuilding) {
    // The arguments of one command line and the outcome expected for them. Rows that fail while
    // reading, such as a missing or empty value, stand beside rows that fail only in the check of
    // combinations.
    struct Case {
        std::vector<std::wstring> args;
        const char* error;  // part of the message; "" when accepted
    };
    const Case cases[] = {
        {{}, ""},
        {{L"--sign-cert", L"c.pem", L"--sign-key", L"k.pem"}, ""},
        {{L"--sign-cert", L"c.pem", L"--sign-key", L"k.pem", L"--sign-pass-file", L"p", L"--sign-nested",
          L"--timestamp", L"http://a", L"--timestamp", L"http://b"}, ""},
        {{L"--sign-pkcs12", L"id.p12", L"--sign-pass-env", L"PW"}, ""},
        {{L"--sign-command", L"signtool sign {file}"}, ""},
        {{L"--sign-cert", L"c.pem"}, "--sign-cert and --sign-key go together"},
        {{L"--sign-key", L"k.pem"}, "--sign-cert and --sign-key go together"},
        {{L"--sign-cert", L"c.pem", L"--sign-key", L"k.pem", L"--sign-pkcs12", L"id.p12"}, "exclude each other"},
        {{L"--sign-pkcs12", L"id.p12", L"--sign-pass-file", L"p", L"--sign-pass-env", L"PW"}, "exclude each other"},
        {{L"--sign-pkcs12", L"id.p12", L"--sign-command", L"x"}, "--sign-command excludes"},
        {{L"--sign-pass-env", L"PW"}, "need --sign-cert or --sign-pkcs12"},
        {{L"--timestamp", L"http://a"}, "need --sign-cert or --sign-pkcs12"},
        {{L"--sign-command", L"x", L"--sign-nested"}, "need --sign-cert or --sign-pkcs12"},
        {{L"--sign-pkcs12"}, "--sign-pkcs12 needs a value"},
        {{L"--sign-command", L""}, "--sign-command needs a value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qz::NarrowPath(c.args.empty() ? L"(none)" : c.args.front()));
        const std::string error = SigningError(c.args);
        // An empty expectation needs its own branch: find("") succeeds in every string, so a row
        // meant to be accepted would pass with any error at all.
        if (*c.error) EXPECT_NE(error.find(c.error), std::string::npos) << error;
        else EXPECT_EQ(error, "");
    }
}

TEST(SigningOptions, OsslsigncodeGetsFilesAndUrlsButNeverThePassword) {
    // The variable really holds a password here, so the search for it in the arguments below has
    // something to find. The last argument replaces a value already in the environment.
    setenv("QZ_TEST_SIGN_PASSWORD", "s3cret", 1);
    // The digest and the nest flag are passed per call, apart from the options, so each row states
    // them itself.
    struct Case {
        std::vector<std::wstring> args;
        const char* digest;
        bool nest;
        Strings expected;
    };
    // A password file is named after -readpass, while a password from the environment leaves just
    // "-" there. Each timestamp URL gets its own -ts, in the order given.
    const Case cases[] = {
        {{L"--sign-cert", L"my cert.pem", L"--sign-key", L"key.der"}, "sha256", false,
         {"osslsigncode", "sign", "-certs", "my cert.pem", "-key", "key.der", "-h", "sha256",
          "-in", "in.exe", "-out", "out.exe"}},
        {{L"--sign-pkcs12", L"id.p12", L"--sign-pass-env", L"QZ_TEST_SIGN_PASSWORD"}, "sha256", false,
         {"osslsigncode", "sign", "-pkcs12", "id.p12", "-readpass", "-", "-h", "sha256",
          "-in", "in.exe", "-out", "out.exe"}},
        {{L"--sign-cert", L"c.pem", L"--sign-key", L"k.pem", L"--sign-pass-file", L"pass.txt",
          L"--timestamp", L"http://ts.one", L"--timestamp", L"http://ts.two", L"--sign-nested"}, "sha1", true,
         {"osslsigncode", "sign", "-certs", "c.pem", "-key", "k.pem", "-readpass", "pass.txt", "-h", "sha1",
          "-nest", "-ts", "http://ts.one", "-ts", "http://ts.two", "-in", "in.exe", "-out", "out.exe"}},
    };
    for (const auto& c : cases) {
        SigningOptions options;
        ASSERT_EQ(SigningError(c.args, &options), "");
        const Strings args = qz::build::OsslsigncodeArguments(options, c.digest, c.nest, L"in.exe", L"out.exe");
        // The whole list is compared, order included. A path with a blank, such as "my cert.pem",
        // has to stay one element, without quotes added.
        EXPECT_EQ(args, c.expected);
        for (const auto& arg : args) EXPECT_EQ(arg.find("s3cret"), std::string::npos);
    }
    unsetenv("QZ_TEST_SIGN_PASSWORD");
}

// The setup's path reaches the author's command as one argument, whatever it holds.
TEST(SignCommand, FilePathIsOneArgumentNeverCommandText) {
    TestFolder dir;
    // Each part of this name would do harm if a shell read it as text: the quotes would end a
    // string, both touch forms would run, and the semicolon would start a new command.
    const std::wstring file = dir.Path("it's a \"setup\" $(touch injected) `touch injected`;.exe");
    // With {file} the path goes where the mark stands; without it the path is added at the end.
    // Both forms must therefore append to the same file.
    for (const std::wstring command : {L"printf 'signed' >> {file}", L"printf 'signed' >>"}) {
        // Written afresh in each round, since both commands append: otherwise the second round
        // would read "unsigned signedsigned".
        ASSERT_TRUE(qz::WriteWholeFile(file, "unsigned "));
        EXPECT_EQ(qz::RunProgram(qz::build::SignCommandArguments(command, file)), 0);
        EXPECT_EQ(qz::ReadWholeFile(file).value_or(""), "unsigned signed");
        // A touch that did run would leave its file in the working directory of the shell, so both
        // the scratch folder and the current directory are looked at.
        EXPECT_FALSE(std::filesystem::exists(dir.FsPath() / "injected"));
        EXPECT_FALSE(std::filesystem::exists("injected"));
    }
}

TEST(RunProgram, InputExitStatusAndMissingProgram) {
    TestFolder dir;
    const std::string out = qz::NarrowPath(dir.Path("out.txt"));
    // The "sh" after the script becomes $0 and the output path $1. The script copies its standard
    // input to that file, which shows that the second argument of RunProgram arrives unchanged,
    // and 3 is passed back as the exit status.
    EXPECT_EQ(qz::RunProgram({"sh", "-c", "cat > \"$1\"; exit 3", "sh", out}, "pass word"), 3);
    EXPECT_EQ(qz::ReadWholeFile(dir.Path("out.txt")).value_or(""), "pass word");
    // The script alone would exit with 0, so the missing result comes from the input being one
    // byte over the limit.
    EXPECT_EQ(qz::RunProgram({"sh", "-c", "exit 0"}, std::string(qz::kMaxProgramInput + 1, 'x')), std::nullopt);
    EXPECT_EQ(qz::RunProgram({"qz-no-such-program-here"}), std::nullopt);
    // The shell kills itself. An end by signal has no exit status and is reported like a program
    // that could not be started, not as a number.
    EXPECT_EQ(qz::RunProgram({"sh", "-c", "kill -9 $$"}), std::nullopt);
}

// qzbuild signs the temporary file before renaming it: a failed signing leaves the previous
// setup as it was, and a signed setup (bytes after the trailer) still has its trailer found.
TEST(SignedBuild, SigningHappensBeforeTheRename) {
    const std::string qzbuild = QZ_BINARY_DIR "/builder/qzbuild";
    // Skipping leaves the test at once, so a build tree without the builder does not count as a
    // failure.
    if (!std::filesystem::exists(qzbuild)) GTEST_SKIP() << "qzbuild is not built";
    TestFolder dir;
    std::filesystem::create_directories(dir.FsPath() / "proj/header");
    ASSERT_TRUE(qz::WriteWholeFile(dir.Path("proj/qzsetup.ini"), "[Setup]\r\nAppName=A\r\nAppVersion=1\r\n"));
    ASSERT_TRUE(qz::WriteWholeFile(dir.Path("proj/header/Englishqz.lng"), "[Info]\r\nLanguage=English\r\n"));
    ASSERT_TRUE(qz::WriteWholeFile(dir.Path("proj/header/qzwizard.bmp"), "BM wizard"));
    ASSERT_TRUE(qz::WriteWholeFile(dir.Path("proj/header/qzheader.bmp"), "BM header"));
    ASSERT_TRUE(qz::WriteWholeFile(dir.Path("engine.exe"), "MZ" + std::string(2000, 'e')));
    // Stands for the setup of an earlier build; the failed signing below must leave these bytes
    // alone.
    ASSERT_TRUE(qz::WriteWholeFile(dir.Path("setup.exe"), "previous"));
    auto build = [&](const std::string& command) {
        // The command is put between single quotes for the outer shell, so it must not contain any
        // itself; the commands below use double quotes for that reason.
        const std::string line = "'" + qzbuild + "' -q --engine '" + qz::NarrowPath(dir.Path("engine.exe")) +
                                 "' --sign-command '" + command + "' -o '" + qz::NarrowPath(dir.Path("setup.exe")) +
                                 "' '" + qz::NarrowPath(dir.Path("proj")) + "' 2>'" +
                                 qz::NarrowPath(dir.Path("err.txt")) + "'";
        const int status = std::system(line.c_str());
        // std::system returns a wait status, not the exit code: an exit with 1 has to be unpacked
        // first. A shell ended by a signal gives -1, which matches no expectation here.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };

    // The command fails only for a name ending in .part. Had the final name been signed, it would
    // exit with 0 and the build would succeed. The builder itself returns 1, and the 7 appears
    // only in its message.
    EXPECT_EQ(build("case {file} in *.part) exit 7;; esac; exit 0"), 1);
    EXPECT_NE(qz::ReadWholeFile(dir.Path("err.txt")).value_or("").find("--sign-command failed with exit status 7"),
              std::string::npos);
    EXPECT_EQ(qz::ReadWholeFile(dir.Path("setup.exe")).value_or(""), "previous");
    EXPECT_FALSE(std::filesystem::exists(dir.FsPath() / "setup.exe.part"));

    const std::string signature(3000, 'S');  // as large as a certificate table
    EXPECT_EQ(build("printf \"%s\" " + signature + " >> {file}"), 0);
    const std::string setup = qz::ReadWholeFile(dir.Path("setup.exe")).value_or("");
    // Guards the subtraction below: a shorter file would wrap the unsigned difference and make
    // substr throw.
    ASSERT_GT(setup.size(), signature.size());
    EXPECT_EQ(setup.substr(setup.size() - signature.size()), signature);
    qz::InFile in(dir.Path("setup.exe"));
    auto trailer = qz::FindPayloadTrailer(in);
    ASSERT_TRUE(trailer);
    // The trailer has to be found directly before the added bytes. In a file of 8000 bytes, for
    // example, the signature starts at 5000, and the trailer kTrailerSize bytes before that.
    EXPECT_EQ(trailer->offset, setup.size() - signature.size() - qz::kTrailerSize);
}

}  // namespace
