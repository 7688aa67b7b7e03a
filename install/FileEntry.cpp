/*
 * Turns one file entry's text into a destination, an archive size, an overwrite mode and an
 * uninstall flag, with a status telling the caller whether to use them. The text is split and its
 * field count checked first, so the later steps can index four fields. Only an unreadable or
 * negative size makes an entry corrupt.
 */
#include "install/FileEntry.h"

#include <array>
#include <utility>

#include "config/EntryList.h"
#include "config/IniDocument.h"

namespace qz {
namespace {

// Control characters go as well as blanks, since everything up to the space character is cut.
std::wstring_view Trim(std::wstring_view text) {
    while (!text.empty() && text.front() <= L' ') text.remove_prefix(1);
    while (!text.empty() && text.back() <= L' ') text.remove_suffix(1);
    return text;
}

wchar_t AsciiUpper(wchar_t c) { return c >= L'a' && c <= L'z' ? c - (L'a' - L'A') : c; }

size_t FindNoCase(std::wstring_view text, std::wstring_view token) {
    if (token.size() > text.size()) return std::wstring_view::npos;
    for (size_t i = 0; i + token.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < token.size() && AsciiUpper(text[i + k]) == AsciiUpper(token[k])) ++k;
        if (k == token.size()) return i;
    }
    return std::wstring_view::npos;
}

}  // namespace

// Each name is replaced once, where it first occurs, in any letter case: "<programfiles>\App"
// becomes "<AppData>\App". No replacement contains a name searched for, so the order of the rows
// does not matter.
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
        if (size_t p = FindNoCase(out, common); p != std::wstring::npos) out.replace(p, common.size(), user);
    return out;
}

ParsedFileEntry ParseFileEntry(std::wstring_view value, bool perUser) {
    ParsedFileEntry parsed;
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
    if (!size || *size < 0) {
        parsed.status = FileEntryStatus::Corrupt;
        return parsed;
    }
    entry.archiveSize = static_cast<uint32_t>(*size);
    // An unreadable mode means overwriting, but any number that parses is kept, known or not.
    entry.overwriteMode = ParseInt32(Trim(fields[2])).value_or(kOverwriteAlways);
    // Anything but "0" counts as yes, even an empty field.
    entry.uninstall = Trim(fields[3]) != L"0";
    parsed.status = FileEntryStatus::Ok;
    return parsed;
}

}  // namespace qz
