// One entry of the [Files] section: "destination?archive size?overwrite mode?uninstall flag".
// Parsing only; expanding the destination and installing the file are InstallFiles' work.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qz {

// Field 3: what to do when the destination exists. Other values: no question and no deletion
// beforehand; the move into place then meets the existing file.
enum OverwriteMode : int32_t {
    kOverwriteAsk = 0,
    kOverwriteAlways = 1,
    kOverwriteIfNewer = 2,
    kOverwriteNever = 3,
};

struct FileEntry {
    std::wstring destination;  // field 1, variables not yet expanded
    uint32_t archiveSize = 0;  // field 2
    int32_t overwriteMode = kOverwriteAlways;  // field 3; a text that is no integer counts as 1
    bool uninstall = true;     // field 4: anything but "0"
};

enum class FileEntryStatus {
    Ok,
    Empty,            // no entry at all: skipped, the archive offset stays
    WrongFieldCount,  // not exactly four fields: the installation procedure ends silently
    Corrupt,          // a field cannot be read: the setup file is corrupted
};

struct ParsedFileEntry {
    FileEntryStatus status = FileEntryStatus::Empty;
    FileEntry entry;
};

// Splits and reads the entry; with `perUser`, the common folders of field 1 become the user's
// (SubstitutePerUserFolders) before anything else is read.
[[nodiscard]] ParsedFileEntry ParseFileEntry(std::wstring_view value, bool perUser);

// The first occurrence (in any case) of "<ProgramFiles>", "<CommonFiles>", "<CommonDocuments>",
// "<CommonPictures>" and "<CommonMusic>" replaced, in that order, by the user's counterpart.
[[nodiscard]] std::wstring SubstitutePerUserFolders(std::wstring_view destination);

}  // namespace qz
