/*
 * Turns the sections of an install record into lists, and the text of a registry entry into a
 * root, a path, a view and a value name. Each entry is parsed on its own, so a malformed one
 * yields nullopt and leaves the others usable.
 */
#include "uninstall/RecordEntries.h"

#include "core/lists/EntryList.h"
#include "platform/RegistryKey.h"

namespace qz {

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

REGSAM SetupView(bool setup64Bit) { return setup64Bit ? KEY_WOW64_64KEY : KEY_WOW64_32KEY; }

std::optional<RecordedRegistryEntry> ParseRecordedRegistryEntry(std::wstring_view entry, bool setup64Bit) {
    if (entry.empty()) return std::nullopt;
    RecordedRegistryEntry parsed;
    // With setup64Bit true, "DHKEY_LOCAL_MACHINE\SOFTWARE\X*?Path" gives the 64-bit view, the path
    // "SOFTWARE\X" and the value name "Path"; "3" or "6" in front fixes the view whatever the
    // setup was.
    switch (entry.front()) {
        case L'D': parsed.view = SetupView(setup64Bit); break;
        case L'3': parsed.view = KEY_WOW64_32KEY; break;
        case L'6': parsed.view = KEY_WOW64_64KEY; break;
        default: return std::nullopt;
    }
    std::wstring_view keyText = entry.substr(1);
    // Split at the first separator, so that a value name may itself contain the separator.
    if (const size_t separator = keyText.find(kEntrySeparator); separator != std::wstring_view::npos) {
        parsed.valueName = std::wstring(keyText.substr(separator + kEntrySeparator.size()));
        keyText = keyText.substr(0, separator);
    }
    const std::optional<RegistryLocation> location = ParseRegistryLocation(keyText);
    // A root without a path is refused, so that an entry cannot stand for a whole hive.
    if (!location || location->subKey.empty()) return std::nullopt;
    parsed.root = RegistryRootKey(location->root);
    parsed.path = location->subKey;
    return parsed;
}

}  // namespace qz
