// What the builder reads and how it takes it: only regular files, links out of the project
// pointed out, a file that changes while it is read refused, every size and offset within what
// the setup format describes, destinations that Windows would read otherwise pointed out.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "BuilderFixture.h"
#include "builder/FileArchiveBatch.h"
#include "builder/PayloadWriter.h"

using namespace qztest;
namespace fs = std::filesystem;

namespace {

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
}

// A socket file at `path`, left behind when the descriptor is closed.
void MakeSocket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path.string();
    ASSERT_LT(name.size(), sizeof address.sun_path);
    name.copy(address.sun_path, name.size());
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

}  // namespace

// Refused before they are opened, with the line: a FIFO would block the build, a device
// reads without end. A size that no file archive holds is refused before anything is read.
// A folder of the header that a link leads back into itself is refused before it is listed.
TEST_F(Builder, RefusesInputsThatAreNoRegularFiles) {
    const std::string cfg = qz::NarrowPath(ConfigPath());
    const std::string proj = qz::NarrowPath(ProjectDir());
    const fs::path root = dir_.FsPath() / "proj";
    auto replaceByFifo = [&](const char* relative) {
        fs::remove(root / relative);
        ASSERT_EQ(::mkfifo((root / relative).c_str(), 0644), 0);
    };
    ExpectEachRefused({
        {"FIFO", [&] { replaceByFifo("readme.txt"); },
         cfg + ":8: [Files] entry \"7\": " + proj + "/readme.txt is a FIFO (named pipe), not a regular file"},
        {"socket", [&] { fs::remove(root / "readme.txt"); MakeSocket(root / "readme.txt"); },
         cfg + ":8: [Files] entry \"7\": " + proj + "/readme.txt is a socket, not a regular file"},
        {"folder", [&] { fs::remove(root / "readme.txt"); fs::create_directory(root / "readme.txt"); },
         cfg + ":8: [Files] entry \"7\": " + proj + "/readme.txt is a folder, not a regular file"},
        {"device", [&] { Put("proj/qzsetup.ini", Replaced(kConfig, "?readme.txt?", "?/dev/zero?")); },
         cfg + ":8: [Files] entry \"7\": /dev/zero is a device, not a regular file"},
        // Sparse: no byte of it is written or read.
        {"4 GiB", [&] { fs::resize_file(root / "readme.txt", 4ull << 30); },
         cfg + ":8: [Files] entry \"7\": " + proj + "/readme.txt has 4294967296 bytes; a file in a setup has at most 4294967295"},
        {"FIFO in the header", [&] { replaceByFifo("header/tools/unpack.exe"); },
         proj + "/header/tools/unpack.exe: this file is a FIFO (named pipe), not a regular file"},
        {"FIFO as configuration", [&] { replaceByFifo("qzsetup.ini"); },
         cfg + ": this file is a FIFO (named pipe), not a regular file"},
        // A header folder that holds itself by a link would never end.
        {"header folder linked back", [&] { fs::create_directory_symlink("../..", root / "header/tools/up"); },
         proj + "/header/tools/up: this folder leads by a symbolic link back to " + fs::canonical(root).string() +
             ", which holds it"},
        {"header folder linked to itself", [&] { fs::create_directory_symlink(".", root / "header/tools/same"); },
         proj + "/header/tools/same: this folder leads by a symbolic link back to " +
             fs::canonical(root / "header/tools").string() + ", which holds it"},
    });
}

// The engine too: a FIFO, and one so large that no setup around it fits the format (sparse).
TEST_F(Builder, RefusesEnginesThatNoSetupCanCarry) {
    const fs::path engine = dir_.FsPath() / "odd-engine.exe";
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* message;
    };
    const Case cases[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(engine.c_str(), 0644), 0); },
         ": the engine is a FIFO (named pipe), not a regular file"},
        {"larger than the format leaves room for", [&] {
             Put("odd-engine.exe", "MZ");
             fs::resize_file(engine, qz::build::kMaxSetupSize - qz::kTrailerSize + 1);
         }, ": the engine: the setup would grow beyond 2147483647 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(engine);
        c.make();
        Diagnostics diagnostics;
        auto project = qz::build::LoadProject(ProjectDir(), diagnostics);
        ASSERT_TRUE(project);
        BuildOptions options;
        options.output = Path("setup.exe");
        options.engine = engine.wstring();
        options.buildDate = L"20240131";
        EXPECT_FALSE(qz::build::BuildSetup(*project, options, diagnostics));
        ASSERT_EQ(diagnostics.Items().size(), 1u);
        EXPECT_EQ(qz::NarrowPath(FormatDiagnostic(diagnostics.Items()[0])).find(engine.string() + c.message), 0u)
            << qz::NarrowPath(FormatDiagnostic(diagnostics.Items()[0]));
        EXPECT_FALSE(fs::exists(dir_.FsPath() / "setup.exe"));
    }
}

// Taken, but said: a source or header file whose link leads out of the project folder. What the
// author names outside himself (an absolute path, "../") is meant, and links within are fine.
TEST_F(Builder, WarnsAboutLinksOutOfTheProject) {
    const fs::path root = dir_.FsPath() / "proj";
    const fs::path outside = dir_.FsPath() / "outside";
    const std::string cfg = qz::NarrowPath(ConfigPath());
    const fs::path resolvedOutside = fs::weakly_canonical(outside);  // as the warning names it
    const std::string secret = (resolvedOutside / "secret.txt").string();
    auto linkTo = [&](const char* relative, const fs::path& target) {
        fs::remove_all(root / relative);
        fs::create_symlink(target, root / relative);
    };
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::vector<std::string> warnings;  // the whole lines
    };
    const Case cases[] = {
        {"file link out", [&] { linkTo("readme.txt", outside / "secret.txt"); },
         {cfg + ":8: warning: [Files] entry \"7\": " + (root / "readme.txt").string() + " leads by a symbolic link to " +
          secret + ", outside the project folder; it is packed all the same"}},
        {"folder link out", [&] { linkTo("data", outside); },
         {cfg + ":10: warning: [Files] entry \"x\": " + (root / "data/big.dat").string() + " leads by a symbolic link to " +
          (resolvedOutside / "big.dat").string() + ", outside the project folder; it is packed all the same"}},
        {"header file link out", [&] { linkTo("header/tools/unpack.exe", outside / "secret.txt"); },
         {(root / "header/tools/unpack.exe").string() + ": warning: this file leads by a symbolic link to " + secret +
          ", outside the project folder; it is packed all the same"}},
        {"link within", [&] { linkTo("readme.txt", root / "bin/app.exe"); }, {}},
        {"relative link within", [&] { linkTo("readme.txt", "bin/app.exe"); }, {}},
        {"written outside", [&] { Put("proj/qzsetup.ini", Replaced(kConfig, "?readme.txt?", "?../outside/secret.txt?")); }, {}},
        {"absolute path", [&] { Put("proj/qzsetup.ini", Replaced(kConfig, "?readme.txt?", "?" + secret + "?")); }, {}},
        {"climbs out and back", [&] { Put("proj/qzsetup.ini", Replaced(kConfig, "?readme.txt?", "?bin/../../proj/readme.txt?")); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteProject();
        fs::remove_all(outside);
        Put("outside/secret.txt", "not for shipping");
        Put("outside/big.dat", Pattern(100, 4));
        c.arrange();
        ASSERT_TRUE(Build("setup.exe")) << AllMessages();
        std::vector<std::string> warnings;
        for (const auto& d : diagnostics_.Items()) warnings.push_back(qz::NarrowPath(FormatDiagnostic(d)));
        EXPECT_EQ(warnings, c.warnings);
    }

    // The project folder itself reached through a link: its own files lie within it.
    WriteProject();
    fs::create_directory_symlink(root, dir_.FsPath() / "via-link");
    Diagnostics diagnostics;
    EXPECT_TRUE(qz::build::LoadProject(Path("via-link"), diagnostics));
    EXPECT_TRUE(diagnostics.Items().empty());
}

// A source that grows, shrinks or is written to while its archive is packed is no file that ever
// existed: the archive fails. The reader's progress call after each block changes the file in
// between, as a second writer would.
TEST(BuilderSources, FileChangedWhileReadFailsItsArchive) {
    TestFolder dir;
    const std::wstring source = dir.Path("source.bin");
    const std::string data = Pattern(3 << 20, 5);  // three blocks of the reader
    struct Case {
        const char* what;
        std::function<void()> change;  // while the first block is packed
        bool fails;
    };
    const Case cases[] = {
        {"unchanged", [] {}, false},
        {"appended to", [&] { std::ofstream(qz::NarrowPath(source), std::ios::app) << "more"; }, true},
        {"cut short", [&] { fs::resize_file(qz::NarrowPath(source), 1 << 20); }, true},
        {"written over, same size", [&] {
             std::fstream f(qz::NarrowPath(source), std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(2 << 20);
             f << "changed";
         }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(qz::WriteWholeFile(source, data));
        // An old time, so that a write in the same tick of the file system's clock shows.
        fs::last_write_time(qz::NarrowPath(source), fs::file_time_type::clock::now() - std::chrono::hours(48));
        qz::OutFile out;
        ASSERT_TRUE(out.Create(dir.Path("archive.zip")));
        bool changed = false;
        std::wstring error;
        auto size = qz::build::WriteFileArchive(out, source, {qz::build::Encoder::Zlib, 1}, &error, [&](uint64_t) {
            if (!changed) c.change();
            changed = true;
        });
        EXPECT_EQ(!size, c.fails) << qz::NarrowPath(error);
        if (c.fails) {
            EXPECT_EQ(error, source + L" changed while it was read; build again once nothing writes to it");
        }
    }
}

// The same through a whole build: the error names the entry and its line.
TEST_F(Builder, SourceChangedWhileBuiltFailsWithItsLine) {
    Put("proj/qzsetup.ini", std::string(kConfig).substr(0, std::string(kConfig).find("7=")));
    Put("proj/bin/app.exe", Pattern(3 << 20, 6));
    Diagnostics diagnostics;
    auto project = qz::build::LoadProject(ProjectDir(), diagnostics);
    ASSERT_TRUE(project);
    BuildOptions options;
    options.output = Path("setup.exe");
    options.engine = Engine(1000);
    options.buildDate = L"20240131";
    bool appended = false;
    options.progress = [&](uint64_t, uint64_t) {
        if (!appended) std::ofstream(qz::NarrowPath(Path("proj/bin/app.exe")), std::ios::app) << "more";
        appended = true;
    };
    EXPECT_FALSE(qz::build::BuildSetup(*project, options, diagnostics));
    ASSERT_EQ(diagnostics.Items().size(), 1u);
    EXPECT_EQ(FormatDiagnostic(diagnostics.Items()[0]),
              ConfigPath() + L":7: [Files] entry \"a\": " + Path("proj/bin/app.exe") +
                  L" changed while it was read; build again once nothing writes to it");
    EXPECT_FALSE(fs::exists(dir_.FsPath() / "setup.exe"));
}

// The archives after the engine take what room the format leaves: each one's end, the offset
// the engine reads the next one from, must lie within it. The first one beyond fails, whether
// the archives are packed one by one or several at once.
TEST(BuilderSources, ArchivesEndWithinTheRoomTheFormatLeaves) {
    TestFolder dir;
    std::vector<std::wstring> sources;
    for (int i = 0; i < 4; ++i) {
        sources.push_back(dir.Path("src" + std::to_string(i) + ".bin"));
        ASSERT_TRUE(qz::WriteWholeFile(sources.back(), Pattern(20000 + static_cast<size_t>(i) * 7000, static_cast<uint32_t>(i))));
    }
    const qz::build::Compression compression{qz::build::Encoder::Zlib, 6};
    auto pack = [&](const std::vector<std::wstring>& which, uint64_t room) {
        qz::OutFile out;
        EXPECT_TRUE(out.Create(dir.Path("archives.bin")));
        return qz::build::WriteFileArchives(out, which, compression, dir.Path("scratch."), {}, room);
    };
    const auto sizes = pack(sources, UINT64_MAX).sizes;
    ASSERT_EQ(sizes.size(), 4u);
    const uint64_t s0 = *sizes[0], s1 = *sizes[1], all = s0 + s1 + *sizes[2] + *sizes[3];

    struct Case { std::vector<std::wstring> sources; uint64_t room; std::optional<size_t> failed; };
    const Case cases[] = {
        {sources, all, std::nullopt},
        {sources, all - 1, 3},
        {sources, s0 + s1, 2},
        {sources, s0 + s1 - 1, 1},
        {sources, s0 - 1, 0},
        {{sources[0]}, s0, std::nullopt},  // one archive: packed one by one
        {{sources[0]}, s0 - 1, 0},
        {{std::wstring(), sources[0]}, s0 - 1, 1},  // an empty key takes no room
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sources.size() << " sources, room " << c.room);
        const auto result = pack(c.sources, c.room);
        EXPECT_EQ(result.failedIndex, c.failed);
        if (c.failed) {
            EXPECT_EQ(result.error, qz::build::SetupTooLargeText());
        }
    }
    for (const auto& e : fs::directory_iterator(dir.FsPath()))
        EXPECT_FALSE(e.path().filename().string().starts_with("scratch.")) << e.path();
}

// Destinations that Windows takes otherwise than they read, in [Files], [Shortcuts] and [INI]:
// warned about with the line, and built.
TEST_F(Builder, WarnsAboutDestinationsThatWindowsReadsOtherwise) {
    const std::string cfg = qz::NarrowPath(ConfigPath());
    const std::string base = std::string(kConfig).substr(0, std::string(kConfig).find("[Registry]"));
    struct Case {
        const char* section;  // "Files": the destination of entry "7" on line 8; else key "k" on line 13
        const char* entry;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {"Files", "<InstallDir>\\..\\readme.txt",
         {":8: warning: [Files] entry \"7\": destination \"<InstallDir>\\..\\readme.txt\" climbs out of the folder of "
          "<InstallDir> with \"..\""}},
        {"Files", "<InstallDir>\\CON.txt",
         {":8: warning: [Files] entry \"7\": destination \"<InstallDir>\\CON.txt\" holds \"CON.txt\", a Windows device "
          "name: what is written there goes to the device, not into a file"}},
        {"Files", "<InstallDir>\\readme.txt:x",
         {":8: warning: [Files] entry \"7\": destination \"<InstallDir>\\readme.txt:x\" holds \"readme.txt:x\": its "
          "\":\" makes it an alternate data stream of \"readme.txt\""}},
        {"Files", "<InstallDir>\\Docs. \\readme.txt",
         {":8: warning: [Files] entry \"7\": destination \"<InstallDir>\\Docs. \\readme.txt\" holds \"Docs. \", which "
          "ends in a dot or blank that Windows drops (\"Docs\")"}},
        {"Files", "C:\\Product\\..\\readme.txt", {}},
        {"Shortcuts", "<ProgramGroup>\\..\\..\\App.lnk*?<InstallDir>\\app.exe*?d*?*?*?*?0*?Normal",
         {":13: warning: [Shortcuts] entry \"k\": link file \"<ProgramGroup>\\..\\..\\App.lnk\" climbs out of the folder "
          "of <ProgramGroup> with \"..\""}},
        {"INI", "<WindowsDir>\\win.ini:x*?s*?k*?v*?Yes*?Yes",
         {":13: warning: [INI] entry \"k\": INI file \"<WindowsDir>\\win.ini:x\" holds \"win.ini:x\": its \":\" makes it "
          "an alternate data stream of \"win.ini\""}},
        // An entry the engine skips for its fields is warned about for them alone.
        {"INI", "<WindowsDir>\\NUL*?s*?k*?v*?Yes",
         {":13: warning: [INI] entry \"k\" has 5 fields; the engine skips entries that do not have 6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        const std::string section = c.section;
        Put("proj/qzsetup.ini", section == "Files" ? Replaced(kConfig, "<InstallDir>\\readme.txt?", std::string(c.entry) + "?")
                                                   : base + "[" + section + "]\r\nk=" + c.entry + "\r\n");
        ASSERT_TRUE(Build("setup.exe")) << AllMessages();
        std::vector<std::string> warnings;
        for (const auto& d : diagnostics_.Items()) warnings.push_back(qz::NarrowPath(FormatDiagnostic(d)));
        std::vector<std::string> expected;
        for (const auto& w : c.warnings) expected.push_back(cfg + w);
        EXPECT_EQ(warnings, expected);
    }
}
