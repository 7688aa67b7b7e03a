// Setups built with each deflate encoder of the builder install the same files: the engine
// inflates them all with zlib.
#include <gtest/gtest.h>

#include <random>

#include "InstallSetups.h"

namespace fs = std::filesystem;
using namespace qz::e2e;
using qz::build::Compression;
using qz::build::Encoder;

namespace {

// The seed is fixed, and mt19937 gives the same sequence with every standard library, so each run
// packs the same bytes. The cast keeps the low 8 bits of each number, which leaves deflate next to
// nothing to shorten.
std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

// Text larger than the builder's read block, so that an entry is put together from several.
std::string Text(size_t size) {
    std::string text;
    for (int line = 0; text.size() < size; ++line)
        text += "line " + std::to_string(line * 7919 % 1000) + " of the product's notes\r\n";
    // The loop stops at or past the size, so the last line is cut to make the length exact.
    text.resize(size);
    return text;
}

class Compressor : public SetupRunTest {};

TEST_F(Compressor, EveryEncodersSetupInstallsTheSameFiles) {
    TestProject project{
        BasicConfig("Uninstall=1\r\n") +
        "[Files]\r\n0=<InstallDir>\\notes.txt?files/notes.txt?1?-1\r\n"
        "1=<InstallDir>\\data\\noise.bin?files/noise.bin?1?-1\r\n"
        "2=<InstallDir>\\empty.txt?files/empty.txt?1?-1\r\n"};
    project.files = {{"files/notes.txt", Text((1 << 20) + 12345)},
                     {"files/noise.bin", RandomBytes(200000, 7)},
                     {"files/empty.txt", ""}};
    // Zlib has to stay first: its round fills zlibSetup, which the later rounds compare with.
    const Compression encoders[] = {{Encoder::Zlib, 9}, {Encoder::Libdeflate, 12}, {Encoder::Zopfli, 1}};
    std::string zlibSetup;
    for (const Compression& compression : encoders) {
        const std::string name = qz::NarrowPath(qz::build::EncoderName(compression.encoder));
        SCOPED_TRACE(name);
        // A folder for each encoder keeps files installed in an earlier round from satisfying the
        // checks of a later one.
        const fs::path folder = dir_ / name;
        const fs::path app = folder / "app";
        const fs::path setup = BuildTestSetup(project, folder, compression);
        const std::string bytes = ReadBytes(setup);
        // Different bytes show that the chosen encoder really ran; otherwise the loop could
        // install zlib's setup three times and still pass.
        if (compression.encoder == Encoder::Zlib) zlibSetup = bytes;
        else EXPECT_NE(bytes, zlibSetup) << "the encoder made zlib's bytes";

        auto r = RunUnderDriver(setup.string(), {"/S", "/D", WinPath(app)});
        ASSERT_FALSE(r.timedOut) << r.rawOutput;
        EXPECT_EQ(r.exitCode, 0u) << r.rawOutput;
        EXPECT_TRUE(r.boxes.empty()) << r.rawOutput;
        EXPECT_EQ(ReadBytes(app / "notes.txt"), project.files["files/notes.txt"]);
        EXPECT_EQ(ReadBytes(app / "data/noise.bin"), project.files["files/noise.bin"]);
        EXPECT_TRUE(fs::exists(app / "empty.txt"));
        EXPECT_EQ(fs::file_size(app / "empty.txt"), 0u);
    }
}

// The Windows builder has zlib only: it names what it lacks and builds nothing.
TEST(CompressorCrossBuilder, RefusesTheEncodersItLacks) {
    const fs::path demo = fs::path(QZ_SOURCE_DIR) / "examples/demo";
    const fs::path dir = ScratchDir();
    for (const char* encoder : {"libdeflate", "zopfli"}) {
        SCOPED_TRACE(encoder);
        const RunResult run = RunWine((EngineDir() / "builder" / "qzbuild.exe").string(),
                                      {"--quiet", "--engine", ToWinePath(SetupExe()), "--compressor", encoder,
                                       "-o", ToWinePath(dir / "setup.exe"), ToWinePath(demo)},
                                      120);
        EXPECT_EQ(run.exitStatus, 2) << run.output << run.errors;
        EXPECT_NE(run.errors.find(std::string("built without ") + encoder), std::string::npos) << run.errors;
        // Both rounds name the same output, so a file left by the first would fail the second as
        // well.
        EXPECT_FALSE(fs::exists(dir / "setup.exe"));
    }
}

}  // namespace
