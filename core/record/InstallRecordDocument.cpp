#include "core/record/InstallRecordDocument.h"

#include "core/ini/IniLines.h"
#include "core/lists/EntryList.h"
#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace qz {
namespace {

std::optional<size_t> NumberedIndex(std::wstring_view section) {
    for (size_t i = 0; i < kNumberedRecordSections.size(); ++i)
        if (kNumberedRecordSections[i] == section) return i;
    return std::nullopt;
}

// The number after the highest key of `section` that is a number as the record writes them
// ("0", "17"; not "01" or "+1", which a new key can never equal); 0 when there is none.
int64_t NextFreeNumber(const IniDocument& document, std::wstring_view section) {
    constexpr size_t kDigits = 18;  // any such number, plus one, fits
    int64_t next = 0;
    for (const std::wstring& key : document.Keys(section)) {
        if (key.empty() || key.size() > kDigits || (key.size() > 1 && key.front() == L'0')) continue;
        if (!std::all_of(key.begin(), key.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; })) continue;
        next = std::max(next, *ParseInt64(key) + 1);
    }
    return next;
}

}  // namespace

InstallRecordDocument InstallRecordDocument::Continue(IniDocument earlier) {
    InstallRecordDocument record;
    record.Document = std::move(earlier);
    for (size_t i = 0; i < kNumberedRecordSections.size(); ++i) {
        // Earlier data whose entry is gone keeps its key: a new entry there would be paired with it.
        const std::wstring_view section = kNumberedRecordSections[i];
        const std::optional<std::wstring_view> earlierSection = EarlierSectionOf(section);
        record.Counters[i] = std::max(NextFreeNumber(record.Document, section),
                                      earlierSection ? NextFreeNumber(record.Document, *earlierSection) : 0);
    }
    return record;
}

bool InstallRecordDocument::Add(std::wstring_view section, std::wstring_view value) {
    if (!FitsOnOneLine(value)) return false;
    if (auto index = NumberedIndex(section)) {
        // A record section, a number and a value that fits on one line read back as written.
        (void)Document.WriteString(section, std::to_wstring(Counters[*index]++), value);
        return true;
    }
    for (const auto& key : Document.Keys(section))
        if (SameTextAscii(Document.ReadString(section, key), value)) return true;
    (void)Document.WriteString(section, std::to_wstring(NextFreeNumber(Document, section)), value);  // fits, as above
    return true;
}

bool InstallRecordDocument::AddOverwritten(std::wstring_view section, std::wstring_view value,
                                           std::wstring_view earlier) {
    const std::optional<size_t> index = NumberedIndex(section);
    const std::optional<std::wstring_view> earlierSection = EarlierSectionOf(section);
    if (!index || !earlierSection) return Add(section, value);
    if (!FitsOnOneLine(earlier)) return false;
    const std::wstring key = std::to_wstring(Counters[*index]);
    if (!Add(section, value)) return false;
    (void)Document.WriteString(*earlierSection, key, earlier);  // fits on one line, as Add's value
    return true;
}

std::string InstallRecordDocument::Bytes() const {
    if (Document.Encoding() != TextEncoding::Ansi) return Document.ToBytes();
    const std::wstring text = Document.Serialize();
    std::string bytes = EncodeAnsi(text);
    return DecodeAnsi(bytes) == text ? bytes : EncodeText(text, TextEncoding::Utf8Bom);
}

std::vector<std::wstring> RecordEntries(const IniDocument& record, std::wstring_view section) {
    std::vector<std::wstring> entries;
    for (const std::wstring& key : record.Keys(section)) {
        std::wstring value = record.ReadString(section, key);
        if (!value.empty()) entries.push_back(std::move(value));
    }
    return entries;
}

std::vector<KeyedRecordEntry> KeyedRecordEntriesLastFirst(const IniDocument& record, std::wstring_view section) {
    std::vector<KeyedRecordEntry> entries;
    const std::vector<std::wstring> keys = record.Keys(section);
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        std::wstring value = record.ReadString(section, *key);
        if (!value.empty()) entries.push_back({*key, std::move(value)});
    }
    return entries;
}

}  // namespace qz
