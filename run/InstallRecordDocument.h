// The install record as a document: numbered sections whose keys come from counters, and list
// sections that never hold the same value twice. No Win32 calls; the file side is InstallRecord.h.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "core/ini/IniDocument.h"

namespace qz {

// The sections whose keys are numbered by a counter (names compared with regard to case).
inline constexpr std::array<std::wstring_view, 5> kNumberedRecordSections = {
    L"Files", L"Folders", L"RegistryKeys", L"RegistryValues", L"INIValues"};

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
    // compared without regard to case).
    void Add(std::wstring_view section, std::wstring_view value);
};


}  // namespace qz
