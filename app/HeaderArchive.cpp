/*
 * Copies the header archive, which ends where the payload trailer starts, into a new folder and
 * extracts it there. The caller's callback creates the folder, CopyHeader writes the zip, and that
 * copy is then opened. Failures are returned as a result, not thrown here.
 */
#include "app/HeaderArchive.h"

#include <algorithm>
#include <vector>

#include "core/payload/PayloadTrailer.h"
#include "platform/ZipFile.h"

namespace qz {
namespace {
constexpr size_t kCopyBlock = 256 * 1024;
}  // namespace

namespace {

bool CopyHeader(const InFile& setupFile, const TrailerLocation& trailer, const std::wstring& target) {
    // Keeps the unsigned subtraction below from wrapping, as offset 500000 with headerSize 600000
    // would.
    if (trailer.headerSize < 0 || static_cast<uint64_t>(trailer.headerSize) > trailer.offset)
        return false;
    OutFile out;
    if (!out.Create(target)) return false;
    uint64_t from = trailer.offset - static_cast<uint64_t>(trailer.headerSize);
    uint64_t left = static_cast<uint64_t>(trailer.headerSize);
    std::vector<char> buf(kCopyBlock);
    while (left > 0) {
        // A header of 600 KiB is copied as 256, 256 and 88 KiB.
        size_t n = static_cast<size_t>(std::min<uint64_t>(left, buf.size()));
        if (!setupFile.ReadExactAt(from, buf.data(), n) || !out.Write(buf.data(), n)) {
            (void)out.Close();  // best-effort cleanup: the copy failed already
            return false;
        }
        from += n;
        left -= n;
    }
    return out.Close();
}

}  // namespace

HeaderUnpackResult UnpackHeaderArchive(const InFile& setupFile, const CreateTempDir& createTempDir,
                                       const std::function<void()>& betweenSteps) {
    auto trailer = FindPayloadTrailer(setupFile);
    // No folder exists yet, so tempDir stays empty and the caller has none to remove.
    if (!trailer) return {false, 1};
    const std::optional<std::wstring> tempDir = createTempDir();
    if (!tempDir) return {false, trailer->headerSize};
    // Later failures carry the folder's path, so the caller can still clean it up.
    const HeaderUnpackResult failed{false, trailer->headerSize, *tempDir};

    std::wstring copy = JoinPath(*tempDir, kHeaderCopyName);
    if (!CopyHeader(setupFile, *trailer, copy)) return failed;
    if (betweenSteps) betweenSteps();

    ZipFile zip;
    if (!zip.Open(copy) || !zip.ExtractAll(*tempDir)) return failed;
    return {true, 0, *tempDir};
}

}  // namespace qz
