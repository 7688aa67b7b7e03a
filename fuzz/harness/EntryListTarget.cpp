// Splitting of list entries and the typed readers built on it.
#include <string>
#include <vector>

#include "core/lists/EntryList.h"
#include "core/lists/ExtensionEntry.h"
#include "core/lists/FileEntry.h"
#include "core/lists/RegistryEntry.h"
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

    const std::optional<qz::RegistryEntry> registry = qz::SplitRegistryEntry(entry);
    QZ_FUZZ_CHECK(registry.has_value() == (fields.size() == 7));
    if (registry) QZ_FUZZ_CHECK(registry->key == fields[0] && registry->data == fields[3] && registry->view == fields[6]);
    const std::optional<qz::ExtensionEntry> extension = qz::SplitExtensionEntry(entry);
    QZ_FUZZ_CHECK(extension.has_value() == (fields.size() == 5));
    if (extension) QZ_FUZZ_CHECK(extension->extension == fields[0] && extension->iconIndex == fields[4]);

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
        (void)qz::ParseRegistryViewChoice(field);  // driven for crashes only
        (void)qz::ParseDwordData(field);  // driven for crashes only
        // One byte per pair of three characters (the last pair may lack its separator), and a
        // value never beyond the bound.
        if (const std::optional<std::vector<uint8_t>> bytes = qz::ParseBinaryData(field)) {
            QZ_FUZZ_CHECK(bytes->size() == (field.size() < 2 ? 0 : (field.size() - 2) / 3 + 1));
            QZ_FUZZ_CHECK(bytes->size() <= qz::kMaxBinaryBytes);
        }
        (void)qz::IsIconIndex(field);  // driven for crashes only
        const qz::SpecialDefault special = qz::ClassifyDefault(field);
        if (special.action == qz::DefaultAction::Message) QZ_FUZZ_CHECK(special.text.size() + 5 == field.size());
        if (special.action == qz::DefaultAction::Halt) QZ_FUZZ_CHECK(special.text.size() + 6 == field.size());
        if (field.find(L'<') == std::wstring::npos) QZ_FUZZ_CHECK(qz::SubstitutePerUserFolders(field) == field);
    }
}

}  // namespace qzfuzz
