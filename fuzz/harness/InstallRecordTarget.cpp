// The install record written as an installation writes it, continuing an earlier record as an
// update does, and read back as the uninstaller reads it: no entry of the earlier record is
// lost or changed, every new entry reads back as written after the old ones, a value's earlier
// data stays with its value and only with it, and the record reads the same from its file.
// The entries' texts read back as what they were written for, or are refused where they could not.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/ini/IniLines.h"
#include "core/lists/RegistryEntry.h"
#include "core/lists/RegistryNames.h"
#include "core/record/RecordEntryTexts.h"
#include "core/record/RecordHeader.h"
#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"
#include "harness/Harness.h"
#include "core/record/InstallRecordDocument.h"

namespace qzfuzz {
namespace {

constexpr std::wstring_view kSections[] = {
    qz::kRecordFiles,       qz::kRecordFolders,       qz::kRecordRegistryKeys, qz::kRecordRegistryValues,
    qz::kRecordIniValues,   qz::kRecordEnvironment,   qz::kRecordFonts,        qz::kRecordActiveX,
    qz::kRecordTypeLibraries, qz::kRecordScreenSaver, qz::kRecordWallpaper,    qz::kRecordExecBefore,
    qz::kRecordExecAfter};

bool IsNumbered(std::wstring_view section) {
    for (std::wstring_view numbered : qz::kNumberedRecordSections)
        if (numbered == section) return true;
    return false;
}

// An entry as the uninstaller sees it: key, value and the earlier data under its key.
struct ReadEntry {
    std::wstring key, value;
    std::optional<std::wstring> earlier;
    bool operator==(const ReadEntry&) const = default;
};

std::vector<ReadEntry> ReadSection(const qz::IniDocument& record, std::wstring_view section) {
    std::vector<qz::KeyedRecordEntry> lastFirst = qz::KeyedRecordEntriesLastFirst(record, section);
    std::vector<ReadEntry> entries;
    for (auto entry = lastFirst.rbegin(); entry != lastFirst.rend(); ++entry) {
        const std::optional<std::wstring_view> earlierSection = qz::EarlierSectionOf(section);
        entries.push_back({entry->key, entry->value,
                           earlierSection ? record.Find(*earlierSection, entry->key) : std::nullopt});
    }
    std::vector<std::wstring> values;
    for (const ReadEntry& entry : entries) values.push_back(entry.value);
    QZ_FUZZ_CHECK(qz::RecordEntries(record, section) == values);
    return entries;
}

// The record's line holds the text as it is: no line break ends it early, no blank or control
// character at its ends is trimmed away.
bool LineHolds(std::wstring_view text) {
    return text.find_first_of(L"\r\n") == std::wstring_view::npos && qz::Trim(text) == text;
}

// One operation of the input: "a" (added) or "o" (added over earlier data), a character choosing
// the section ("0" the first of kSections), the value, and for "o" a tab and the earlier data.
struct Operation {
    bool overwritten = false;
    std::wstring_view section;
    std::wstring value, earlier;
};

std::vector<Operation> ReadOperations(std::wstring_view text) {
    // An installation adds a few entries to each section; more only slow the search down.
    constexpr size_t kMostOperations = 32;
    std::vector<Operation> operations;
    size_t start = 0;
    while (start < text.size() && operations.size() < kMostOperations) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring_view::npos) end = text.size();
        const std::wstring_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.size() < 2 || (line[0] != L'a' && line[0] != L'o')) continue;
        Operation op;
        op.overwritten = line[0] == L'o';
        const auto choice = static_cast<size_t>(line[1]);
        op.section = kSections[(choice >= L'0' ? choice - L'0' : choice) % std::size(kSections)];
        std::wstring_view rest = line.substr(2);
        const size_t tab = rest.find(L'\t');
        op.value = std::wstring(rest.substr(0, tab));
        if (tab != std::wstring_view::npos) op.earlier = std::wstring(rest.substr(tab + 1));
        operations.push_back(std::move(op));
    }
    return operations;
}

// Every key of every section of the earlier record, the header and the earlier data included,
// still has its value.
void CheckEarlierKeysKept(const qz::IniDocument& earlier, const qz::IniDocument& record) {
    for (const std::wstring& section : earlier.Sections())
        for (const std::wstring& key : earlier.Keys(section))
            QZ_FUZZ_CHECK(record.Find(section, key) == earlier.Find(section, key));
}

// Continues `earlier` with the operations, checking each section against what it must read.
void CheckContinuedRecord(const qz::IniDocument& earlier, const std::vector<Operation>& operations) {
    std::map<std::wstring_view, std::vector<ReadEntry>> expected;
    std::map<std::wstring_view, std::vector<std::wstring>> listValues;  // every value, empty ones too
    for (std::wstring_view section : kSections) {
        expected[section] = ReadSection(earlier, section);
        for (const std::wstring& key : earlier.Keys(section)) listValues[section].push_back(earlier.ReadString(section, key));
    }
    std::map<std::wstring_view, size_t> oldCount;
    for (const auto& [section, entries] : expected) oldCount[section] = entries.size();

    qz::InstallRecordDocument record = qz::InstallRecordDocument::Continue(earlier);
    bool linesHold = true;
    for (const Operation& op : operations) {
        const bool paired = op.overwritten && qz::EarlierSectionOf(op.section);
        const bool added =
            paired ? record.AddOverwritten(op.section, op.value, op.earlier) : record.Add(op.section, op.value);
        // Refused, and nothing added, where a text would not stay in its line.
        QZ_FUZZ_CHECK(added == (qz::FitsOnOneLine(op.value) && (!paired || qz::FitsOnOneLine(op.earlier))));
        if (!added) continue;
        linesHold = linesHold && LineHolds(op.value) && (!paired || LineHolds(op.earlier));
        if (!IsNumbered(op.section)) {
            std::vector<std::wstring>& values = listValues[op.section];
            bool duplicate = false;
            for (const std::wstring& value : values) duplicate = duplicate || qz::SameTextAscii(value, op.value);
            if (duplicate) continue;
            values.push_back(op.value);
        }
        // An empty value is no entry to the uninstaller.
        if (op.value.empty()) continue;
        expected[op.section].push_back({{}, op.value, paired ? std::optional(op.earlier) : std::nullopt});
    }

    for (std::wstring_view section : kSections) {
        const std::vector<ReadEntry> read = ReadSection(record.Document, section);
        const std::vector<ReadEntry>& want = expected[section];
        QZ_FUZZ_CHECK(read.size() == want.size());
        for (size_t i = 0; i < read.size(); ++i) {
            QZ_FUZZ_CHECK(read[i].value == want[i].value && read[i].earlier == want[i].earlier);
            // The earlier entries keep their keys; the new ones take keys of their own.
            if (i < oldCount[section]) QZ_FUZZ_CHECK(read[i].key == want[i].key);
            for (size_t j = 0; j < i; ++j) QZ_FUZZ_CHECK(!qz::SameText(read[i].key, read[j].key));
        }
    }

    CheckEarlierKeysKept(earlier, record.Document);

    // Saved and read again, the record reads the same, where its lines hold what was written.
    if (!linesHold) return;
    const qz::IniDocument reread = qz::IniDocument::FromBytes(record.Bytes(), qz::TextEncoding::Ansi);
    for (std::wstring_view section : kSections)
        QZ_FUZZ_CHECK(ReadSection(reread, section) == ReadSection(record.Document, section));
    CheckEarlierKeysKept(earlier, reread);
}

// The first lines of the operations' text, as fields of the entries below.
std::vector<std::wstring> FirstLines(std::wstring_view text, size_t count) {
    std::vector<std::wstring> lines;
    for (size_t start = 0; lines.size() < count;) {
        const size_t end = text.find(L'\n', start);
        lines.emplace_back(text.substr(start, end == std::wstring_view::npos ? std::wstring_view::npos : end - start));
        if (end == std::wstring_view::npos) break;
        start = end + 1;
    }
    lines.resize(count);
    return lines;
}

bool EndsInBlank(std::wstring_view text) { return !text.empty() && text.back() <= L' '; }
// A line break or a NUL, either of which ends the record's line early.
bool HasLineBreak(std::wstring_view text) { return !qz::FitsOnOneLine(text); }

// `text` written as the one entry of `section` of a new record, saved and read again.
std::wstring ThroughRecordFile(std::wstring_view section, const std::wstring& text) {
    qz::InstallRecordDocument record;
    QZ_FUZZ_CHECK(record.Add(section, text));  // the callers pass only texts that fit
    const std::vector<std::wstring> entries =
        qz::RecordEntries(qz::IniDocument::FromBytes(record.Bytes(), qz::TextEncoding::Ansi), section);
    QZ_FUZZ_CHECK(entries.size() == 1);
    return entries.front();
}

// A registry key and value: view field, root, path and value name, one a line. The record names
// the view the entry is written in, and what it writes reads back from its file as the key or
// value it was written for; it refuses only what its line cannot hold.
void CheckRegistryTexts(std::wstring_view text) {
    const std::vector<std::wstring> fields = FirstLines(text, 4);
    const qz::RegistryViewChoice view = qz::RegistryWrittenView(fields[0]);
    QZ_FUZZ_CHECK(view != qz::RegistryViewChoice::OwnViewFullAccess);
    const std::optional<qz::RegistryLocation> location = qz::ParseRegistryLocation(fields[1] + L"\\" + fields[2]);
    if (!location || location->subKey.empty()) return;
    for (const std::optional<std::wstring>& valueName : {std::optional<std::wstring>(), std::optional(fields[3])}) {
        const qz::RecordedRegistryName name{view, location->root, location->subKey, valueName};
        const auto kind = valueName ? qz::RecordedRegistryKind::Value : qz::RecordedRegistryKind::Key;
        const std::optional<std::wstring> recorded = qz::RecordedRegistryText(name);
        if (!recorded) {
            const std::wstring_view last = valueName ? std::wstring_view(*valueName) : std::wstring_view(name.path);
            QZ_FUZZ_CHECK(EndsInBlank(last) || HasLineBreak(name.path) || (valueName && HasLineBreak(*valueName)) ||
                          name.path.find(L"*?") != std::wstring::npos ||
                          (valueName && valueName->find(L"*?") != std::wstring::npos));
            continue;
        }
        const std::wstring section = valueName ? L"RegistryValues" : L"RegistryKeys";
        QZ_FUZZ_CHECK(qz::ParseRecordedRegistryText(ThroughRecordFile(section, *recorded), kind) == name);
    }
}

// An environment change: its kind (the first character of the first line: "D", "U", "W" or "A"),
// name and text, one a line; the same rules.
void CheckEnvironmentText(std::wstring_view text) {
    const std::vector<std::wstring> fields = FirstLines(text, 3);
    using Kind = qz::EnvironmentChange::Kind;
    const wchar_t letter = fields[0].empty() ? L'D' : fields[0].front();
    const Kind kind = letter == L'U'   ? Kind::Added
                      : letter == L'W' ? Kind::Overwritten
                      : letter == L'A' ? Kind::CreatedByAdding
                                       : Kind::Created;
    const qz::EnvironmentChange change{kind, fields[1], kind == Kind::Created ? std::wstring() : fields[2]};
    const std::optional<std::wstring> recorded = qz::EnvironmentChangeText(change);
    if (!recorded) {
        const std::wstring& last = kind == Kind::Created ? change.name : change.text;
        QZ_FUZZ_CHECK(EndsInBlank(last) || HasLineBreak(change.name) || HasLineBreak(change.text) ||
                      change.name.find(L"*?") != std::wstring::npos ||
                      (kind != Kind::Created && change.text.empty() && EndsInBlank(change.name)));
        return;
    }
    QZ_FUZZ_CHECK(qz::ParseEnvironmentChange(ThroughRecordFile(L"Environment", *recorded)) == change);
}

bool StartsInBlank(std::wstring_view text) { return !text.empty() && text.front() <= L' '; }
bool Splits(std::wstring_view text) { return HasLineBreak(text) || text.find(L"*?") != std::wstring_view::npos; }

// A path, an INI value and an uninstall command of the first lines: each refused only where a
// field would split its entry or the entry's line would trim its ends, and otherwise read back
// from the record's file as written, empty fields and all. A header text without line breaks
// or "%n" that its line holds reads back as it is.
void CheckFieldTexts(std::wstring_view text) {
    const std::vector<std::wstring> f = FirstLines(text, 5);
    if (const std::optional<std::wstring> path = qz::RecordedPathText(f[0]))
        QZ_FUZZ_CHECK(qz::ParseRecordedPath(ThroughRecordFile(L"Files", *path)) == f[0]);
    else
        QZ_FUZZ_CHECK(f[0].empty() || !LineHolds(f[0]) || HasLineBreak(f[0]));

    auto refusedRightly = [&](size_t count) {
        bool splits = false;
        for (size_t i = 0; i < count; ++i) splits = splits || Splits(f[i]);
        return splits || StartsInBlank(f[0]) || EndsInBlank(f[count - 1]);
    };
    const qz::RecordedIniValue value{f[0], f[1], f[2]};
    if (const std::optional<std::wstring> recorded = qz::RecordedIniValueText(value))
        QZ_FUZZ_CHECK(qz::ParseRecordedIniValue(ThroughRecordFile(L"INIValues", *recorded)) == value);
    else
        QZ_FUZZ_CHECK(refusedRightly(3));
    const qz::RecordedCommand command{f[0], f[1], f[2], f[3], f[4]};
    if (const std::optional<std::wstring> recorded = qz::RecordedCommandText(command))
        QZ_FUZZ_CHECK(qz::ParseRecordedCommand(ThroughRecordFile(L"ExecAfterUninstall", *recorded)) == command);
    else
        QZ_FUZZ_CHECK(refusedRightly(5));

    if (HasLineBreak(f[0]) || f[0].find(L"%n") != std::wstring::npos || !LineHolds(f[0])) return;
    qz::IniDocument header{qz::TextEncoding::Utf8Bom};
    QZ_FUZZ_CHECK(header.WriteString(qz::kRecordMessages, L"0", qz::RecordHeaderText(f[0])));
    const qz::IniDocument reread = qz::IniDocument::FromBytes(header.ToBytes(), qz::TextEncoding::Ansi);
    QZ_FUZZ_CHECK(qz::ParseRecordHeaderText(reread.ReadString(qz::kRecordMessages, L"0")) == f[0]);
}

}  // namespace

// Input: the earlier record's bytes, a NUL byte, then the operations (UTF-8, one a line); the
// operations' first lines also stand for a registry entry, an environment change, a path, an
// INI value, an uninstall command and a header text.
void FuzzInstallRecord(std::string_view input) {
    const size_t nul = input.find('\0');
    const qz::IniDocument earlier = qz::IniDocument::FromBytes(input.substr(0, nul), qz::TextEncoding::Ansi);
    const std::wstring operations = nul == std::string_view::npos ? std::wstring() : InputText(input.substr(nul + 1));
    CheckContinuedRecord(earlier, ReadOperations(operations));
    CheckRegistryTexts(operations);
    CheckEnvironmentText(operations);
    CheckFieldTexts(operations);
}

}  // namespace qzfuzz
