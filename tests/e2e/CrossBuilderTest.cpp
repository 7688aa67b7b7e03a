// The builder cross-built for Windows (builder/qzbuild.exe beside the engine: i686 for the
// product's run, x86_64 for the twin's) makes, under Wine, the very bytes the native builder
// makes from the same project.
#include <gtest/gtest.h>

#include "InstallSetups.h"
#include "builder/Project.h"
#include "builder/Uninstaller.h"

namespace fs = std::filesystem;
using namespace qz::e2e;

namespace {

TEST(CrossBuilder, BuildsTheDemoByteForByteAsTheNativeBuilder) {
    const fs::path demo = fs::path(QZ_SOURCE_DIR) / "examples/demo";
    const fs::path dir = ScratchDir();
    const std::string buildDate = "20260101";

    qz::build::Diagnostics diagnostics;
    auto project = qz::build::LoadProject(demo.wstring(), diagnostics);
    ASSERT_TRUE(project);
    qz::build::BuildOptions options;
    options.output = (dir / "native.exe").wstring();
    options.engine = SetupExe().wstring();
    options.buildDate = qz::DecodeUtf8(buildDate);
    // Both builders bring the uninstaller beside the engine.
    ASSERT_TRUE(qz::build::AddUninstaller(*project, qz::build::UninstallerBeside(options.engine), diagnostics));
    ASSERT_TRUE(qz::build::BuildSetup(*project, options, diagnostics));

    const RunResult run = RunWine((EngineDir() / "builder" / "qzbuild.exe").string(),
                                  {"--quiet", "--engine", ToWinePath(SetupExe()), "--build-date", buildDate, "-o",
                                   ToWinePath(dir / "cross.exe"), ToWinePath(demo)},
                                  120);
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    const std::string native = ReadBytes(dir / "native.exe"), cross = ReadBytes(dir / "cross.exe");
    EXPECT_GT(native.size(), fs::file_size(SetupExe()));
    EXPECT_TRUE(native == cross) << "sizes " << native.size() << " and " << cross.size();
}

// What the builder refuses or warns about before it reads a file holds on Windows too: a name
// that Windows opens as a device or a pipe (reading it would wait, or read without end) is
// refused, and a link that leads out of the project is pointed out.
TEST(CrossBuilder, RefusesDevicesAndPipesAndWarnsAboutLinksOutOfTheProject) {
    const fs::path dir = ScratchDir();
    const fs::path project = dir / "project";
    fs::copy(fs::path(QZ_SOURCE_DIR) / "examples/demo", project, fs::copy_options::recursive);
    WriteBytes(project / "files/con.txt", "a file on the disk, the console to Windows");
    WriteBytes(dir / "outside/secret.txt", "not for shipping");
    fs::create_symlink(dir / "outside/secret.txt", project / "files/linked.txt");
    const std::string config = ReadBytes(project / "qzsetup.ini");
    const std::string entry = "?files/readme.txt?";
    struct Case {
        std::string source;
        int exitStatus;
        std::string message;
    };
    const Case cases[] = {
        {"files/con.txt", 1, "\\files\\con.txt is a device, not a regular file"},
        {"\\\\.\\pipe\\qz-build", 1, ": [Files] entry \"0\": \\\\.\\pipe\\qz-build is a FIFO (named pipe), not a regular file"},
        {"files/linked.txt", 0, "\\files\\linked.txt leads by a symbolic link to "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        std::string changed = config;
        changed.replace(changed.find(entry), entry.size(), "?" + c.source + "?");
        WriteBytes(project / "qzsetup.ini", changed);
        const RunResult run = RunWine((EngineDir() / "builder" / "qzbuild.exe").string(),
                                      {"--quiet", "--engine", ToWinePath(SetupExe()), "-o", ToWinePath(dir / "setup.exe"),
                                       ToWinePath(project)},
                                      60);
        EXPECT_EQ(run.exitStatus, c.exitStatus) << run.errors;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    }
}

}  // namespace
