// A complete project in a scratch folder and the builder run on it, for the builder's tests.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TestFolder.h"
#include "builder/PayloadWriter.h"
#include "builder/Project.h"
#include "core/ini/IniDocument.h"
#include "core/lists/EntryList.h"
#include "core/payload/PayloadTrailer.h"
#include "platform/ZipFile.h"

namespace qztest {

using qz::build::BuildOptions;
using qz::build::Diagnostics;
using qz::build::FormatDiagnostic;

// PackedFile looks up the generated entries by numbers from 0, not by these keys. A line added
// above the file entries shifts the numbers noted beside them.
inline constexpr char kConfig[] =
    "; demo project\r\n"
    "[Setup]\r\n"
    "AppName=D\xC3\xA9mo\r\n"
    "AppVersion=1.0\r\n"
    "\r\n"
    "[Files]\r\n"
    "a=<InstallDir>\\app.exe?bin\\app.exe?1?-1\r\n"        // line 7
    "7=<InstallDir>\\readme.txt?readme.txt?2?0\r\n"        // line 8
    "gap=\r\n"                                             // line 9
    "x=<InstallDir>\\data\\big.dat?data/big.dat?3?-1\r\n"  // line 10
    "\r\n"
    "[Registry]\r\n"
    "0=HKLM\\Software\\Demo*?Path*?REG_SZ*?<InstallDir>*?Yes*?Yes*?32-bit\r\n";

// The same size and seed give the same bytes, as the unsigned arithmetic wraps at 32 bits. About
// half the bytes are bits 20 to 27 of the state, the rest letters from e to h: top four bits of 12
// leave 6 in the top three, so 'g'. The data can thus be compressed, but only in part.
inline std::string Pattern(size_t size, uint32_t seed) {
    std::string s;
    s.reserve(size);
    while (s.size() < size) {
        seed = seed * 1103515245u + 12345u;
        s += (seed >> 28) < 8 ? static_cast<char>(seed >> 20) : 'a' + static_cast<char>(seed >> 29);
    }
    return s;
}

// A complete project in a scratch folder, plus an engine stand-in.
class Builder : public ::testing::Test {
protected:
    Builder() { WriteProject(); }

    void WriteProject() {
        // Clears what an earlier broken case changed or added under proj; engine.exe lies outside
        // it and stays.
        std::filesystem::remove_all(dir_.FsPath() / "proj");
        Put("proj/qzsetup.ini", kConfig);
        Put("proj/bin/app.exe", Pattern(5000, 1));
        Put("proj/readme.txt", "Read me.\r\n");
        Put("proj/data/big.dat", Pattern(40000, 2));
        Put("proj/header/Englishqz.lng", "[Info]\r\nLanguage=English\r\n");
        Put("proj/header/qzwizard.bmp", "BM wizard");
        Put("proj/header/qzheader.bmp", "BM header");
        Put("proj/header/tools/unpack.exe", Pattern(3000, 3));
    }

    // Returns void because ASSERT_TRUE needs that. A failed write ends only this call, and
    // WriteProject goes on to the next file.
    void Put(const std::string& relative, const std::string& data) {
        std::filesystem::create_directories((dir_.FsPath() / relative).parent_path());
        ASSERT_TRUE(qz::WriteWholeFile(dir_.Path(relative), data));
    }
    std::wstring Path(const std::string& relative) const { return dir_.Path(relative); }
    std::wstring ProjectDir() const { return dir_.Path("proj"); }
    std::wstring ConfigPath() const { return dir_.Path("proj/qzsetup.ini"); }

    // `size` counts the two MZ bytes and must be at least 2, or the unsigned subtraction wraps:
    // 1000 gives MZ and 998 pattern bytes.
    std::wstring Engine(size_t size) {
        std::string bytes = "MZ" + Pattern(size - 2, 9);
        Put("engine.exe", bytes);
        engineBytes_ = bytes;
        return Path("engine.exe");
    }

    std::optional<qz::build::PayloadLayout> Build(const std::string& output, size_t engineSize = 1000,
                                                  qz::build::Compression compression = {}) {
        // The diagnostics are those of this run alone, but the progress fields keep their old
        // values when a build stops before reporting.
        diagnostics_ = {};
        auto project = qz::build::LoadProject(ProjectDir(), diagnostics_);
        if (!project) return std::nullopt;
        BuildOptions options;
        options.output = Path(output);
        options.engine = Engine(engineSize);
        options.compression = compression;
        // A fixed date, so that the build does not take in the day the test runs.
        options.buildDate = L"20240131";
        options.progress = [this](uint64_t done, uint64_t total) {
            progressDone_ = done;
            progressTotal_ = total;
        };
        return qz::build::BuildSetup(*project, options, diagnostics_);
    }

    // A missing file and an empty one both give an empty string.
    std::string Read(const std::string& relative) const { return qz::ReadWholeFile(Path(relative)).value_or(""); }

    // The generated configuration, found the way the engine finds it: trailer, header archive.
    qz::IniDocument GeneratedConfig(const std::string& output, std::vector<std::wstring>* entryNames = nullptr) {
        qz::InFile setup(Path(output));
        auto trailer = qz::FindPayloadTrailer(setup);
        EXPECT_TRUE(trailer);
        // EXPECT_TRUE does not leave the function, so this return guards the uses of the trailer
        // below.
        if (!trailer) return {};
        const std::string bytes = Read(output);
        // The header archive ends where the trailer begins: with the trailer at 9000 and a header
        // of 600 bytes, it starts at 8400. ZipFile opens a path, so the bytes go into a file
        // first.
        EXPECT_TRUE(qz::WriteWholeFile(Path("header.zip"), bytes.substr(trailer->offset - trailer->headerSize,
                                                                        trailer->headerSize)));
        qz::ZipFile zip;
        EXPECT_TRUE(zip.Open(Path("header.zip")));
        if (entryNames)
            for (const auto& e : zip.Reader().Entries()) entryNames->push_back(e.name);
        headerConfigBytes_ = zip.Reader().ReadEntryToMemory(0).value_or("");
        return qz::IniDocument::FromBytes(headerConfigBytes_, qz::TextEncoding::Utf8);
    }

    // The bytes of file `index` as the setup carries them, where the configuration says.
    std::string PackedFile(const std::string& output, size_t index) {
        const qz::IniDocument config = GeneratedConfig(output);
        uint64_t offset = static_cast<uint64_t>(config.ReadInteger(L"Setup", L"EngineSize", 0)), size = 0;
        // The archives follow the engine in the order of their entries, so the sizes before
        // `index` are added up. With EngineSize 1000 and sizes 300 and 200, index 1 ends with
        // offset 1300 and size 200.
        for (size_t i = 0; i <= index; ++i) {
            offset += size;
            const auto fields = qz::SplitEntry(config.ReadString(L"Files", std::to_wstring(i)), qz::kFilesSeparator);
            // The second field is the packed size; an entry without exactly four fields counts as
            // 0 bytes.
            size = fields.size() == 4 ? std::stoull(fields[1]) : 0;
        }
        EXPECT_TRUE(qz::WriteWholeFile(Path("archive.zip"), Read(output).substr(offset, size)));
        qz::ZipFile zip;
        EXPECT_TRUE(zip.Open(Path("archive.zip")));
        // The fallback text keeps a failed read from looking like an empty file.
        return zip.Reader().ReadEntryToMemory(0).value_or("(unreadable)");
    }

    // A project broken one way: the build fails with one error that starts with `message`, and
    // writes no setup.
    struct BrokenProject {
        const char* what;
        // Runs on a freshly written project, so it needs to make only its own change.
        std::function<void()> breakIt;
        std::string message;
    };
    void ExpectEachRefused(const std::vector<BrokenProject>& cases) {
        for (const BrokenProject& c : cases) {
            SCOPED_TRACE(c.what);
            WriteProject();
            c.breakIt();
            EXPECT_FALSE(Build("setup.exe"));
            // Stops all remaining cases on a wrong count, since the next line needs an element 0.
            ASSERT_EQ(diagnostics_.Items().size(), 1u) << AllMessages();
            EXPECT_TRUE(diagnostics_.Items()[0].isError);
            EXPECT_TRUE(AllMessages().starts_with(c.message)) << AllMessages();
            EXPECT_FALSE(std::filesystem::exists(dir_.FsPath() / "setup.exe"));
        }
    }

    std::string AllMessages() const {
        std::wstring all;
        for (const auto& d : diagnostics_.Items()) all += FormatDiagnostic(d) + L"\n";
        return qz::NarrowPath(all);
    }

    TestFolder dir_;
    Diagnostics diagnostics_;
    std::string engineBytes_;
    // Set by GeneratedConfig, and so by PackedFile too: the configuration's bytes before parsing.
    std::string headerConfigBytes_;
    uint64_t progressDone_ = 0, progressTotal_ = 0;
};

}  // namespace qztest
