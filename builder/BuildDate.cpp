/*
 * Turns clock times into eight-digit build dates and checks such dates and epoch values given as
 * text, leaving the calendar rules to core/versions.
 */
#include "builder/BuildDate.h"

#include "core/versions/Calendar.h"
#include "platform/Clock.h"

namespace qz::build {

std::wstring BuildDateFromEpoch(int64_t seconds) {
    return DateText(CivilFromSeconds(seconds));
}

std::wstring TodayBuildDate() {
    return DateText(LocalTimeNow());
}

std::optional<int64_t> ParseEpochSeconds(std::string_view text) {
    // The last second of 9999-12-31: later dates have more than eight digits.
    constexpr int64_t kLastSecond = 253402300799;
    // Eighteen digits stay below 10^18, which int64_t holds, so the loop cannot overflow before
    // the range check.
    if (text.empty() || text.size() > 18) return std::nullopt;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (v > kLastSecond) return std::nullopt;
    return v;
}

bool IsBuildDate(std::wstring_view text) {
    return ParseDateText(text).has_value();
}

}  // namespace qz::build
