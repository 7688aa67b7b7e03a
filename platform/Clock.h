// The system clock in local time, and the user's formats for dates, times and numbers.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/versions/Calendar.h"

namespace qz {

// Now, in the local time of this machine.
[[nodiscard]] CivilTime LocalTimeNow();

// A moment given as seconds since 1970-01-01 00:00 UTC, in the local time of this machine, as
// Windows itself shows a file's time; nullopt when it cannot be converted.
[[nodiscard]] std::optional<CivilTime> LocalTimeOf(int64_t unixSeconds);

// The date in the user's short date format and the time in the user's time format (the system's
// own formats where there is no Windows: "yyyy-mm-dd", "hh:mm:ss").
[[nodiscard]] std::wstring ShortDateText(const CivilTime& time);
[[nodiscard]] std::wstring LongTimeText(const CivilTime& time);

// The decimal separator of the user's number format ('.' where there is no Windows).
[[nodiscard]] wchar_t LocaleDecimalSeparator();

}  // namespace qz
