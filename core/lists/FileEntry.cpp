/*
 * Turns the text of one entry into a destination, a size, an overwrite mode and a flag. The fields
 * are read in order and the first failure ends the reading, so the entry is complete only when the
 * status is Ok.
 */
#include "core/lists/FileEntry.h"

#include <array>
#include <utility>

#include "core/lists/EntryList.h"
#include "core/ini/IniDocument.h"
#include "core/text/TextRules.h"

namespace qz {

std::wstring SubstitutePerUserFolders(std::wstring_view destination) {
    static constexpr std::array<std::pair<std::wstring_view, std::wstring_view>, 5> kSwaps{{
        {L"<ProgramFiles>", L"<AppData>"},
        {L"<CommonFiles>", L"<CommonAppData>"},
        {L"<CommonDocuments>", L"<MyDocuments>"},
        {L"<CommonPictures>", L"<MyPictures>"},
        {L"<CommonMusic>", L"<MyMusic>"},
    }};
    std::wstring out(destination);
    for (const auto& [common, user] : kSwaps)
        if (size_t p = FindTextAscii(out, common); p != std::wstring::npos) out.replace(p, common.size(), user);
    return out;
}

ParsedFileEntry ParseFileEntry(std::wstring_view value, bool perUser) {
    ParsedFileEntry parsed;
    // Without this, the empty list from SplitEntry would count as WrongFieldCount instead of
    // Empty.
    if (value.empty()) return parsed;
    std::vector<std::wstring> fields = SplitEntry(value, kFilesSeparator);
    if (fields.size() != 4) {
        parsed.status = FileEntryStatus::WrongFieldCount;
        return parsed;
    }
    FileEntry& entry = parsed.entry;
    entry.destination = perUser ? SubstitutePerUserFolders(fields[0]) : std::move(fields[0]);
    // An archive size below zero cannot be copied either: it counts as unreadable too.
    std::optional<int32_t> size = ParseInt32(Trim(fields[1]));
    // The sign is tested before the cast below, which would turn -1 into 4294967295.
    if (!size || *size < 0) {
        parsed.status = FileEntryStatus::Corrupt;
        return parsed;
    }
    entry.archiveSize = static_cast<uint32_t>(*size);
    // A number outside the named modes is kept as it is.
    entry.overwriteMode = ParseInt32(Trim(fields[2])).value_or(kOverwriteAlways);
    // Compared as text: "00" still means uninstall.
    entry.uninstall = Trim(fields[3]) != L"0";
    parsed.status = FileEntryStatus::Ok;
    return parsed;
}

}  // namespace qz
