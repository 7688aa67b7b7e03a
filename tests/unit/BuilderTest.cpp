#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BuilderFixture.h"
#include "builder/FileArchiveBatch.h"
#include "builder/Uninstaller.h"
#include "core/lists/EntryList.h"
#include "core/lists/RegistryEntry.h"

using namespace qztest;

// Takes one engine so small that zero bytes must be put after it, and one so large that none are
// needed. In both cases the parts must follow one another without a gap: engine, padding,
// archives, header, trailer.
TEST_F(Builder, TrailerStartsAtOrAfterTheMinimumOffset) {
    struct Case { size_t engine; bool padded; };
    for (const Case c : {Case{1000, true}, Case{500000, false}}) {
        SCOPED_TRACE(c.engine);
        auto layout = Build("setup.exe", c.engine);
        ASSERT_TRUE(layout) << AllMessages();
        const std::string setup = Read("setup.exe");
        const qz::IniDocument config = GeneratedConfig("setup.exe");

        EXPECT_GE(layout->trailerOffset, qz::kMinTrailerOffset);
        // The check allows a range and not one exact offset. EngineSize, padding included, is
        // written into the configuration inside the header archive, so the packed length of the
        // header can itself vary with the amount of padding.
        if (c.padded) EXPECT_LT(layout->trailerOffset, qz::kMinTrailerOffset + 16);  // no more padding than needed
        else EXPECT_EQ(layout->engineSize, c.engine);
        // The recorded size counts the padding too. It is where the first archive starts, so
        // recording the bare 1000 bytes would send a reader into the zeros.
        EXPECT_EQ(config.ReadInteger(L"Setup", L"EngineSize", -1), static_cast<int32_t>(layout->engineSize));

        EXPECT_EQ(setup.substr(0, c.engine), engineBytes_);
        // For the 500000-byte engine this is an empty string, and all_of holds for an empty range,
        // so one check serves both cases.
        const std::string padding = setup.substr(c.engine, layout->engineSize - c.engine);
        EXPECT_TRUE(std::all_of(padding.begin(), padding.end(), [](char b) { return b == 0; }));

        // Nothing may follow the trailer: it is found from the end of the file.
        ASSERT_EQ(setup.size(), layout->trailerOffset + qz::kTrailerSize);
        // Room for "ZYX", ten digits and the closing null, 14 bytes in all. A header of 93488
        // bytes gives ZYX0000093488.
        char trailer[16];
        std::snprintf(trailer, sizeof trailer, "ZYX%010llu", static_cast<unsigned long long>(layout->headerSize));
        EXPECT_EQ(setup.substr(layout->trailerOffset), trailer);
    }
}

// The configuration gives no offsets, only the size of each archive. The test therefore finds them
// as a reader must: it starts at the engine size and adds up the sizes in the order of the keys.
// One wrong size would shift all archives after it.
TEST_F(Builder, ArchivesLieWhereTheConfigurationSays) {
    auto layout = Build("setup.exe");
    ASSERT_TRUE(layout) << AllMessages();
    const std::string setup = Read("setup.exe");
    const qz::IniDocument config = GeneratedConfig("setup.exe");

    struct Expected { const wchar_t* destination; std::string source; const wchar_t* overwrite; const wchar_t* uninstall; };
    // In the order of the project's [Files] section. The build keeps destination and flags but
    // puts the archive's size where the source path stood, so the source is listed here only to
    // compare the unpacked bytes.
    const Expected expected[] = {
        {L"<InstallDir>\\app.exe", "proj/bin/app.exe", L"1", L"-1"},
        {L"<InstallDir>\\readme.txt", "proj/readme.txt", L"2", L"0"},
        {nullptr, "", nullptr, nullptr},  // the empty key stays empty
        {L"<InstallDir>\\data\\big.dat", "proj/data/big.dat", L"3", L"-1"},
    };
    ASSERT_EQ(config.ReadInteger(L"Setup", L"TotalFiles", -1), 4);
    // The author's keys, such as "a", "7" and "x", are replaced by running numbers from 0. The
    // empty entry keeps its number, so TotalFiles is 4 although only three files are packed.
    EXPECT_EQ(config.Keys(L"Files"), (std::vector<std::wstring>{L"0", L"1", L"2", L"3"}));

    uint64_t offset = layout->engineSize, totalSize = 0;
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        // The default "missing" tells a key that is there with an empty value, as entry 2 must be,
        // from a key that was left out.
        const std::wstring value = config.ReadString(L"Files", std::to_wstring(i), L"missing");
        if (!expected[i].destination) {
            EXPECT_EQ(value, L"");
            // The offset stays as it is, since an empty entry has no archive in the setup.
            continue;
        }
        auto fields = qz::SplitEntry(value, qz::kFilesSeparator);
        ASSERT_EQ(fields.size(), 4u);
        EXPECT_EQ(fields[0], expected[i].destination);
        EXPECT_EQ(fields[2], expected[i].overwrite);
        EXPECT_EQ(fields[3], expected[i].uninstall);
        const uint64_t size = std::stoull(fields[1]);
        // The layout's sizes are indexed like the entries, the empty one included, so `i` needs no
        // correction after it.
        EXPECT_EQ(layout->archiveSizes[i], size);

        // Cuts the archive out into a file of its own. It must open as a complete ZIP with a
        // single entry, which shows that both its start and its size are right.
        ASSERT_TRUE(qz::WriteWholeFile(Path("archive.zip"), setup.substr(offset, size)));
        qz::ZipFile zip;
        ASSERT_TRUE(zip.Open(Path("archive.zip")));
        ASSERT_EQ(zip.Reader().Entries().size(), 1u);
        EXPECT_EQ(zip.Reader().Entries()[0].name, L"0.dat");
        const std::string source = Read(expected[i].source);
        EXPECT_EQ(zip.Reader().ReadEntryToMemory(0), source);
        offset += size;
        // TotalSize counts the unpacked bytes of the sources, while the offset moves on by the
        // packed size.
        totalSize += source.size();
    }
    EXPECT_EQ(offset + layout->headerSize, layout->trailerOffset);  // the header follows the last archive
    EXPECT_EQ(config.ReadInteger(L"Setup", L"TotalSize", -1), static_cast<int32_t>(totalSize));
}

// The generated configuration comes first in the header archive, then the files of the header
// folder, with "/" between folder and name. The accented letter in AppName shows that the text
// survives the way through UTF-8.
TEST_F(Builder, HeaderArchiveHoldsTheConfigurationAndTheHeaderFolder) {
    ASSERT_TRUE(Build("setup.exe")) << AllMessages();
    std::vector<std::wstring> names;
    const qz::IniDocument config = GeneratedConfig("setup.exe", &names);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"qzsetup.ini", L"Englishqz.lng", L"qzheader.bmp",
                                                L"qzwizard.bmp", L"tools/unpack.exe"}));
    EXPECT_EQ(config.ReadString(L"Setup", L"AppName"), L"D\u00E9mo");
    EXPECT_EQ(config.ReadString(L"Setup", L"BuildDate"), L"20240131");
    EXPECT_EQ(config.ReadString(L"Registry", L"0"), L"HKLM\\Software\\Demo*?Path*?REG_SZ*?<InstallDir>*?Yes*?Yes*?32-bit");
    // UTF-8 without byte-order mark, every line ended by CR LF.
    EXPECT_FALSE(headerConfigBytes_.starts_with("\xEF\xBB\xBF"));
    // Looks at the raw bytes, because a parsed document would no longer show how its lines ended.
    // The test for `i > 0` keeps a line feed at the very start from reading before the string.
    for (size_t i = 0; i < headerConfigBytes_.size(); ++i) {
        if (headerConfigBytes_[i] == '\n') {
            ASSERT_TRUE(i > 0 && headerConfigBytes_[i - 1] == '\r');
        }
    }

    // A date the author wrote is kept.
    std::string own = kConfig;
    // Put before AppVersion, the key lands inside [Setup]. The build date from the options, seen
    // as 20240131 in the first setup, must then give way to it.
    own.insert(own.find("AppVersion"), "BuildDate=19991231\r\n");
    Put("proj/qzsetup.ini", own);
    ASSERT_TRUE(Build("setup2.exe")) << AllMessages();
    EXPECT_EQ(GeneratedConfig("setup2.exe").ReadString(L"Setup", L"BuildDate"), L"19991231");
}

// Builds twice with each encoder and compares whole files. Anything that differs from run to run,
// such as a clock time in a ZIP entry or the order in which archives are finished, would show
// here.
TEST_F(Builder, SameInputsGiveSameBytes) {
    using qz::build::Encoder;
    for (qz::build::Compression c : {qz::build::Compression{Encoder::Zlib, 9}, {Encoder::Libdeflate, 12},
                                     {Encoder::Zopfli, 2}}) {
        SCOPED_TRACE(qz::NarrowPath(qz::build::EncoderName(c.encoder)));
        ASSERT_TRUE(Build("one.exe", 450000, c));
        EXPECT_EQ(progressDone_, progressTotal_);
        // Without this, a build that reported no progress at all would pass the comparison above
        // with 0 equal to 0.
        EXPECT_GT(progressTotal_, 40000u);
        ASSERT_TRUE(Build("two.exe", 450000, c));
        EXPECT_EQ(Read("one.exe"), Read("two.exe"));
    }
}

TEST_F(Builder, RefusesBrokenProjectsNamingFileAndLine) {
    const std::string cfg = qz::NarrowPath(ConfigPath());
    const std::string header = qz::NarrowPath(Path("proj/header"));
    // When `from` is not in the text, find returns npos and replace throws std::out_of_range. A
    // case whose anchor is gone from kConfig thus fails instead of testing an unchanged project.
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    ExpectEachRefused({
        {"missing source", [&] { std::filesystem::remove(dir_.FsPath() / "proj/readme.txt"); },
         cfg + ":8: [Files] entry \"7\": source file not found: "},
        {"three fields", [&] { Put("proj/qzsetup.ini", replace(kConfig, "?2?0", "?2")); },
         cfg + ":8: [Files] entry \"7\" has 3 fields; write Destination?Source?Overwrite?Uninstall"},
        {"trailing separator", [&] { Put("proj/qzsetup.ini", replace(kConfig, "3?-1", "3?")); },
         cfg + ":10: [Files] entry \"x\" has 3 fields"},
        {"empty uninstall flag", [&] { Put("proj/qzsetup.ini", replace(kConfig, "3?-1", "3??")); },
         cfg + ":10: [Files] entry \"x\" has an empty uninstall flag"},
        {"blank uninstall flag", [&] { Put("proj/qzsetup.ini", replace(kConfig, "3?-1", "3? \t?")); },
         cfg + ":10: [Files] entry \"x\" has an empty uninstall flag"},
        {"no config", [&] { std::filesystem::remove(dir_.FsPath() / "proj/qzsetup.ini"); },
         cfg + ": missing"},
        {"no wizard picture", [&] { std::filesystem::remove(dir_.FsPath() / "proj/header/qzwizard.bmp"); },
         header + "/qzwizard.bmp: missing"},
        {"no header picture", [&] { std::filesystem::remove(dir_.FsPath() / "proj/header/qzheader.bmp"); },
         header + "/qzheader.bmp: missing"},
        {"no language file", [&] { std::filesystem::remove(dir_.FsPath() / "proj/header/Englishqz.lng"); },
         header + ": no language file"},
        {"config in header", [&] { Put("proj/header/qzsetup.ini", ""); },
         header + "/qzsetup.ini: the builder writes qzsetup.ini"},
    });
}

// A wrong number of fields is a warning and not an error: the setup is still built, and the
// message says that the engine will pass over the entry.
TEST_F(Builder, WarnsAboutEntriesTheEngineSkips) {
    struct Case { const char* section; const char* entry; const char* warning; };
    // A null warning means that the build must say nothing. The lower-case "registry" is reported
    // as [Registry], and its entry, ending in "*?", counts as 6 fields and not 7. Prerequisites
    // alone takes two lengths, 5 or 6, so it is tried with 4, 5 and 6.
    const Case cases[] = {
        {"Shortcuts", "a*?b*?c*?d*?e*?f*?g*?h", nullptr},
        {"Shortcuts", "a*?b*?c*?d*?e*?f*?g", "[Shortcuts] entry \"k\" has 7 fields; the engine skips entries that do not have 8"},
        {"registry", "a*?b*?c*?d*?e*?f*?", "[Registry] entry \"k\" has 6 fields; the engine skips entries that do not have 7 (a trailing \"*?\" adds no empty field)"},
        {"INI", "a*?b*?c*?d*?e*?f", nullptr},
        {"Extensions", "a*?b*?c*?d", "has 4 fields; the engine skips entries that do not have 5"},
        {"Environments", "a*?b*?c*?d", nullptr},
        {"Others", "a*?b", "has 2 fields; the engine skips entries that do not have 3"},
        {"Commands", "a*?b*?c*?d*?e*?f*?g", nullptr},
        {"Variables", "a*?b*?c*?d*?e*?f*?g", "has 7 fields; the engine skips entries that do not have 6"},
        {"Prerequisites", "a*?b*?c*?d*?e", nullptr},
        {"Prerequisites", "a*?b*?c*?d*?e*?f", nullptr},
        {"Prerequisites", "a*?b*?c*?d", "has 4 fields; the engine skips entries that do not have 5 or 6"},
        {"Commands", "", nullptr},  // an empty entry is plainly none
    };
    const std::string cfg = qz::NarrowPath(ConfigPath());
    const std::string base = std::string(kConfig).substr(0, std::string(kConfig).find("[Registry]"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.entry);
        // The entry stands on line 13; section names are compared without regard to case.
        Put("proj/qzsetup.ini", base + "[" + c.section + "]\r\nk=" + c.entry + "\r\n");
        ASSERT_TRUE(Build("setup.exe")) << AllMessages();
        if (!c.warning) {
            // Compares all messages and not only those about entry "k", so an unrelated warning
            // from the rest of the project fails the case too.
            EXPECT_EQ(AllMessages(), "");
            continue;
        }
        ASSERT_EQ(diagnostics_.Items().size(), 1u) << AllMessages();
        EXPECT_FALSE(diagnostics_.Items()[0].isError);
        const std::string message = AllMessages();
        EXPECT_TRUE(message.starts_with(cfg + ":13: warning: ")) << message;
        EXPECT_NE(message.find(c.warning), std::string::npos) << message;
    }
}

// Entries of the right length that the engine would pass over, or write otherwise than meant.
TEST_F(Builder, WarnsAboutRegistryAndExtensionEntriesTheEngineWouldNotWrite) {
    struct Case { const char* section; const char* entry; std::vector<const char*> warnings; };
    // Roots, types and views are matched in any letter case, as "hkcu", "reg_sz" and "64-Bit"
    // show. A number may be hexadecimal with "$", and one given as <Number> cannot be judged
    // before the setup runs. "HKCU\" is warned about although it ends in a backslash, since no key
    // name follows the root. One entry can bring several warnings, listed in the order in which
    // they are reported.
    const Case cases[] = {
        {"Registry", "HKLM\\Software\\A*?N*?reg_sz*?x*?Yes*?Yes*?default", {}},
        {"Registry", "hkcu\\Software\\A\\*?N*?REG_DWORD*?$FF*?Yes*?Yes*?64-Bit", {}},
        {"Registry", "HKU\\.DEFAULT*?N*?REG_DWORD*?<Number>*?Yes*?Yes*?32-bit", {}},  // known when run
        {"Registry", "HKCR\\.qzd*?N*?REG_BINARY*?0A,FF,1*?Yes*?Yes*?Default", {}},
        {"Registry", "HKCU\\*?N*?REG_SZ*?x*?Yes*?Yes*?Default", {"key \"HKCU\\\" has no \"\\\" after its root; the engine skips the entry"}},
        {"Registry", "HKEY_CURRENT_CONFIG\\Software*?N*?REG_SZ*?x*?Yes*?Yes*?Default", {"unknown root \"HKEY_CURRENT_CONFIG\""}},
        {"Registry", "HKCU\\Software\\A*?N*?REG_MULTI_SZ*?x*?Yes*?Yes*?64bit",
         {"unknown type \"REG_MULTI_SZ\"; the engine writes no value", "unknown view \"64bit\"; the engine writes into the 32-bit view"}},
        {"Registry", "HKCU\\Software\\A*?N*?REG_DWORD*?12a*?Yes*?Yes*?Default", {"REG_DWORD data \"12a\" is no 32-bit number"}},
        {"Registry", "HKCU\\Software\\A*?N*?REG_BINARY*?0A GG*?Yes*?Yes*?Default", {"REG_BINARY data is not pairs of hexadecimal digits"}},
        {"Extensions", "qzd*?<InstallDir>\\App.exe*?Doc*?*?0", {}},
        {"Extensions", "qzd*?<InstallDir>\\App.exe*?Doc*?icons.dll*?first", {"[Extensions] entry \"k\": icon index \"first\" is no number"}},
    };
    const std::string cfg = qz::NarrowPath(ConfigPath());
    const std::string base = std::string(kConfig).substr(0, std::string(kConfig).find("[Registry]"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.entry);
        Put("proj/qzsetup.ini", base + "[" + c.section + "]\r\nk=" + c.entry + "\r\n");
        ASSERT_TRUE(Build("setup.exe")) << AllMessages();
        // Must be an ASSERT: the loop below indexes the diagnostics by the expected warnings and
        // would read past their end if fewer had come.
        ASSERT_EQ(diagnostics_.Items().size(), c.warnings.size()) << AllMessages();
        for (size_t i = 0; i < c.warnings.size(); ++i) {
            const std::string message = qz::NarrowPath(FormatDiagnostic(diagnostics_.Items()[i]));
            EXPECT_TRUE(message.starts_with(cfg + ":13: warning: ")) << message;
            EXPECT_NE(message.find(c.warnings[i]), std::string::npos) << message;
        }
    }

    // Binary data beyond the most the engine writes.
    std::string pairs;
    // With `<=` the loop runs once more than the limit, so for the 4096 bytes named in the message
    // it writes 4097 pairs, the smallest count that must be warned about.
    for (size_t i = 0; i <= qz::kMaxBinaryBytes; ++i) pairs += "01 ";
    Put("proj/qzsetup.ini", base + "[Registry]\r\nk=HKCU\\Software\\A*?N*?REG_BINARY*?" + pairs + "*?Yes*?Yes*?Default\r\n");
    ASSERT_TRUE(Build("setup.exe")) << AllMessages();
    EXPECT_NE(AllMessages().find(":13: warning: [Registry] entry \"k\": REG_BINARY data has more than 4096 bytes"),
              std::string::npos) << AllMessages();
}

TEST_F(Builder, WarnsAboutKeysAndSectionsTheEngineNeverReads) {
    Put("proj/qzsetup.ini", std::string(kConfig) + "0=again\r\n[files]\r\n9=x?y?1?1\r\n");
    ASSERT_TRUE(Build("setup.exe")) << AllMessages();
    const std::string cfg = qz::NarrowPath(ConfigPath());
    EXPECT_EQ(AllMessages(),
              cfg + ":14: warning: key \"0\" in [Registry] repeats line 13; the engine reads only the first one\n" +
              cfg + ":15: warning: section [files] repeats line 6; the engine reads only the first one\n");
}

// The project is loaded while all its files are there, and one is removed before the build. The
// failure therefore comes from BuildSetup itself, at a point where the output of an earlier build
// could already have been lost.
TEST_F(Builder, FailedBuildLeavesTheOldOutputAlone) {
    Put("setup.exe", "old setup");
    Diagnostics diagnostics;
    auto project = qz::build::LoadProject(ProjectDir(), diagnostics);
    ASSERT_TRUE(project);
    std::filesystem::remove(dir_.FsPath() / "proj/data/big.dat");  // vanishes during the build
    BuildOptions options;
    options.output = Path("setup.exe");
    options.engine = Engine(1000);
    options.buildDate = L"20240131";
    EXPECT_FALSE(qz::build::BuildSetup(*project, options, diagnostics));
    ASSERT_EQ(diagnostics.Items().size(), 1u);
    EXPECT_EQ(diagnostics.Items()[0].line, 10);
    EXPECT_EQ(Read("setup.exe"), "old setup");
    // The new setup is written under this name first, and a failed build must remove it.
    EXPECT_FALSE(std::filesystem::exists(dir_.FsPath() / "setup.exe.part"));
}

// Ten digits is all the trailer has room for. 10000000000 needs eleven, and MakeTrailer answers
// with an empty string instead of a longer trailer. 2147483647 is the largest value that the
// parser's 32-bit result can hold.
TEST(BuilderTrailer, TenZeroPaddedDigits) {
    struct Case { uint64_t size; const char* trailer; };
    const Case cases[] = {{0, "ZYX0000000000"}, {93488, "ZYX0000093488"},
                          {2147483647, "ZYX2147483647"}, {10000000000ULL, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(qz::build::MakeTrailer(c.size), c.trailer);
        // An empty trailer has nothing to parse, and substr(3) on it would throw.
        if (*c.trailer) {
            EXPECT_EQ(qz::ParseTrailerDigits(std::string(c.trailer).substr(3)), static_cast<int32_t>(c.size));
        }
    }
}

// Runs the real program through the shell. Exit code 0 means done, 1 that the project or engine
// could not be used, 2 that the command line itself was wrong.
TEST_F(Builder, CommandLine) {
    const std::string qzbuild = QZ_BINARY_DIR "/builder/qzbuild";
    if (!std::filesystem::exists(qzbuild)) GTEST_SKIP() << "qzbuild is not built";
    const std::string engine = qz::NarrowPath(Engine(1000));
    const std::string proj = qz::NarrowPath(ProjectDir());
    const std::string out = qz::NarrowPath(Path("setup.exe"));
    struct Case { std::string args; int exitCode; const char* stderrHas; };
    // An empty `stderrHas` is found in any text, so those cases check the exit code alone. The
    // refused levels lie just outside each compressor's range: 10 for zlib, 13 for libdeflate, 0
    // for zopfli. "9x" shows that a number with something after it is not cut down to 9.
    const Case cases[] = {
        {"--help", 0, "Usage: qzbuild"},
        {"--engine '" + engine + "' --build-date 20240131 -o '" + out + "' '" + proj + "'", 0, ""},
        {"--engine '" + engine + "' -o '" + out + "' '" + qz::NarrowPath(Path("nothing")) + "'", 1, "no such project folder"},
        {"--engine '" + engine + "' --level 10 -o '" + out + "' '" + proj + "'", 2, "--level for zlib is 0 to 9, not 10"},
        {"--engine '" + engine + "' --compressor libdeflate --level 13 -o '" + out + "' '" + proj + "'", 2,
         "--level for libdeflate is 0 to 12, not 13"},
        {"--engine '" + engine + "' --compressor zopfli --level 0 -o '" + out + "' '" + proj + "'", 2,
         "--level for zopfli is 1 to 1000, not 0"},
        {"--engine '" + engine + "' --level 9x -o '" + out + "' '" + proj + "'", 2, "--level takes a number, not 9x"},
        {"--engine '" + engine + "' --compressor lzma -o '" + out + "' '" + proj + "'", 2,
         "--compressor takes zlib, libdeflate or zopfli, not lzma"},
        {"--engine '" + engine + "' --build-date 20240131 --compressor libdeflate --level 12 -o '" + out + "' '" +
             proj + "'", 0, ""},
        {"--engine '" + engine + "' --build-date 20241341 -o '" + out + "' '" + proj + "'", 2, "--build-date takes YYYYMMDD"},
        {"'" + proj + "'", 2, "no output given"},
        {"--bogus", 2, "unknown option --bogus"},
        {"--engine '" + qz::NarrowPath(Path("none.exe")) + "' -o '" + out + "' '" + proj + "'", 1, "cannot read the engine"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const std::string err = qz::NarrowPath(Path("stderr.txt"));
        const int status = std::system(("'" + qzbuild + "' " + c.args + " 2>'" + err + "'").c_str());
        // WEXITSTATUS has a meaning only for a process that ended by itself, not for one killed by
        // a signal.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
        EXPECT_NE(Read("stderr.txt").find(c.stderrHas), std::string::npos) << Read("stderr.txt");
    }
    // SOURCE_DATE_EPOCH fixes the date when no --build-date is given.
    const std::string cmd = "SOURCE_DATE_EPOCH=1700000000 '" + qzbuild + "' --quiet --engine '" + engine +
                            "' -o '" + out + "' '" + proj + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // 1700000000 is 22:13:20 UTC on 14 November 2023. A date taken in local time would already be
    // the 15th in zones two hours or more ahead.
    EXPECT_EQ(GeneratedConfig("setup.exe").ReadString(L"Setup", L"BuildDate"), L"20231114");
    // Up to the last second of the year 9999: later ones have no date of eight digits.
    for (const auto& [epoch, exitCode] : {std::pair{"253402300799", 0}, std::pair{"253402300800", 2}}) {
        const std::string dated = "SOURCE_DATE_EPOCH=" + std::string(epoch) + " '" + qzbuild + "' --quiet --engine '" +
                                  engine + "' -o '" + out + "' '" + proj + "' 2>/dev/null";
        const int status = std::system(dated.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), exitCode) << epoch;
    }
    // The last run was refused, so the setup read here is still the one from the run before it,
    // dated 31 December 9999.
    EXPECT_EQ(GeneratedConfig("setup.exe").ReadString(L"Setup", L"BuildDate"), L"99991231");
}

// Packing several files at once must not change the result: the bytes and their order have to be
// those of a plain loop over the sources.
TEST_F(Builder, ArchivesPackedTogetherEqualArchivesPackedOneByOne) {
    std::vector<std::wstring> sources;
    uint64_t sourceBytes = 0;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "src/" + std::to_string(i) + ".bin";
        // Sizes run from 1 byte to 330001, so later files take longer to pack than earlier ones,
        // and archives finished out of order would show in the comparison.
        const size_t size = static_cast<size_t>(i) * 30000 + 1;
        Put(name, Pattern(size, static_cast<uint32_t>(i)));
        // An empty path keeps its place in the list, so that sizes and failedIndex still refer to
        // the positions of the [Files] entries.
        sources.push_back(i == 5 ? std::wstring() : Path(name));  // one empty [Files] key
        sourceBytes += i == 5 ? 0 : size;
    }
    qz::OutFile one;
    ASSERT_TRUE(one.Create(Path("one.bin")));
    for (const auto& s : sources) {
        if (!s.empty()) {
            ASSERT_TRUE(qz::build::WriteFileArchive(one, s, {qz::build::Encoder::Zlib, 6}));
        }
    }
    ASSERT_TRUE(one.Close());

    qz::OutFile batch;
    ASSERT_TRUE(batch.Create(Path("batch.bin")));
    uint64_t progress = 0;
    // The callback is handed the bytes done since its last call and not a running total, so they
    // are added up here.
    auto result = qz::build::WriteFileArchives(batch, sources, {qz::build::Encoder::Zlib, 6}, Path("scratch."),
                                               [&](uint64_t n) { progress += n; });
    ASSERT_TRUE(batch.Close());
    EXPECT_FALSE(result.failedIndex);
    ASSERT_EQ(result.sizes.size(), sources.size());
    // No value, rather than a size of 0, marks the entry without an archive.
    EXPECT_FALSE(result.sizes[5]);
    EXPECT_EQ(Read("batch.bin"), Read("one.bin"));
    EXPECT_EQ(progress, sourceBytes);

    // A source that cannot be read stops the batch at its index and leaves no scratch file.
    sources[8] = Path("src/missing.bin");
    ASSERT_TRUE(batch.Create(Path("batch.bin")));
    result = qz::build::WriteFileArchives(batch, sources, {qz::build::Encoder::Zlib, 6}, Path("scratch."));
    EXPECT_EQ(result.failedIndex, 8u);
    EXPECT_NE(result.error.find(L"missing.bin"), std::wstring::npos);
    for (const auto& e : std::filesystem::directory_iterator(dir_.FsPath()))
        EXPECT_FALSE(e.path().filename().string().starts_with("scratch.")) << e.path();
}

// The part of the engine's name from "-x64" on is carried over to the uninstaller, and a name
// without it gives plain Uninstall.exe. The folder is not created here, so the answer comes from
// the path alone, whether or not such a file exists.
TEST_F(Builder, UninstallerBesideTheEngineOfTheSameArchitecture) {
    using qz::build::UninstallerBeside;
    const std::wstring folder = Path("release");
    EXPECT_EQ(UninstallerBeside(folder + L"/Setup.exe"), folder + L"/Uninstall.exe");
    EXPECT_EQ(UninstallerBeside(folder + L"/Setup-x64.exe"), folder + L"/Uninstall-x64.exe");
    EXPECT_EQ(UninstallerBeside(folder + L"/engine.exe"), folder + L"/Uninstall.exe");
}

TEST_F(Builder, AddsTheUninstallerWhereTheRecordIsKept) {
    Put("Uninstall.exe", "MZ uninstaller");
    const std::wstring uninstaller = Path("Uninstall.exe");
    struct Case {
        std::string setupKeys, ownFile;
        bool added;
    } cases[] = {
        {"Uninstall=1\r\n", "", true},
        {"", "", false},  // no record, no uninstaller
        // The author's own, in any letter case.
        {"Uninstall=1\r\n", "u=<installdir>\\UNINSTALL.EXE?readme.txt?1?-1\r\n", false},
    };
    for (const Case& c : cases) {
        std::string config = kConfig;
        // "[Setup]" and its line end are 9 characters, so the keys go in right at the top of that
        // section.
        config.replace(config.find("[Setup]\r\n") + 9, 0, c.setupKeys);
        // The text found starts with the line end before [Registry], so the entry is added at the
        // end of [Files].
        config.replace(config.find("\r\n[Registry]"), 0, c.ownFile);
        Put("proj/qzsetup.ini", config);
        Diagnostics diagnostics;
        auto project = qz::build::LoadProject(ProjectDir(), diagnostics);
        ASSERT_TRUE(project) << AllMessages();
        const size_t before = project->files.size();
        EXPECT_EQ(qz::build::AddUninstaller(*project, uninstaller, diagnostics), c.added) << c.setupKeys << c.ownFile;
        ASSERT_EQ(project->files.size(), before + (c.added ? 1 : 0));
        if (!c.added) continue;
        const auto& item = project->files.back();
        EXPECT_EQ(item.destination, L"<InstallDir>\\Uninstall.exe");
        EXPECT_EQ(item.source, uninstaller);
        // "MZ uninstaller" is 14 bytes long; the size is taken from the file when the entry is
        // added.
        EXPECT_EQ(item.size, 14u);
        EXPECT_EQ(item.overwrite + L"?" + item.uninstall, L"1?-1");
    }
    // Missing: the build fails, saying what to do.
    Put("proj/qzsetup.ini", std::string(kConfig).replace(std::string(kConfig).find("[Setup]\r\n") + 9, 0, "Uninstall=1\r\n"));
    Diagnostics diagnostics;
    auto project = qz::build::LoadProject(ProjectDir(), diagnostics);
    ASSERT_TRUE(project);
    // False is also the answer when no uninstaller is wanted, as in the cases above. Only the
    // error in the diagnostics tells a failure from that, so a caller has to look at both.
    EXPECT_FALSE(qz::build::AddUninstaller(*project, Path("none/Uninstall.exe"), diagnostics));
    ASSERT_TRUE(diagnostics.HasErrors());
    EXPECT_NE(FormatDiagnostic(diagnostics.Items().back()).find(L"needs the uninstaller"), std::wstring::npos);
}

// A signed setup carries a signed copy of the uninstaller that the builder adds: made beside
// the output, signed before the setup, packed, and deleted; the uninstaller's own file is never
// changed. A copy that cannot be signed fails the build before the setup is written.
TEST_F(Builder, SignedSetupCarriesASignedCopyOfTheUninstaller) {
    Put("Uninstall.exe", "MZ uninstaller");
    Put("proj/qzsetup.ini", std::string(kConfig).replace(std::string(kConfig).find("[Setup]\r\n") + 9, 0, "Uninstall=1\r\n"));
    using Names = std::vector<std::string>;
    struct Case {
        const char* what;
        bool sign;
        // Empty when no signing is to fail, since no file name equals it.
        const char* refused;       // the file whose signing fails
        const char* uninstaller;   // as the setup carries it; nullptr when the build fails
        // The copy comes before the setup, because the setup has to be packed with the signed
        // bytes. The setup is signed while it still has its ".part" name, so an unsigned one never
        // stands at the output path.
        Names signedFiles;         // in order
    } cases[] = {
        {"unsigned", false, "", "MZ uninstaller", {}},
        {"signed", true, "", "MZ uninstaller, signed", {"setup.exe.part.Uninstall.exe", "setup.exe.part"}},
        {"uninstaller not signed", true, "setup.exe.part.Uninstall.exe", nullptr, {"setup.exe.part.Uninstall.exe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put("setup.exe", "previous");
        diagnostics_ = {};
        auto project = qz::build::LoadProject(ProjectDir(), diagnostics_);
        ASSERT_TRUE(project);
        ASSERT_TRUE(qz::build::AddUninstaller(*project, Path("Uninstall.exe"), diagnostics_));
        BuildOptions options;
        options.output = Path("setup.exe");
        options.engine = Engine(1000);
        options.buildDate = L"20240131";
        Names signedFiles;
        if (c.sign)
            options.sign = [&](const std::wstring& path, std::wstring& error) {
                // Noted before the refusal below, so a file whose signing fails is listed as well.
                signedFiles.push_back(qz::NarrowPath(qz::ExtractFileName(path)));
                if (signedFiles.back() == c.refused) {
                    error = L"no key";
                    return false;
                }
                // Stands in for a real signer: it changes the file in place and makes it longer,
                // as a signature would.
                return qz::WriteWholeFile(path, qz::ReadWholeFile(path).value_or("") + ", signed");
            };
        auto layout = qz::build::BuildSetup(*project, options, diagnostics_);
        EXPECT_EQ(signedFiles, c.signedFiles);
        EXPECT_EQ(Read("Uninstall.exe"), "MZ uninstaller");
        // The closing dot in "setup.exe." matters: it catches both temporary files but not
        // setup.exe itself.
        for (const auto& e : std::filesystem::directory_iterator(dir_.FsPath()))
            EXPECT_FALSE(e.path().filename().string().starts_with("setup.exe.")) << e.path();
        if (!c.uninstaller) {
            EXPECT_FALSE(layout);
            EXPECT_NE(AllMessages().find("cannot sign Uninstall.exe: no key"), std::string::npos) << AllMessages();
            EXPECT_TRUE(Read("setup.exe") == "previous");  // not a setup's worth of bytes on failure
            continue;
        }
        ASSERT_TRUE(layout) << AllMessages();
        // AddUninstaller appends its entry, so the uninstaller is the last file of the project.
        EXPECT_EQ(PackedFile("setup.exe", project->files.size() - 1), c.uninstaller);
        // Signing makes the copy grow from 14 to 22 bytes. TotalSize must count what is really
        // packed, so the size noted when the entry was added is left out of the sum and the length
        // of the expected content is used.
        uint64_t totalSize = std::strlen(c.uninstaller);
        for (size_t i = 0; i + 1 < project->files.size(); ++i) totalSize += project->files[i].size;
        EXPECT_EQ(GeneratedConfig("setup.exe").ReadInteger(L"Setup", L"TotalSize", -1), static_cast<int32_t>(totalSize));
    }
}
