// The install record as a document: numbered sections whose keys come from counters, and list
// sections that never hold the same value twice. No Win32 calls; the file side is InstallRecord.h.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ini/IniDocument.h"

namespace qz {

// The sections whose keys are numbered by a counter (names compared with regard to case).
inline constexpr std::array<std::wstring_view, 5> kNumberedRecordSections = {
    L"Files", L"Folders", L"RegistryKeys", L"RegistryValues", L"INIValues"};

// The companions of "RegistryValues" and "INIValues" for a value that the installation wrote over
// earlier data: that data, under the key of the value's entry, so that the uninstaller puts it
// back instead of deleting the value. Readers that do not know these sections pass them over.
inline constexpr std::wstring_view kEarlierRegistryValues = L"RegistryValuesEarlier";
inline constexpr std::wstring_view kEarlierIniValues = L"INIValuesEarlier";

// An earlier registry value: its type (REG_SZ, REG_DWORD, ...) and its bytes as stored.
struct EarlierRegistryData {
    uint32_t type = 0;
    std::vector<uint8_t> data;
    bool operator==(const EarlierRegistryData&) const = default;
};

// "type*?hex": the type in decimal, the bytes as pairs of hexadecimal digits (any data, line
// breaks and all, fits on the record's line).
std::wstring EarlierRegistryDataText(const EarlierRegistryData& earlier);
// Nullopt for a text not of that form.
std::optional<EarlierRegistryData> ParseEarlierRegistryData(std::wstring_view text);

// The record entry of `fields` joined by "*?", as the uninstaller splits it again; nullopt when it
// would not read back as these fields: a field that does not fit on one line, or holds "*?" (an
// [Environments] name "PATH*?x" would be read back as "PATH"). An action that needs such an entry
// is passed over before it is done, so that the uninstaller can take back whatever was done.
std::optional<std::wstring> RecordEntryOf(std::initializer_list<std::wstring_view> fields);

// The next key of each numbered section, in the order of kNumberedRecordSections.
using RecordCounters = std::array<int32_t, kNumberedRecordSections.size()>;

struct InstallRecordDocument {
    IniDocument Document{TextEncoding::Utf8Bom};  // a new record is UTF-8 with byte-order mark
    RecordCounters Counters{};

    // Continues an earlier record: its encoding stays, each counter starts at the number of
    // keys its section already has.
    static InstallRecordDocument Continue(IniDocument earlier);

    // Numbered section: the value under the next number, duplicates allowed. Any other section:
    // the value under the section's key count, unless a key already holds it (ASCII letters
    // compared without regard to case). False, and nothing added, for a value that does not fit
    // on one line (FitsOnOneLine): it would add lines, or whole sections, to the record.
    bool Add(std::wstring_view section, std::wstring_view value);

    // A value written over earlier data: `value` added to the numbered `section`
    // ("RegistryValues" or "INIValues") and `earlier` under the same key in its companion. Both
    // or neither: false, and nothing added, when either does not fit on one line.
    bool AddOverwritten(std::wstring_view section, std::wstring_view value, std::wstring_view earlier);
};


}  // namespace qz
