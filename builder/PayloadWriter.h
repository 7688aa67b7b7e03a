// Writes the setup file: the engine, padded so that the trailer starts at or after offset
// 400000; one file archive per [Files] entry, back to back; the header archive; the trailer
// "ZYX" + the header archive's size as ten digits.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "builder/Diagnostics.h"
#include "builder/Project.h"
#include "builder/ZipWriter.h"
#include "platform/FileIO.h"

namespace qz::build {

// An entry of a header archive: a file, or bytes with their date.
struct ArchiveEntry {
    std::string name;   // UTF-8, "/" between folders
    std::wstring path;  // the file to pack; when empty, `data` is packed
    std::string data;
    DosDateTime time;   // of `data`; a file carries its own modification time

    static ArchiveEntry FromFile(std::string name, std::wstring path);
    static ArchiveEntry FromBytes(std::string name, std::string data, DosDateTime time);
};

// The low-level pieces, each written at the current position of `out`. The archive writers
// return the archive's size, or nullopt with `error` (when given) saying why.
std::optional<uint64_t> WriteFileArchive(OutFile& out, const std::wstring& source, Compression compression,
                                         std::wstring* error = nullptr,
                                         const ByteProgress& progress = {});
std::optional<uint64_t> WriteHeaderArchive(OutFile& out, const std::vector<ArchiveEntry>& entries,
                                           Compression compression, std::wstring* error = nullptr,
                                           const ByteProgress& progress = {});
// Appends the whole file at `path` (the engine, for one).
bool AppendFileTo(OutFile& out, const std::wstring& path);
// "ZYX" and `headerSize` as ten digits; empty when the size does not fit in ten digits.
std::string MakeTrailer(uint64_t headerSize);
bool WriteTrailer(OutFile& out, uint64_t headerSize);

// The archive size of each generated [Files] key; nullopt for an empty key.
using ArchiveSizes = std::vector<std::optional<uint64_t>>;

// The "qzsetup.ini" that the engine reads (UTF-8, CR LF): the project's configuration with
// [Setup] EngineSize, TotalFiles, TotalSize and BuildDate (unless the project sets one) filled
// in, and [Files] renumbered from 0 with each source replaced by its archive size.
std::string GenerateSetupConfig(const Project& project, uint64_t engineSize,
                                const ArchiveSizes& archiveSizes, std::wstring_view buildDate);

struct BuildOptions {
    std::wstring output;
    std::wstring engine;
    Compression compression;
    std::wstring buildDate;  // YYYYMMDD; empty: today
    // Source bytes packed so far and in all; only reported while packing.
    std::function<void(uint64_t done, uint64_t total)> progress;
    // Signs the file at `path` in place; false with `error` fails the build. It signs the
    // complete setup (the temporary file) before it is renamed into place, and before packing
    // a copy beside it of each program the builder adds (FileItem::signWithSetup), which is
    // packed in the program's place: the program's own file is never changed.
    std::function<bool(const std::wstring& path, std::wstring& error)> sign;
};

struct PayloadLayout {
    uint64_t engineSize = 0;  // the engine and the zero bytes after it
    ArchiveSizes archiveSizes;
    uint64_t headerSize = 0;
    uint64_t trailerOffset = 0;
};

// Builds the setup into options.output (written under a temporary name, renamed when
// complete). Same inputs, same bytes.
std::optional<PayloadLayout> BuildSetup(const Project& project, const BuildOptions& options,
                                        Diagnostics& diagnostics);

}  // namespace qz::build
