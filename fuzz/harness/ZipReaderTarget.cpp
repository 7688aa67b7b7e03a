// The ZIP reader: the directory, every entry read in memory, and extraction into a scratch
// folder through the platform, with nothing written outside it.
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "core/io/ByteSource.h"
#include "core/zip/ZipReader.h"
#include "harness/Harness.h"
#include "harness/ScratchFolder.h"
#include "platform/FileIO.h"
#include "platform/ZipFile.h"

namespace qzfuzz {
namespace {

// Overlapping entries can make a small archive inflate to far more than its size: the work per
// input stays bounded by the sizes the directory declares.
constexpr uint64_t kMaxEntrySize = 1 << 20;
constexpr uint64_t kMaxDeclaredTotal = 4 << 20;

ScratchFolder& Scratch() {
    static ScratchFolder scratch({"all", "one"}, {"archive.zip"});
    return scratch;
}

std::wstring Wide(const std::filesystem::path& p) { return qz::WidenPath(p.string()); }

}  // namespace

void FuzzZipReader(std::string_view input) {
    const qz::MemorySource source(input);
    qz::ZipReader reader;
    if (!reader.Open(source)) return;
    const std::vector<qz::ZipEntry>& entries = reader.Entries();

    uint64_t declared = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const qz::ZipEntry& e = entries[i];
        declared += e.coding.size;
        if (e.coding.size > kMaxEntrySize) continue;
        uint64_t received = 0;
        uLong crc = crc32(0L, Z_NULL, 0);
        const bool whole = reader.ReadEntry(i, [&](const char* p, size_t n) {
            received += n;
            QZ_FUZZ_CHECK(received <= e.coding.size);  // never more than the entry holds
            crc = crc32(crc, reinterpret_cast<const Bytef*>(p), static_cast<uInt>(n));
            return true;
        });
        if (whole) {
            QZ_FUZZ_CHECK(received == e.coding.size);
            QZ_FUZZ_CHECK(crc == e.coding.crc32);
        }
    }
    if (declared > kMaxDeclaredTotal) return;

    // The same bytes in a file, through the platform's extraction.
    const ScratchFolder& scratch = Scratch();
    scratch.Clear();  // also after a failed check
    const std::filesystem::path archive = scratch.HarnessFile("archive.zip");
    {
        std::ofstream out(archive, std::ios::binary | std::ios::trunc);
        out.write(input.data(), static_cast<std::streamsize>(input.size()));
    }
    qz::ZipFile zip;
    QZ_FUZZ_CHECK(zip.Open(Wide(archive)));
    QZ_FUZZ_CHECK(zip.Reader().Entries().size() == entries.size());

    const uint64_t writesBefore = guardedWrites;
    bool extractedAll = false;
    {
        WriteScope scope(scratch.Work("all").string());
        extractedAll = zip.ExtractAll(Wide(scratch.Work("all")));
    }
    {
        WriteScope scope(scratch.Work("one").string());
        for (size_t i = 0; i < entries.size(); ++i)
            (void)zip.ExtractEntry(i, Wide(scratch.Work("one")));  // only where it writes counts here
    }
    const std::vector<std::string> stray = scratch.StrayPaths();
    if (!stray.empty()) Fail(__FILE__, __LINE__, "written outside the scratch folder: " + stray.front());

    if (extractedAll) {
        // Each file holds the last entry of its name.
        std::map<std::wstring, size_t> files;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].IsDirectory()) continue;
            std::wstring name = entries[i].name;
            std::replace(name.begin(), name.end(), L'\\', L'/');
            files[name] = i;
        }
        for (const auto& [name, index] : files) {
            const std::optional<std::string> written = qz::ReadWholeFile(qz::JoinPath(Wide(scratch.Work("all")), name));
            QZ_FUZZ_CHECK(written.has_value());
            QZ_FUZZ_CHECK(written == reader.ReadEntryToMemory(index));
        }
        // The guard saw the writes: it is not checking the wrong calls.
        if (writeGuardLinked && !files.empty()) QZ_FUZZ_CHECK(guardedWrites > writesBefore);
    }
    scratch.Clear();
}

}  // namespace qzfuzz
