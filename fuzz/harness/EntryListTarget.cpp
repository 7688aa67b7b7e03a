// Splitting of list entries and the typed readers built on it.
#include <string>
#include <vector>

#include "core/lists/EntryList.h"
#include "core/lists/FileEntry.h"
#include "core/lists/VariableEntry.h"
#include "harness/Harness.h"

namespace qzfuzz {
namespace {

// The rule as written: every separator becomes a line break (CR LF) and the text is cut into
// lines at CR LF, LF or CR; a break at the very end opens no further line.
std::vector<std::wstring> ExpectedFields(std::wstring_view entry, std::wstring_view separator) {
    std::wstring text;
    for (size_t i = 0; i < entry.size();) {
        if (!separator.empty() && entry.substr(i, separator.size()) == separator) {
            text += L"\r\n";
            i += separator.size();
        } else {
            text += entry[i++];
        }
    }
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of(L"\r\n", start);
        if (end == std::wstring::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + (text.compare(end, 2, L"\r\n") == 0 ? 2 : 1);
    }
    return lines;
}

}  // namespace

void FuzzEntryList(std::string_view input) {
    const std::wstring entry = InputText(input);
    const std::vector<std::wstring> fields = qz::SplitEntry(entry, qz::kEntrySeparator);
    const std::vector<std::wstring> filesFields = qz::SplitEntry(entry, qz::kFilesSeparator);
    QZ_FUZZ_CHECK(fields == ExpectedFields(entry, qz::kEntrySeparator));
    QZ_FUZZ_CHECK(filesFields == ExpectedFields(entry, qz::kFilesSeparator));

    const std::optional<qz::VariableEntry> variable = qz::SplitVariableEntry(entry);
    QZ_FUZZ_CHECK(variable.has_value() == (fields.size() == 6));
    if (variable) {
        QZ_FUZZ_CHECK(variable->name == fields[0] && variable->defaultValue == fields[4] &&
                      variable->view == fields[5]);
    }

    for (bool perUser : {false, true}) {
        const qz::ParsedFileEntry parsed = qz::ParseFileEntry(entry, perUser);
        if (entry.empty()) {
            QZ_FUZZ_CHECK(parsed.status == qz::FileEntryStatus::Empty);
        } else if (filesFields.size() != 4) {
            QZ_FUZZ_CHECK(parsed.status == qz::FileEntryStatus::WrongFieldCount);
        } else {
            QZ_FUZZ_CHECK(parsed.status == qz::FileEntryStatus::Ok || parsed.status == qz::FileEntryStatus::Corrupt);
            if (!perUser && parsed.status == qz::FileEntryStatus::Ok) QZ_FUZZ_CHECK(parsed.entry.destination == filesFields[0]);
        }
    }

    // Each field as a key field, a view and a default.
    for (const std::wstring& field : fields) {
        if (const std::optional<qz::RegistryLocation> location = qz::ParseRegistryLocation(field)) {
            const size_t slash = field.find(L'\\');
            QZ_FUZZ_CHECK(slash != std::wstring::npos && location->subKey == field.substr(slash + 1));
        }
        qz::ParseRegistryViewChoice(field);
        const qz::SpecialDefault special = qz::ClassifyDefault(field);
        if (special.action == qz::DefaultAction::Message) QZ_FUZZ_CHECK(special.text.size() + 5 == field.size());
        if (special.action == qz::DefaultAction::Halt) QZ_FUZZ_CHECK(special.text.size() + 6 == field.size());
        if (field.find(L'<') == std::wstring::npos) QZ_FUZZ_CHECK(qz::SubstitutePerUserFolders(field) == field);
    }
}

}  // namespace qzfuzz
