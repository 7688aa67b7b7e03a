// The release folder an author downloads: on its own, both of its builders make the same setup
// from the demo project, and that setup installs.
#include <gtest/gtest.h>

#include "InstallSetups.h"

namespace fs = std::filesystem;
using namespace qz::e2e;

namespace {

TEST(Release, TheFolderAloneBuildsTheDemoWithBothBuildersAndTheSetupInstalls) {
    // The release carries the shipped engines and the i686 qzbuild.exe: 32-bit Wine runs them.
    if (!ProductEngine()) GTEST_SKIP() << "the release's programs are 32-bit: product run only";
    const fs::path dir = ScratchDir();
    const RunResult made = RunNative("/bin/bash", {(fs::path(QZ_SOURCE_DIR) / "release/make-release.sh").string(),
                                                   BinaryDir().string(), (dir / "out").string()},
                                     300);
    ASSERT_EQ(made.exitStatus, 0) << made.output << made.errors;
    fs::path zip;
    for (const auto& entry : fs::directory_iterator(dir / "out"))
        if (entry.path().extension() == ".zip") zip = entry.path();
    ASSERT_FALSE(zip.empty());
    // Away from the build tree, as a download is.
    const fs::path alone = dir / "alone";
    fs::rename(zip.parent_path() / zip.stem(), alone);
    for (const char* name : {"qzbuild", "qzbuild.exe", "Setup.exe", "Setup-x64.exe", "Uninstall.exe", "Uninstall-x64.exe",
                             "GUIDE.md", "demo/qzsetup.ini"})
        EXPECT_TRUE(fs::exists(alone / name)) << name;

    const std::string date = "20260101";
    const RunResult native = RunNative((alone / "qzbuild").string(),
                                       {"--quiet", "--build-date", date, "-o", (dir / "native.exe").string(),
                                        (alone / "demo").string()});
    ASSERT_EQ(native.exitStatus, 0) << native.output << native.errors;
    const RunResult cross = RunWine((alone / "qzbuild.exe").string(),
                                    {"--quiet", "--build-date", date, "-o", ToWinePath(dir / "cross.exe"),
                                     ToWinePath(alone / "demo")},
                                    120);
    ASSERT_EQ(cross.exitStatus, 0) << cross.output << cross.errors;
    const std::string setup = ReadBytes(dir / "native.exe");
    EXPECT_TRUE(setup == ReadBytes(dir / "cross.exe"));
    // Made with the release's engine, not the build tree's.
    EXPECT_EQ(setup.substr(0, fs::file_size(alone / "Setup.exe")), ReadBytes(alone / "Setup.exe"));

    ForgetDemoPlaces();
    const fs::path app = dir / "app";
    auto r = RunUnderDriver((dir / "native.exe").string(), {"/S", "/D", WinPath(app)});
    EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
    EXPECT_EQ(ReadBytes(app / "notes.txt"), ReadBytes(alone / "demo/files/notes.txt"));
    // The uninstaller of the release came along.
    EXPECT_TRUE(ReadBytes(app / "Uninstall.exe") == ReadBytes(alone / "Uninstall.exe"));
    ForgetDemoInstallation();
}

}  // namespace
