// The [Setup] BuildDate value: eight digits, year month day.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qz::build {

// The UTC date of a time in seconds since 1970, as reproducible builds read SOURCE_DATE_EPOCH.
std::wstring BuildDateFromEpoch(int64_t seconds);
// Today in the local time of this machine.
std::wstring TodayBuildDate();
// A SOURCE_DATE_EPOCH value: decimal seconds since 1970, nothing else, up to the end of the
// year 9999 (the last date of eight digits).
std::optional<int64_t> ParseEpochSeconds(std::string_view text);
// Eight digits that name a real calendar day.
bool IsBuildDate(std::wstring_view text);

}  // namespace qz::build
