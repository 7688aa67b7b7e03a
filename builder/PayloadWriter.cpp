/*
 * Builds a setup as one file: the engine, zero padding if needed, the file archives, the header
 * archive and the trailer. BuildSetup runs one SetupBuild, which writes into a temporary file and
 * puts it in place at the end. The order is forced by the data: the header holds a generated
 * configuration that names the engine size and each archive's size, and the trailer holds the
 * header's size. The sizes gather in one PayloadLayout. A step that fails adds an error to the
 * diagnostics, and the build stops there.
 */
#include "builder/PayloadWriter.h"

#include <cstdio>
#include <utility>

#include "core/payload/PayloadTrailer.h"
#include "builder/BuildDate.h"
#include "builder/FileArchiveBatch.h"
#include "builder/SourceCheck.h"
#include "builder/SourceReader.h"
#include "builder/TempOutput.h"
#include "core/text/TextCodec.h"

namespace qz::build {
namespace {

constexpr std::wstring_view kSetup = L"Setup";
constexpr std::wstring_view kFiles = L"Files";

uint64_t SumOf(const ArchiveSizes& sizes) {
    uint64_t sum = 0;
    for (const auto& s : sizes) sum += s.value_or(0);
    return sum;
}

// Files made for one build, deleted when it ends, whether it succeeded or not.
class ScratchFiles {
public:
    ScratchFiles() = default;
    ScratchFiles(const ScratchFiles&) = delete;
    ScratchFiles& operator=(const ScratchFiles&) = delete;
    ~ScratchFiles() {
        for (const auto& path : paths_) (void)DeleteFileAt(path);  // best-effort cleanup
    }
    // Paths are added before their files are made, so a half-written copy is deleted too. The
    // returned reference points into the vector and holds only until the next Add.
    const std::wstring& Add(std::wstring path) { return paths_.emplace_back(std::move(path)); }

private:
    std::vector<std::wstring> paths_;
};

bool CopyWholeFile(const std::wstring& from, const std::wstring& to) {
    OutFile out;
    return out.Create(to) && AppendFileTo(out, from) && out.Close();
}

}  // namespace

std::wstring SetupTooLargeText() {
    return L"the setup would grow beyond " + std::to_wstring(kMaxSetupSize) +
           L" bytes (2 GiB), the most its format describes: the engine reads the sizes and offsets of its "
           L"payload as signed 32-bit numbers";
}

// Copies block by block: no block means a read error, an empty block the end of the file. An empty
// file succeeds with 0, so callers must test the optional and not the number. After a failure, the
// blocks already written stay in `out`.
std::optional<uint64_t> AppendFileTo(OutFile& out, const std::wstring& path, std::wstring* error) {
    SourceReader reader;
    bool ok = reader.Open(path);
    uint64_t appended = 0;
    while (ok) {
        const std::optional<std::string_view> block = reader.Next();
        if (!block) ok = false;
        else if (block->empty()) return appended;
        else if (!out.Write(block->data(), block->size())) {
            if (error) *error = L"cannot write the output file";
            return std::nullopt;
        } else appended += block->size();
    }
    if (error) *error = reader.Error();
    return std::nullopt;
}

ArchiveEntry ArchiveEntry::FromFile(std::string name, std::wstring path) {
    return {std::move(name), std::move(path), {}, {}};
}

ArchiveEntry ArchiveEntry::FromBytes(std::string name, std::string data, DosDateTime time) {
    return {std::move(name), {}, std::move(data), time};
}

// The entry has the same name in every archive; where the file belongs is told by the destination
// that GenerateSetupConfig writes. Running out of room is asked about first, so that it gives the
// same message wherever it happens.
std::optional<uint64_t> WriteFileArchive(OutFile& out, const std::wstring& source, Compression compression,
                                         std::wstring* error, const ByteProgress& progress, uint64_t room) {
    ZipWriter zip(out, compression, room);
    if (zip.AddFile("0.dat", source, progress) && zip.Finish()) return zip.Size();
    if (error) *error = zip.TooLarge() ? SetupTooLargeText() : zip.Error();
    return std::nullopt;
}

std::optional<uint64_t> WriteHeaderArchive(OutFile& out, const std::vector<ArchiveEntry>& entries,
                                           Compression compression, std::wstring* error,
                                           const ByteProgress& progress, uint64_t room) {
    ZipWriter zip(out, compression, room);
    bool ok = true;
    for (const auto& e : entries) {
        // An entry without a path brings its own bytes and time. Progress is passed on for files
        // only, which matches the total that Run adds up.
        ok = e.path.empty() ? zip.AddBytes(e.name, e.data, e.time) : zip.AddFile(e.name, e.path, progress);
        if (!ok) break;
    }
    if (ok && zip.Finish()) return zip.Size();
    if (error) *error = zip.TooLarge() ? SetupTooLargeText() : zip.Error();
    return std::nullopt;
}

// The size is written with exactly ten digits: 1234 gives "ZYX0000001234". A number with eleven
// digits would make the trailer longer, so it gives an empty string, which WriteTrailer turns into
// a failure.
std::string MakeTrailer(uint64_t headerSize) {
    if (headerSize > 9999999999ULL) return {};
    char digits[16];
    std::snprintf(digits, sizeof digits, "%010llu", static_cast<unsigned long long>(headerSize));
    return std::string("ZYX") + digits;
}

bool WriteTrailer(OutFile& out, uint64_t headerSize) {
    std::string trailer = MakeTrailer(headerSize);
    return !trailer.empty() && out.Write(trailer);
}

// Works on a copy of the project's configuration, adds the totals and replaces the [Files] entries
// with numbered ones. The number is the index in project.files, and archiveSizes must be in the
// same order.
std::string GenerateSetupConfig(const Project& project, uint64_t engineSize,
                                const ArchiveSizes& archiveSizes, std::wstring_view buildDate) {
    IniDocument config = project.config;
    config.SetEncoding(TextEncoding::Utf8);
    uint64_t totalSize = 0;
    for (const auto& item : project.files) totalSize += item.size;

    // Fixed names with numbers and a checked date (IsBuildDate): these fit by construction.
    (void)config.WriteString(kSetup, L"EngineSize", std::to_wstring(engineSize));
    (void)config.WriteString(kSetup, L"TotalFiles", std::to_wstring(project.files.size()));
    (void)config.WriteString(kSetup, L"TotalSize", std::to_wstring(totalSize));
    // A build date in the project's own configuration wins over the one passed in.
    if (config.ReadString(kSetup, L"BuildDate").empty())
        (void)config.WriteString(kSetup, L"BuildDate", buildDate);

    // The keys are listed from the project's configuration, because the copy changes while the
    // loop runs.
    for (const auto& key : project.config.Keys(kFiles))
        while (config.DeleteKey(kFiles, key)) {}  // repeated keys too: no source path stays behind
    for (size_t i = 0; i < project.files.size(); ++i) {
        const FileItem& item = project.files[i];
        std::wstring value;
        // An archive of 1234 bytes gives "destination?1234?overwrite?uninstall". An item without
        // an archive still gets its number, with an empty value, so that the numbers after it do
        // not shift.
        if (!item.empty && i < archiveSizes.size() && archiveSizes[i]) {
            value = item.destination + L"?" + std::to_wstring(*archiveSizes[i]) + L"?" +
                    item.overwrite + L"?" + item.uninstall;
        }
        // The fields of one trimmed project line and a number: the value fits by construction.
        (void)config.WriteString(kFiles, std::to_wstring(i), value);
    }
    return config.ToBytes();
}

namespace {

// One run of BuildSetup.
class SetupBuild {
public:
    SetupBuild(const Project& project, const BuildOptions& options, Diagnostics& diagnostics)
        : project_(project), options_(options), diagnostics_(diagnostics), output_(options.output),
          buildDate_(options.buildDate.empty() ? TodayBuildDate() : options.buildDate) {}

    std::optional<PayloadLayout> Run();

private:
    bool Fail(const std::wstring& file, std::wstring text) {
        diagnostics_.Error(file, 0, std::move(text));
        return false;
    }
    bool MeasureEngine();
    bool SignAddedPrograms();
    bool StartFile();
    uint64_t RoomAfter(uint64_t offset) const;
    bool WriteArchives();
    std::optional<uint64_t> WriteHeader(uint64_t engineSize, bool reportProgress);
    bool RewriteWithPadding();
    void Report(uint64_t bytes) {
        done_ += bytes;
        if (options_.progress) options_.progress(done_, total_);
    }

    // A copy, so that SignAddedPrograms can change sources and sizes without touching the caller's
    // project.
    Project project_;  // with the signed copies of the programs the builder adds
    const BuildOptions& options_;
    Diagnostics& diagnostics_;
    TempOutput output_;
    ScratchFiles scratch_;
    std::wstring buildDate_;
    uint64_t engineBytes_ = 0;
    uint64_t done_ = 0;
    uint64_t total_ = 0;
    PayloadLayout layout_;
};

// The engine as measured before the build, and of a size the format can describe.
bool SetupBuild::MeasureEngine() {
    const FileStatus engine = StatusOfFile(options_.engine);
    if (engine.kind == FileKind::Missing) return Fail(options_.engine, L"cannot read the engine");
    if (engine.kind != FileKind::Regular) return Fail(options_.engine, L"the engine " + NotRegularText(engine.kind));
    // The trailer's bytes are set aside here as in RoomAfter, so an engine that passes can still
    // be followed by a trailer.
    if (engine.size > kMaxSetupSize - kTrailerSize) return Fail(options_.engine, L"the engine: " + SetupTooLargeText());
    engineBytes_ = engine.size;
    return true;
}

// The copies are made beside the setup's temporary file, so that they go wherever a build's
// files go, and are gone when the build ends.
bool SetupBuild::SignAddedPrograms() {
    // Without a signing callback the items keep their original sources.
    if (!options_.sign) return true;
    for (FileItem& item : project_.files) {
        if (item.empty || !item.signWithSetup) continue;
        const std::wstring name = ExtractFileName(item.source);
        const std::wstring& copy = scratch_.Add(output_.TempPath() + L"." + name);
        if (!CopyWholeFile(item.source, copy)) return Fail(item.source, L"cannot copy " + name + L" to " + copy);
        std::wstring error;
        if (!options_.sign(copy, error)) return Fail(item.source, L"cannot sign " + name + L": " + error);
        const FileStatus signed_ = StatusOfFile(copy);
        if (signed_.kind != FileKind::Regular) return Fail(item.source, L"cannot read the signed copy " + copy);
        // The archives are made from the signed copy from here on. The size must follow, because
        // TotalSize and the progress total are added up from it.
        item.source = copy;
        item.size = signed_.size;
    }
    return true;
}

// Leaves the temporary file holding just the engine, with the next write going right behind it.
// RewriteWithPadding calls it again to start the file over.
bool SetupBuild::StartFile() {
    if (!output_.Create())
        return Fail(options_.output, L"cannot create " + output_.TempPath());
    std::wstring error;
    const std::optional<uint64_t> engine = AppendFileTo(output_.File(), options_.engine, &error);
    if (!engine) return Fail(options_.engine, L"cannot read the engine: " + error);
    // The room for the archives and all offsets are derived from engineBytes_, so an engine of
    // another length would make the layout wrong.
    if (*engine != engineBytes_) return Fail(options_.engine, L"the engine changed while the setup was built");
    return true;
}

// The room the format leaves after the engine and before the trailer.
uint64_t SetupBuild::RoomAfter(uint64_t offset) const {
    // Comparing before subtracting keeps the unsigned result from wrapping. Were the maximum 1000
    // and the trailer 13, an offset of 900 would leave 87 bytes, and one of 987 or more would
    // leave 0.
    return offset < kMaxSetupSize - kTrailerSize ? kMaxSetupSize - kTrailerSize - offset : 0;
}

bool SetupBuild::WriteArchives() {
    std::vector<std::wstring> sources;
    // Empty items are passed on as empty paths and not left out, so that an index in the batch, in
    // archiveSizes and in project_.files means the same entry. The error message below relies on
    // this.
    for (const auto& item : project_.files) sources.push_back(item.empty ? std::wstring() : item.source);
    auto batch = WriteFileArchives(output_.File(), sources, options_.compression, output_.TempPath() + L".",
                                   [this](uint64_t n) { Report(n); }, RoomAfter(engineBytes_));
    if (batch.failedIndex) {
        const FileItem& item = project_.files[*batch.failedIndex];
        diagnostics_.Error(project_.configPath, item.line, L"[Files] entry \"" + item.key + L"\": " + batch.error);
        return false;
    }
    layout_.archiveSizes = std::move(batch.sizes);
    return true;
}

// Needs the archive sizes that WriteArchives stored, both for the configuration and for the room
// left. `engineSize` includes the padding, if there is any.
std::optional<uint64_t> SetupBuild::WriteHeader(uint64_t engineSize, bool reportProgress) {
    std::vector<ArchiveEntry> entries;
    entries.push_back(ArchiveEntry::FromBytes(
        EncodeUtf8(kConfigName),
        GenerateSetupConfig(project_, engineSize, layout_.archiveSizes, buildDate_),
        FileEntryTime(project_.configTime)));
    for (const auto& item : project_.header) entries.push_back(ArchiveEntry::FromFile(item.name, item.path));
    ByteProgress progress;
    // Reports only on the first pass: when the header is written again behind the padding, its
    // files would be counted twice.
    if (reportProgress) progress = [this](uint64_t n) { Report(n); };
    std::wstring error;
    auto size = WriteHeaderArchive(output_.File(), entries, options_.compression, &error, progress,
                                   RoomAfter(engineSize + SumOf(layout_.archiveSizes)));
    if (!size) Fail(options_.output, L"header archive: " + error);
    return size;
}

// The trailer must not start before kMinTrailerOffset, so a small setup gets zero bytes after
// the engine, counted in EngineSize. That changes the configuration inside the header and so
// the header's size: the layout is recomputed until it holds. Everything after the engine is
// smaller than kMinTrailerOffset here, so the archives are simply read back and written again.
bool SetupBuild::RewriteWithPadding() {
    const uint64_t archivesStart = engineBytes_;
    const uint64_t archivesSize = SumOf(layout_.archiveSizes);
    // The file is closed before it is opened again by its path for reading.
    if (!output_.File().Close()) return Fail(options_.output, L"cannot write " + output_.TempPath());
    // The archives are held in memory because StartFile creates the temporary file anew.
    std::string archives(static_cast<size_t>(archivesSize), '\0');
    InFile written(output_.TempPath());
    if (!written.ReadExactAt(archivesStart, archives.data(), archives.size()))
        return Fail(options_.output, L"cannot read back " + output_.TempPath());
    written.Close();

    // Cannot wrap, because Run calls this only when the sum is below kMinTrailerOffset.
    uint64_t padding = kMinTrailerOffset - (engineBytes_ + archivesSize + layout_.headerSize);
    // Were the minimum 1000 and engine, archives and header 600, 200 and 100 bytes, the padding
    // would start at 100. If the new header then took 98 bytes, the trailer would start at 998, so
    // the next round would use 102. A larger header puts the trailer beyond the minimum, which is
    // accepted.
    for (;;) {
        if (!StartFile()) return false;
        const std::string zeros(static_cast<size_t>(padding), '\0');
        if (!output_.File().Write(zeros) || !output_.File().Write(archives))
            return Fail(options_.output, L"cannot write " + output_.TempPath());
        auto header = WriteHeader(engineBytes_ + padding, false);
        if (!header) return false;
        const uint64_t trailerAt = engineBytes_ + padding + archivesSize + *header;
        if (trailerAt >= kMinTrailerOffset) {
            layout_.engineSize = engineBytes_ + padding;
            layout_.headerSize = *header;
            return true;
        }
        // The padding only grows, by exactly the bytes that were short in this round.
        padding += kMinTrailerOffset - trailerAt;
    }
}

// Each step needs what the ones before it left in the members or in the temporary file, so their
// order is fixed.
std::optional<PayloadLayout> SetupBuild::Run() {
    if (!IsBuildDate(buildDate_)) {
        Fail(options_.output, L"invalid build date \"" + buildDate_ + L"\": write YYYYMMDD");
        return std::nullopt;
    }
    if (!MeasureEngine() || !SignAddedPrograms()) return std::nullopt;
    // Added up after signing, so that the signed copies' sizes count. The generated configuration
    // is not included and reports no progress either.
    for (const auto& item : project_.files) total_ += item.size;
    for (const auto& item : project_.header) total_ += item.size;

    if (!StartFile() || !WriteArchives()) return std::nullopt;
    layout_.engineSize = engineBytes_;
    auto header = WriteHeader(engineBytes_, true);
    if (!header) return std::nullopt;
    layout_.headerSize = *header;
    const uint64_t archivesSize = SumOf(layout_.archiveSizes);
    if (engineBytes_ + archivesSize + layout_.headerSize < kMinTrailerOffset && !RewriteWithPadding())
        return std::nullopt;
    // Uses the sizes in layout_, because the padding may have changed both engineSize and
    // headerSize; the archives keep their size when they are written again.
    layout_.trailerOffset = layout_.engineSize + archivesSize + layout_.headerSize;

    if (!WriteTrailer(output_.File(), layout_.headerSize) || !output_.File().Truncate()) {
        Fail(options_.output, L"cannot write " + output_.TempPath());
        return std::nullopt;
    }
    // The setup is signed under its temporary path, after the file is closed and before Commit, so
    // a failed signing ends the build before the new setup is put in place.
    if (options_.sign) {
        std::wstring error;
        if (!output_.File().Close()) {
            Fail(options_.output, L"cannot write " + output_.TempPath());
            return std::nullopt;
        }
        if (!options_.sign(output_.TempPath(), error)) {
            Fail(options_.output, L"cannot sign the setup: " + error);
            return std::nullopt;
        }
    }
    if (!output_.Commit()) {
        Fail(options_.output, L"cannot put the new setup in place (is the old one still open?)");
        return std::nullopt;
    }
    // The sizes and offsets were taken before signing, so bytes that the signing adds are not
    // counted in them.
    return layout_;
}

}  // namespace

std::optional<PayloadLayout> BuildSetup(const Project& project, const BuildOptions& options,
                                        Diagnostics& diagnostics) {
    return SetupBuild(project, options, diagnostics).Run();
}

}  // namespace qz::build
