/*
 * Turns registry names, environment changes, INI values, commands and paths into single record
 * lines and parses such lines back. Most writers end in RecordLineHolds, directly or through
 * RecordEntryOf, so a text that reading the line would change is refused instead of written. INI
 * values and commands have a fixed number of fields and are split at every separator, while
 * registry values and environment changes start with a letter and are split at the first separator
 * alone. The functions keep no state between calls.
 */
#include "core/record/RecordEntryTexts.h"

#include "core/ini/IniDocument.h"
#include "core/ini/IniLines.h"
#include "core/lists/EntryList.h"
#include "core/record/InstallRecordDocument.h"
#include "core/record/RecordSections.h"
#include "core/text/TextRules.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qz {

// Type 4 with the bytes 01 00 00 00 becomes "4*?01000000". Two digits for each byte, high half
// first, let the reader cut the text into pairs; empty data leaves nothing after the separator.
std::wstring EarlierRegistryDataText(const EarlierRegistryData& earlier) {
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring text = std::to_wstring(earlier.type) + std::wstring(kEntrySeparator);
    text.reserve(text.size() + earlier.data.size() * 2);
    for (const uint8_t byte : earlier.data) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

std::optional<EarlierRegistryData> ParseEarlierRegistryData(std::wstring_view text) {
    const size_t separator = text.find(kEntrySeparator);
    if (separator == 0 || separator == std::wstring_view::npos) return std::nullopt;
    EarlierRegistryData earlier;
    for (const wchar_t c : text.substr(0, separator)) {
        if (c < L'0' || c > L'9') return std::nullopt;
        const auto digit = static_cast<uint32_t>(c - L'0');
        // Tests for overflow before multiplying. After 429496729 a digit 5 still fits and gives
        // 4294967295, the largest type; a digit 6 makes the limit 429496728, and the text is
        // refused.
        if (earlier.type > (UINT32_MAX - digit) / 10) return std::nullopt;
        earlier.type = earlier.type * 10 + digit;
    }
    const std::wstring_view hex = text.substr(separator + kEntrySeparator.size());
    // The loop below takes two digits at a time, so an odd count would make it read past the end.
    if (hex.size() % 2 != 0) return std::nullopt;
    earlier.data.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        earlier.data.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return earlier;
}

std::vector<std::wstring> SplitRecordEntry(std::wstring_view entry) {
    std::vector<std::wstring> fields;
    for (size_t start = 0;;) {
        const size_t separator = entry.find(kEntrySeparator, start);
        // For the last field the separator is npos, and the huge count that results is cut by
        // substr to the rest of the entry. "a*?" thus gives "a" and an empty field.
        fields.emplace_back(entry.substr(start, separator - start));
        if (separator == std::wstring_view::npos) return fields;
        start = separator + kEntrySeparator.size();
    }
}

// The line break is tested first, so a field with both a line break and a separator is reported as
// LineBreak.
RecordFieldRefusal FieldRefusal(std::wstring_view field) {
    if (!FitsOnOneLine(field)) return RecordFieldRefusal::LineBreak;
    if (field.find(kEntrySeparator) != std::wstring_view::npos) return RecordFieldRefusal::Separator;
    return RecordFieldRefusal::None;
}

std::optional<std::wstring> RecordEntryOf(std::initializer_list<std::wstring_view> fields) {
    std::wstring entry;
    bool first = true;
    for (const std::wstring_view field : fields) {
        if (FieldRefusal(field) != RecordFieldRefusal::None) return std::nullopt;
        if (!std::exchange(first, false)) entry += kEntrySeparator;
        entry += field;
    }
    // Blanks matter only at the ends of the joined entry: a last field " k" is kept because a
    // separator stands before it, while "k " is refused.
    if (!RecordLineHolds(entry)) return std::nullopt;
    return entry;
}

bool RecordLineHolds(std::wstring_view text) {
    return FitsOnOneLine(text) && Trim(text) == text;
}

std::optional<std::wstring> RecordedRegistryText(const RecordedRegistryName& name) {
    // No name holds the separator, which readers of every kind split at.
    if (name.path.find(kEntrySeparator) != std::wstring::npos ||
        (name.valueName && name.valueName->find(kEntrySeparator) != std::wstring::npos))
        return std::nullopt;
    const wchar_t* letter = name.view == RegistryViewChoice::Bits64   ? L"6"
                            : name.view == RegistryViewChoice::Bits32 ? L"3"
                                                                      : L"D";
    std::wstring text = letter + std::wstring(RegistryRootName(name.root)) + L"\\" + name.path;
    // An empty value name still gets its separator, since ParseRecordedRegistryText refuses a
    // value's entry without one.
    if (name.valueName) text += std::wstring(kEntrySeparator) + *name.valueName;
    if (!RecordLineHolds(text)) return std::nullopt;
    return text;
}

// The length test demands at least one character after the parent's final backslash, so the parent
// itself does not count. A further backslash means a deeper key: "App" below the parent matches,
// "App\\Sub" does not.
bool IsAddRemoveEntryKey(std::wstring_view keyPath) {
    constexpr std::wstring_view kParent = L"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\";
    return keyPath.size() > kParent.size() && SameText(keyPath.substr(0, kParent.size()), kParent) &&
           keyPath.find(L'\\', kParent.size()) == std::wstring_view::npos;
}

// The caller must say which kind it expects, because a key's entry is not searched for a
// separator: whatever follows the letter is taken as the key text.
std::optional<RecordedRegistryName> ParseRecordedRegistryText(std::wstring_view entry, RecordedRegistryKind kind) {
    if (entry.empty()) return std::nullopt;
    RecordedRegistryName parsed;
    switch (entry.front()) {
        case L'D': parsed.view = RegistryViewChoice::Default; break;
        case L'3': parsed.view = RegistryViewChoice::Bits32; break;
        case L'6': parsed.view = RegistryViewChoice::Bits64; break;
        default: return std::nullopt;
    }
    std::wstring_view keyText = entry.substr(1);
    if (kind == RecordedRegistryKind::Value) {
        const size_t separator = keyText.find(kEntrySeparator);
        if (separator == std::wstring_view::npos) return std::nullopt;
        parsed.valueName = std::wstring(keyText.substr(separator + kEntrySeparator.size()));
        keyText = keyText.substr(0, separator);
    }
    const std::optional<RegistryLocation> location = ParseRegistryLocation(keyText);
    // An entry that names only a root is refused, so a caller is not handed a whole root as a
    // recorded key.
    if (!location || location->subKey.empty()) return std::nullopt;
    parsed.root = location->root;
    parsed.path = location->subKey;
    return parsed;
}

// Adding "C:\\bin" to PATH gives "UPATH*?C:\\bin". The name follows the letter directly, so a
// blank at its start survives, but a blank at the end of the whole entry is refused.
std::optional<std::wstring> EnvironmentChangeText(const EnvironmentChange& change) {
    using Kind = EnvironmentChange::Kind;
    std::wstring text = change.kind == Kind::Created       ? L"D"
                        : change.kind == Kind::Added       ? L"U"
                        : change.kind == Kind::Overwritten ? L"W"
                                                           : L"A";
    // Only the name is checked, because the reader splits at the first separator and leaves later
    // ones in the text.
    if (change.name.find(kEntrySeparator) != std::wstring::npos) return std::nullopt;
    text += change.name;
    // For Created the text is dropped, and the reader gives it back empty.
    if (change.kind != Kind::Created) text += std::wstring(kEntrySeparator) + change.text;
    if (!RecordLineHolds(text)) return std::nullopt;
    return text;
}

std::optional<EnvironmentChange> ParseEnvironmentChange(std::wstring_view entry) {
    using Kind = EnvironmentChange::Kind;
    if (entry.empty()) return std::nullopt;
    EnvironmentChange change;
    switch (entry.front()) {
        case L'D': change.kind = Kind::Created; break;
        case L'U': change.kind = Kind::Added; break;
        case L'W': change.kind = Kind::Overwritten; break;
        case L'A': change.kind = Kind::CreatedByAdding; break;
        default: return std::nullopt;
    }
    const std::wstring_view body = entry.substr(1);
    // A Created entry is not searched, so its whole body is the name. For the other kinds a
    // missing separator is no failure: the body becomes the name and the text stays empty.
    const size_t separator = change.kind == Kind::Created ? std::wstring_view::npos : body.find(kEntrySeparator);
    change.name = std::wstring(body.substr(0, separator));
    if (separator != std::wstring_view::npos) change.text = std::wstring(body.substr(separator + kEntrySeparator.size()));
    return change;
}

std::optional<std::wstring> RecordedIniValueText(const RecordedIniValue& value) {
    return RecordEntryOf({value.path, value.section, value.key});
}

std::optional<RecordedIniValue> ParseRecordedIniValue(std::wstring_view entry) {
    std::vector<std::wstring> fields = SplitRecordEntry(entry);
    if (fields.size() != 3) return std::nullopt;
    // The fields fill the struct in its order of declaration, which must stay the order
    // RecordedIniValueText writes them in.
    return RecordedIniValue{std::move(fields[0]), std::move(fields[1]), std::move(fields[2])};
}

std::optional<std::wstring> RecordedIniFileText(std::wstring_view path) {
    if (!RecordLineHolds(path)) return std::nullopt;
    // Joining a single field adds no separator; the call is made because RecordEntryOf refuses a
    // path that holds one.
    return RecordEntryOf({path});
}

std::optional<std::wstring> ParseRecordedIniFile(std::wstring_view entry) {
    if (entry.empty() || entry.find(kEntrySeparator) != std::wstring_view::npos) return std::nullopt;
    return std::wstring(entry);
}

std::optional<std::wstring> RecordedCommandText(const RecordedCommand& command) {
    // ParseRecordedCommand takes the fields by position, so both must change together. Empty
    // fields keep their separators, and the count stays at five.
    return RecordEntryOf({command.program, command.parameters, command.window, command.wait, command.runAsAdministrator});
}

std::optional<RecordedCommand> ParseRecordedCommand(std::wstring_view entry) {
    std::vector<std::wstring> fields = SplitRecordEntry(entry);
    if (fields.size() != 5) return std::nullopt;
    return RecordedCommand{std::move(fields[0]), std::move(fields[1]), std::move(fields[2]), std::move(fields[3]),
                           std::move(fields[4])};
}

std::optional<std::wstring> RecordedPathText(std::wstring_view path) {
    if (path.empty() || !RecordLineHolds(path)) return std::nullopt;
    return std::wstring(path);
}

std::optional<std::wstring> ParseRecordedPath(std::wstring_view entry) {
    if (entry.empty()) return std::nullopt;
    return std::wstring(entry);
}

std::vector<std::wstring> ReadRecordedPaths(const IniDocument& record, std::wstring_view section) {
    std::vector<std::wstring> paths;
    for (const std::wstring& entry : RecordEntries(record, section))
        if (std::optional<std::wstring> path = ParseRecordedPath(entry)) paths.push_back(std::move(*path));
    return paths;
}

// Unlike RecordedPathText, this has no test for an empty text: an empty setting is a state to be
// restored as well.
std::optional<std::wstring> EarlierWallpaperText(std::wstring_view setting) {
    if (!RecordLineHolds(setting)) return std::nullopt;
    return std::wstring(setting);
}

std::optional<std::wstring> ReadEarlierWallpaper(const IniDocument& record) {
    const std::vector<std::wstring> keys = record.Keys(kRecordWallpaper);
    if (keys.empty()) return std::nullopt;
    // Read by key and not through RecordEntries, which leaves out empty values: an empty first
    // entry would vanish, and a later one would be taken for the earliest setting.
    return record.ReadString(kRecordWallpaper, keys.front());
}

}  // namespace qz
