// Signed setups: qzbuild signs with osslsigncode and a self-signed code-signing certificate made
// here; the signature verifies, and the signed setup (also with two signatures) still finds its
// payload and installs silently. The Windows builder refuses to sign.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "InstallSetups.h"

namespace fs = std::filesystem;
using namespace qz::e2e;

namespace {

constexpr char kPasswordVariable[] = "QZ_E2E_SIGN_PASSWORD";

std::string Quoted(const fs::path& path) {
    std::string quoted = "'";
    for (char c : path.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

class SignedSetup : public SetupRunTest {
protected:
    void SetUp() override {
        SetupRunTest::SetUp();
        if (std::system("command -v osslsigncode >/dev/null && command -v openssl >/dev/null") != 0)
            GTEST_SKIP() << "osslsigncode or openssl is not installed (.ci/install-deps.sh installs them)";
        // A self-signed code-signing certificate, its key unencrypted, and both in a PKCS#12
        // file under a password.
        setenv(kPasswordVariable, "pass word 'with' $quotes", 1);
        ASSERT_EQ(Shell("openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj '/CN=Setup Test Author'"
                        " -addext extendedKeyUsage=codeSigning -addext keyUsage=digitalSignature -keyout " +
                        Quoted(dir_ / "key.pem") + " -out " + Quoted(dir_ / "cert.pem")),
                  0)
            << output_;
        ASSERT_EQ(Shell("openssl pkcs12 -export -in " + Quoted(dir_ / "cert.pem") + " -inkey " +
                        Quoted(dir_ / "key.pem") + " -out " + Quoted(dir_ / "author.p12") + " -passout env:" +
                        kPasswordVariable),
                  0)
            << output_;
        TestProject project{BasicConfig() + "[Files]\r\n0=<InstallDir>\\app.txt?files/app.txt?1?-1\r\n"};
        project.files = {{"files/app.txt", "signed product\r\n"}};
        BuildTestSetup(project, dir_);  // writes the project; the setup is built below, signed
    }
    void TearDown() override {
        unsetenv(kPasswordVariable);
        SetupRunTest::TearDown();
    }

    // Runs a shell command line; its output (both streams) in output_.
    int Shell(const std::string& line) {
        const fs::path log = dir_ / "output.txt";
        const int status = std::system((line + " >" + Quoted(log) + " 2>&1").c_str());
        output_ = ReadBytes(log);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int Build(const std::string& signOptions, const fs::path& setup) {
        return Shell(Quoted(BinaryDir() / "builder/qzbuild") + " -q --engine " + Quoted(SetupExe()) + " " +
                     signOptions + " -o " + Quoted(setup) + " " + Quoted(dir_ / "project"));
    }
    std::string Signer(const std::string& options) const {
        return options == "pkcs12" ? "--sign-pkcs12 " + Quoted(dir_ / "author.p12") + " --sign-pass-env " +
                                         kPasswordVariable
                                   : "--sign-cert " + Quoted(dir_ / "cert.pem") + " --sign-key " +
                                         Quoted(dir_ / "key.pem");
    }

    std::string output_;
};

TEST_F(SignedSetup, VerifiesAndInstallsWithOneOrTwoSignatures) {
    struct Case {
        const char* name;
        std::string options;
        const char* signatures;
    };
    const Case cases[] = {
        {"cert-key", Signer("cert"), "Number of verified signatures: 1"},
        {"pkcs12-env", Signer("pkcs12"), "Number of verified signatures: 1"},
        {"nested", Signer("cert") + " --sign-nested", "Number of verified signatures: 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path setup = dir_ / (std::string(c.name) + ".exe");
        ASSERT_EQ(Build(c.options, setup), 0) << output_;
        EXPECT_EQ(output_.find("pass word"), std::string::npos) << output_;
        ASSERT_EQ(Shell("osslsigncode verify -CAfile " + Quoted(dir_ / "cert.pem") + " -in " + Quoted(setup)), 0)
            << output_;
        EXPECT_NE(output_.find("Setup Test Author"), std::string::npos) << output_;
        EXPECT_NE(output_.find(c.signatures), std::string::npos) << output_;

        const fs::path app = dir_ / (std::string(c.name) + "-app");
        auto r = RunUnderDriver(setup.string(), {"/S", "/D", WinPath(app)});
        EXPECT_FALSE(r.timedOut) << r.rawOutput;
        EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
        EXPECT_EQ(ReadBytes(app / "app.txt"), "signed product\r\n");
    }
}

// A signing that fails leaves no setup that looks finished: the previous one stays.
TEST_F(SignedSetup, FailedSigningKeepsThePreviousSetup) {
    const fs::path setup = dir_ / "setup.exe";
    WriteBytes(setup, "previous");
    setenv(kPasswordVariable, "wrong", 1);
    EXPECT_EQ(Build(Signer("pkcs12"), setup), 1);
    EXPECT_NE(output_.find("cannot sign the setup: osslsigncode failed"), std::string::npos) << output_;
    EXPECT_EQ(ReadBytes(setup), "previous");
    EXPECT_FALSE(fs::exists(dir_ / "setup.exe.part"));
    EXPECT_FALSE(fs::exists(dir_ / "setup.exe.part.sig"));
}

}  // namespace

// The builder cross-built for Windows has no osslsigncode to call: it says so and builds nothing.
TEST(SignedSetupOnWindows, CrossBuiltBuilderRefusesToSign) {
    const fs::path dir = ScratchDir();
    const RunResult run = RunWine((EngineDir() / "builder" / "qzbuild.exe").string(),
                                  {"--sign-cert", "c.pem", "--sign-key", "k.pem", "-o", ToWinePath(dir / "setup.exe"),
                                   ToWinePath(fs::path(QZ_SOURCE_DIR) / "examples/demo")},
                                  120);
    EXPECT_EQ(run.exitStatus, 2) << run.output << run.errors;
    EXPECT_NE(run.errors.find("signing is not supported by qzbuild on Windows"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(dir / "setup.exe"));
}
