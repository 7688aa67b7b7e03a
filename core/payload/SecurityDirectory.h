// Where a Windows program keeps its Authenticode signatures: the certificate table named by
// the security directory of its PE headers. A signature covers the whole file but that table
// (and the directory entry and checksum that describe it), so whatever lies in the table can
// be changed without breaking the signature. Read through a ByteSource, without any system
// header.
#pragma once
#include <cstdint>
#include <optional>

#include "core/io/ByteSource.h"

namespace qz {

struct SecurityDirectory {
    uint64_t entryOffset = 0;  // of the directory's 8-byte entry in the file; 0 when there is none
    uint32_t tableOffset = 0;  // file offset of the certificate table; 0 when there is none
    uint32_t tableSize = 0;
};

// The security directory (data directory 4) of the PE image in `file`, as its entry says,
// whether or not the table it names lies inside the file. All zero when the bytes are no PE
// image ("MZ", e_lfanew, "PE\0\0", the optional header magic of PE32 or PE32+, each inside the
// file) or have fewer than five data directories. nullopt when the file cannot be read.
[[nodiscard]] std::optional<SecurityDirectory> ReadSecurityDirectory(const ByteSource& file);

}  // namespace qz
