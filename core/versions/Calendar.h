// Dates of the proleptic Gregorian calendar, the "yyyymmdd" texts the engine and the builder
// write, and the MS-DOS date-times of ZIP entries and file comparisons (local time, two-second
// steps). No time zones: what is local is decided where the time is read.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qz {

struct CivilTime {
    int year = 1980;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const CivilTime&) const = default;
};

[[nodiscard]] bool IsLeapYear(int year);
// 0 for a month outside 1 to 12.
[[nodiscard]] int DaysInMonth(int year, int month);
[[nodiscard]] bool IsValidDate(int year, int month, int day);

// Days from 1970-01-01 to the date, and back.
[[nodiscard]] int64_t DaysSince1970(int year, int month, int day);
[[nodiscard]] CivilTime CivilFromDays(int64_t days);
// The calendar time of seconds since 1970-01-01 00:00 (no time zone applied).
[[nodiscard]] CivilTime CivilFromSeconds(int64_t seconds);

// "yyyymmdd", as the Add/Remove entry's install date, "<FormatDate>" and BuildDate have it.
[[nodiscard]] std::wstring DateText(const CivilTime& time);
// The date of a "yyyymmdd" text that names a real date, else nullopt.
[[nodiscard]] std::optional<CivilTime> ParseDateText(std::wstring_view text);

// A ZIP entry's or a file's MS-DOS date and time.
struct DosDateTime {
    uint16_t date = 0;  // bits 15-9 year - 1980, 8-5 month, 4-0 day
    uint16_t time = 0;  // bits 15-11 hour, 10-5 minute, 4-0 second / 2
    bool operator==(const DosDateTime&) const = default;
};

// Odd seconds round down, as Windows does when it shows a file's time as a DOS time. Years
// before 1980 give 1980-01-01 00:00:00, years after 2107 the last value.
[[nodiscard]] DosDateTime PackDosDateTime(const CivilTime& time);

// A local date and time in whole seconds since 1970-01-01 00:00 (no time zone applied), as a
// DOS date-time gives it: even seconds from 1980 on. 0 stands for no date.
using LocalDateTime = int64_t;

// The date-time of a DOS date and time (a file's or a ZIP entry's), or 0 when a field is out of
// range (month 0, 30 February, hour 24, the seconds field 30 or 31, ...).
[[nodiscard]] LocalDateTime DosDateTimeToLocal(uint16_t dosDate, uint16_t dosTime);

}  // namespace qz
