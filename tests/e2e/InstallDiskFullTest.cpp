// A full disk during the file phase: a 1 MiB tmpfs mapped to a Wine drive letter. Needs root
// for the mount; skipped otherwise.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <random>

#include "InstallSetups.h"

namespace fs = std::filesystem;
using namespace qz::e2e;
using Strings = std::vector<std::string>;

namespace {

// Installs a file that cannot fit on its target disk and checks that the failure leaves no
// half-written copy and spares an older one. SetUp mounts the small disk under the scratch folder,
// then links it into the Wine prefix's dosdevices, so the setup writes to a path such as Q:\app
// while the test reads the same files through disk_. SetUp can skip or fail part-way; link_ and
// mounted_ tell TearDown how much there is to undo.
class InstallDiskFull : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
        dir_ = ScratchDir();
        disk_ = dir_ / "disk";
        fs::create_directories(disk_);
        if (mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=1m") != 0) GTEST_SKIP() << "cannot mount a tmpfs";
        mounted_ = true;
        for (char letter = 'q'; letter <= 'y' && drive_.empty(); ++letter) {
            const fs::path link = Wine().prefix / "dosdevices" / (std::string(1, letter) + ":");
            std::error_code error;
            // symlink_status looks at the link itself, so a letter whose link points nowhere still
            // counts as taken.
            if (fs::exists(fs::symlink_status(link, error))) continue;
            fs::create_directory_symlink(disk_, link, error);
            // Set only once the link exists; a filled drive_ also ends the loop. Letter 'q' gives
            // "Q:".
            if (!error) link_ = link, drive_ = std::string(1, static_cast<char>(letter - 'a' + 'A')) + ":";
        }
        ASSERT_FALSE(drive_.empty()) << "no free drive letter";
        // Leftovers of earlier runs would fail the check for empty temporary folders at the end of
        // the test.
        for (const auto& name : SetupTempDirs()) fs::remove_all(UserTempDir() / name);
    }
    void TearDown() override {
        // With an error code the removal does not throw, so the unmount below is still reached.
        std::error_code error;
        if (!link_.empty()) fs::remove(link_, error);
        if (mounted_) umount(disk_.c_str());
    }

    fs::path dir_, disk_, link_;
    std::string drive_;
    bool mounted_ = false;
};

std::string RandomBytes(size_t size) {
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

TEST_F(InstallDiskFull, FailedWriteKeepsTheInstalledFile) {
    const std::string big = RandomBytes(2 << 20);  // does not compress, does not fit
    const std::string app = drive_ + "\\app";
    const fs::path setup = ComposeSetup(dir_ / "setup.exe", "Uninstall=1\r\n",
                                        {{"<InstallDir>\\big.bin?{size}?1?-1", FileArchive(big)},
                                         {"<InstallDir>\\small.txt?{size}?1?-1", FileArchive("small")}});
    for (bool installedBefore : {false, true}) {
        SCOPED_TRACE(installedBefore ? "replacing" : "new");
        fs::remove_all(disk_ / "app");
        // 200 KiB of old content fits on the disk; the 2 MiB replacement does not, whether or not
        // the old file is deleted first.
        if (installedBefore) WriteBytes(disk_ / "app/big.bin", std::string(200 << 10, 'o'));
        DriverOptions options;
        // Ignore gives up this one file and goes on, which is why the exit code is 0 and small.txt
        // still arrives.
        options.answers = {{"big.bin", "IGNORE"}};
        auto r = RunUnderDriver(setup.string(), {"/S", "/D", app}, options);
        EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
        ASSERT_EQ(r.boxes.size(), 1u) << r.rawOutput;
        EXPECT_EQ(r.boxes[0].text, "Error creating file:\r\n" + app + "\\big.bin\r\n\r\nAccess is denied.");
        EXPECT_EQ(r.boxes[0].buttons, (Strings{"Abort", "Retry", "Ignore"}));
        EXPECT_EQ(r.boxes[0].icon, "error");
        EXPECT_EQ(r.boxes[0].defaultButton, "Retry");
        Strings names;
        for (const auto& entry : fs::directory_iterator(disk_ / "app"))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        if (installedBefore) {
            EXPECT_EQ(names, (Strings{"Uninstall.ini", "big.bin", "small.txt"}));
            // The old file must survive byte for byte, so it may not be deleted or truncated
            // before the new one is completely written.
            EXPECT_EQ(ReadBytes(disk_ / "app/big.bin"), std::string(200 << 10, 'o'));
        } else {
            EXPECT_EQ(names, (Strings{"Uninstall.ini", "small.txt"}));  // no partial file
        }
        EXPECT_EQ(ReadBytes(disk_ / "app/small.txt"), "small");
        EXPECT_TRUE(SetupTempDirs().empty());
    }
}

}  // namespace
