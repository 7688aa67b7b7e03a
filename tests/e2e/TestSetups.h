// Builds small setups for the end-to-end tests with the builder library and the x86_64 engine.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "WineHarness.h"
#include "builder/Compression.h"

namespace qz::e2e {

// A project: its configuration, header files on top of the demo's language file and bitmaps,
// and the files to ship (project-relative path -> bytes).
struct TestProject {
    std::string config;
    std::map<std::string, std::string> header = {};
    std::map<std::string, std::string> files = {};
    bool demoHeader = true;
};

// A minimal configuration: product "Test App" 1.0.
std::string BasicConfig(const std::string& extraSetupKeys = "");

// Writes the project into `folder`/project and builds `folder`/setup.exe (zlib's level 6 unless
// told); throws std::runtime_error with the builder's messages when the build fails.
std::filesystem::path BuildTestSetup(const TestProject& project, const std::filesystem::path& folder,
                                     build::Compression compression = {build::Encoder::Zlib, 6});

// Closing the wizard before its end asks whether to abort: answered Yes (English and German).
void AnswerExitQuestion(DriverOptions& options);
// The boxes a run showed, without that question.
std::vector<Box> OtherBoxes(const DriverResult& result);

std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

// The setups' working folders in the user's temporary folder: "QZTMP###", or with more digits.
std::vector<std::string> SetupTempDirs();
// The folders in the user's temporary folder in which uninstallers ran their copies,
// "QZUNTMP" and sixteen hexadecimal digits.
std::vector<std::string> UninstallerCopyFolders();

// Removes what runs leave in the user's temporary folder: working folders, the uninstallers'
// copies and the setup log.
void RemoveRunLeftovers();

// Base of the tests that run setups: a scratch folder of the test's own, and nothing of another
// run in the user's temporary folder, before and after the test.
class SetupRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = ScratchDir();
        RemoveRunLeftovers();
    }
    void TearDown() override { RemoveRunLeftovers(); }

    std::filesystem::path dir_;
};

}  // namespace qz::e2e
