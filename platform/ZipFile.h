// A ZIP archive in a file, and extracting its entries into files.
#pragma once
#include <cstddef>
#include <string>

#include "core/zip/ZipReader.h"
#include "platform/FileIO.h"

namespace qz {

class ZipFile {
public:
    // Opens the file and reads its central directory; false when it is no readable ZIP.
    [[nodiscard]] bool Open(const std::wstring& path);
    const ZipReader& Reader() const { return reader_; }

    // Writes one entry to `targetPath`; a damaged entry leaves no file behind.
    [[nodiscard]] bool ExtractEntryTo(size_t index, const std::wstring& targetPath) const;
    // Extracts entry `index` into `folder` under its file name, without subfolders.
    [[nodiscard]] bool ExtractEntry(size_t index, const std::wstring& folder) const;
    // Extracts every entry into `folder`, creating subfolders; refuses the whole archive when
    // one name would leave the folder.
    [[nodiscard]] bool ExtractAll(const std::wstring& folder) const;

private:
    InFile file_;
    ZipReader reader_;
};

}  // namespace qz
