// The journal of one installation run: an install record document (InstallRecordDocument) that
// takes every change the run makes, whether or not the uninstaller is to take it back, plus the
// files the run replaced, kept aside under fresh names until the run ends well. A run that ends
// early is rolled back from it (undo/ReverseRecord.h).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace qz {

// "destination*?aside": a file that was at destination, renamed to aside beside it.
inline constexpr std::wstring_view kJournalReplacedFiles = L"ReplacedFiles";

struct ReplacedFile {
    std::wstring destination, aside;
    bool operator==(const ReplacedFile&) const = default;
};
// Nullopt as RecordEntryOf refuses its fields.
std::optional<std::wstring> ReplacedFileText(const ReplacedFile& file);
// Nullopt for an entry of other than two fields, or an empty one.
std::optional<ReplacedFile> ParseReplacedFile(std::wstring_view entry);

}  // namespace qz
