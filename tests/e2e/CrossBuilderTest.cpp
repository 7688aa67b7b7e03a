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

}  // namespace
