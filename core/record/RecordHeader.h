// The install record's header as the installation writes it and the uninstaller, the updater and
// a later setup read it back: the texts of [Messages] and [Updater], and the keys of [General].
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz {

class IniDocument;

// A [Messages] or [Updater] text as the record holds it: each line break (CR LF, CR or LF) as
// "%n", the readers' notation for one, and each NUL left out, so that it stays on its line.
std::wstring RecordHeaderText(std::wstring_view text);
// The text of a header value: each "%n" a CR LF. So a lone CR or LF comes back as CR LF, and a
// "%n" the text held already (the language files' own way to break a line) as one too; blanks
// at the ends are trimmed by the record's line.
std::wstring ParseRecordHeaderText(std::wstring_view value);

// The section [General]: the installation the record belongs to.
struct RecordGeneral {
    std::wstring appName, appVersion, guid;
    bool admin = true;  // the uninstaller needs administrator rights
    bool x64 = false;   // the setup was 64-bit: "D" registry entries name the 64-bit view
    std::wstring installDir;
    std::wstring mainExecutable;                 // written only when not empty
    std::optional<std::wstring> programGroupDir;  // nullopt: a record without the key
    // The uninstaller's own keys, written together, only for an installation it can remove.
    bool uninstallKeys = false;
    std::wstring uninstallUrl;  // empty: no web page to offer
    bool uninstallForce = false, uninstallRestart = false, silentMode = false;
    std::optional<std::wstring> updateUrl;  // written only for a setup with the updater
    bool operator==(const RecordGeneral&) const = default;
};

// Writes the keys of `general` in their order, over the earlier values of a continued record
// (keys not written this time stay). Returns "key=value" for each key the record refused, a
// value that would not stay on its line (IniDocument::WriteString); the others are written.
[[nodiscard]] std::vector<std::wstring> WriteRecordGeneral(IniDocument& record, const RecordGeneral& general);
// The section as written; what is missing keeps the defaults above (Admin true, the rest false or
// absent), and uninstallKeys is true when any of the uninstaller's keys is there.
RecordGeneral ReadRecordGeneral(const IniDocument& record);

}  // namespace qz
