// Signed setups: qzbuild signs with osslsigncode and a self-signed code-signing certificate made
// here; the signature verifies, and the signed setup (also with two signatures) still finds its
// payload and installs silently, with its uninstaller signed as well. A payload planted in the
// certificate table, where the signature does not reach, is never run. The Windows builder
// refuses to sign.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>

#include "InstallSetups.h"
#include "core/payload/PayloadTrailer.h"
#include "core/payload/SecurityDirectory.h"

namespace fs = std::filesystem;
using namespace qz::e2e;

namespace {

constexpr char kPasswordVariable[] = "QZ_E2E_SIGN_PASSWORD";

std::string Quoted(const fs::path& path) {
    std::string quoted = "'";
    for (char c : path.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

uint32_t Get32(const std::string& bytes, size_t at) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);  // little-endian, as the hosts of these tests
    return value;
}
void Put32(std::string& bytes, size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

// The PE checksum: the file's 16-bit words summed with their carries folded back in (the
// checksum field counting as 0), plus the file's length.
uint32_t PeChecksum(std::string file, size_t checksumAt) {
    const size_t length = file.size();
    Put32(file, checksumAt, 0);
    if (file.size() % 2) file += '\0';
    uint32_t sum = 0;
    for (size_t i = 0; i < file.size(); i += 2) {
        sum += static_cast<unsigned char>(file[i]) | static_cast<unsigned char>(file[i + 1]) << 8;
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return sum + static_cast<uint32_t>(length);
}

// The header archive and trailer at the end of an unsigned setup.
std::string PayloadHeaderAndTrailer(const std::string& setup) {
    const auto trailer = qz::FindPayloadTrailer(qz::MemorySource(setup));
    if (!trailer) throw std::runtime_error("no trailer");
    return setup.substr(trailer->offset - trailer->headerSize, trailer->headerSize + qz::kTrailerSize);
}

// `planted` appended to the certificate table at the end of the signed `setup`, as an attacker
// can: the directory's size and the first certificate's dwLength enlarged by it (padded to 8
// bytes), the PE checksum made right again.
std::string PlantInCertificateTable(std::string setup, std::string planted) {
    const auto directory = qz::ReadSecurityDirectory(qz::MemorySource(setup));
    if (!directory || !directory->entryOffset || directory->tableOffset + directory->tableSize != setup.size())
        throw std::runtime_error("no certificate table at the end");
    planted.resize((planted.size() + 7) / 8 * 8, '\0');
    setup += planted;
    const auto grown = static_cast<uint32_t>(planted.size());
    Put32(setup, directory->entryOffset + 4, directory->tableSize + grown);
    Put32(setup, directory->tableOffset, Get32(setup, directory->tableOffset) + grown);
    const size_t checksumAt = Get32(setup, 0x3C) + 24 + 64;
    Put32(setup, checksumAt, PeChecksum(setup, checksumAt));
    return setup;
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
        TestProject project{BasicConfig("Uninstall=1\r\n") + "[Files]\r\n0=<InstallDir>\\app.txt?files/app.txt?1?-1\r\n"};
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
    int Verify(const fs::path& file) {
        return Shell("osslsigncode verify -CAfile " + Quoted(dir_ / "cert.pem") + " -in " + Quoted(file));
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
        ASSERT_EQ(Verify(setup), 0) << output_;
        EXPECT_NE(output_.find("Setup Test Author"), std::string::npos) << output_;
        EXPECT_NE(output_.find(c.signatures), std::string::npos) << output_;

        const fs::path app = dir_ / (std::string(c.name) + "-app");
        auto r = RunUnderDriver(setup.string(), {"/S", "/D", WinPath(app)});
        EXPECT_FALSE(r.timedOut) << r.rawOutput;
        EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
        EXPECT_EQ(ReadBytes(app / "app.txt"), "signed product\r\n");
        // The uninstaller that Add/Remove Programs starts carries the same signatures.
        EXPECT_EQ(Verify(app / "Uninstall.exe"), 0) << output_;
        EXPECT_NE(output_.find("Setup Test Author"), std::string::npos) << output_;
        EXPECT_NE(output_.find(c.signatures), std::string::npos) << output_;
    }
}

// The certificate table lies outside what the signature covers. A complete header archive and
// trailer of another setup planted there (the table's lengths enlarged, the checksum made
// right) leave the signature valid, but the setup runs its own payload: the other one's
// start-up command never runs.
TEST_F(SignedSetup, PayloadPlantedInTheCertificateTableIsNeverRun) {
    const fs::path marker = dir_ / "planted.txt";
    TestProject other{BasicConfig() + "[Commands]\r\n1=<SystemDir>\\cmd.exe*?/c echo planted > " +
                      WinPath(marker) + "*?Hide*?Before Installation*?Yes*?Any*?No\r\n"};
    const std::string planted = PayloadHeaderAndTrailer(ReadBytes(BuildTestSetup(other, dir_ / "other")));
    const fs::path setup = dir_ / "signed.exe";
    ASSERT_EQ(Build(Signer("cert"), setup), 0) << output_;
    WriteBytes(setup, PlantInCertificateTable(ReadBytes(setup), planted));
    EXPECT_EQ(Verify(setup), 0) << "osslsigncode no longer accepts the planted table: " << output_;

    const fs::path app = dir_ / "app";
    auto r = RunUnderDriver(setup.string(), {"/S", "/D", WinPath(app)});
    EXPECT_FALSE(r.timedOut) << r.rawOutput;
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    EXPECT_EQ(ReadBytes(app / "app.txt"), "signed product\r\n");
    EXPECT_FALSE(fs::exists(marker));
}

// A signing that fails leaves no setup that looks finished: the previous one stays. The
// uninstaller's copy is signed first, so it is the one that fails here.
TEST_F(SignedSetup, FailedSigningKeepsThePreviousSetup) {
    const fs::path setup = dir_ / "setup.exe";
    WriteBytes(setup, "previous");
    setenv(kPasswordVariable, "wrong", 1);
    EXPECT_EQ(Build(Signer("pkcs12"), setup), 1);
    EXPECT_NE(output_.find("cannot sign Uninstall.exe: osslsigncode failed"), std::string::npos) << output_;
    EXPECT_EQ(ReadBytes(setup), "previous");
    for (const char* left : {"setup.exe.part", "setup.exe.part.sig", "setup.exe.part.Uninstall.exe",
                             "setup.exe.part.Uninstall.exe.sig"})
        EXPECT_FALSE(fs::exists(dir_ / left)) << left;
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
