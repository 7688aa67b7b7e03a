/*
 * Converts between calendar dates, day and second counts from 1 January 1970, eight-digit date
 * texts and the packed DOS date and time. The day counts use integer arithmetic in eras of 400
 * Gregorian years and do not check the date they are given, so the readers of outside values
 * validate first. No time zone enters, and each day has 86400 seconds.
 */
#include "core/versions/Calendar.h"

#include <cwchar>

namespace qz {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Zero days for an unknown month makes IsValidDate refuse every day in it, and keeps the table
    // from being read outside its bounds.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day) {
    return day >= 1 && day <= DaysInMonth(year, month);
}

// H. Hinnant's days_from_civil and civil_from_days.
int64_t DaysSince1970(int year, int month, int day) {
    // Years are counted from March, so that the leap day falls at their end; January and February
    // belong to the year before.
    year -= month <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down: year -1
    // gives era -1, not 0.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: April gives
    // 155 / 5 = 31.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

CivilTime CivilFromDays(int64_t days) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days before dividing by 365. For day 0 the day of the era is 135080, and
    // (135080 - 92 + 3 - 0) / 365 gives year 369 of era 4; the month comes out as January, which
    // adds one: 1600 + 369 + 1 = 1970.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    CivilTime t;
    t.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    t.year = static_cast<int>(yearOfEra + era * 400 + (t.month <= 2));
    return t;
}

CivilTime CivilFromSeconds(int64_t seconds) {
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    // The remainder of a negative count is negative: -1 becomes second 86399 of day -1, which is
    // 23:59:59 on 31 December 1969.
    if (rest < 0) rest += 86400, --days;
    CivilTime t = CivilFromDays(days);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

std::wstring DateText(const CivilTime& time) {
    wchar_t text[32];
    // A year past 9999 makes the text longer than eight characters, and ParseDateText then does
    // not accept it.
    std::swprintf(text, 32, L"%04d%02d%02d", time.year, time.month, time.day);
    return text;
}

std::optional<CivilTime> ParseDateText(std::wstring_view text) {
    if (text.size() != 8) return std::nullopt;
    for (wchar_t c : text)
        if (c < L'0' || c > L'9') return std::nullopt;
    auto number = [&](size_t at, size_t n) {
        int v = 0;
        for (size_t i = at; i < at + n; ++i) v = v * 10 + (text[i] - L'0');
        return v;
    };
    CivilTime t;
    t.year = number(0, 4), t.month = number(4, 2), t.day = number(6, 2);
    if (t.year < 1 || !IsValidDate(t.year, t.month, t.day)) return std::nullopt;
    return t;
}

DosDateTime PackDosDateTime(const CivilTime& t) {
    // The year field has seven bits counted from 1980, so it ends at 2107. Dates outside are moved
    // to the first or last moment the format can hold.
    if (t.year < 1980) return {static_cast<uint16_t>((1 << 5) | 1), 0};
    if (t.year > 2107)
        return {static_cast<uint16_t>((127 << 9) | (12 << 5) | 31),
                static_cast<uint16_t>((23 << 11) | (59 << 5) | 29)};
    // Seconds are stored halved to fit five bits, so an odd second is lost: 59 is stored as 29 and
    // reads back as 58.
    return {static_cast<uint16_t>(((t.year - 1980) << 9) | (t.month << 5) | t.day),
            static_cast<uint16_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2))};
}

LocalDateTime DosDateTimeToLocal(uint16_t dosDate, uint16_t dosTime) {
    const int year = 1980 + (dosDate >> 9);
    const int month = (dosDate >> 5) & 0x0F;
    const int day = dosDate & 0x1F;
    const int hour = dosTime >> 11;
    const int minute = (dosTime >> 5) & 0x3F;
    const int second = (dosTime & 0x1F) * 2;
    // The bit fields can hold month 15 or second 62, so both parts are checked. The 0 for a bad
    // value cannot be mistaken for a time, since valid ones begin in 1980.
    if (!IsValidDate(year, month, day)) return 0;
    if (hour > 23 || minute > 59 || second > 59) return 0;
    return DaysSince1970(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

}  // namespace qz
