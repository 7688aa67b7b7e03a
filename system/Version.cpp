/*
 * Turns version texts into four comparable numbers, and DOS date and time words into seconds.
 * ParseVersion normalises separators only when the text holds a comma, underscore or blank, then
 * drops everything but digits and dots and cuts the rest at the dots. DosDateTimeToLocal checks
 * its fields before it calls DaysSince1970, which checks nothing itself.
 */
#include "system/Version.h"

#include <limits>
#include <string>

namespace qz {

namespace {

// In text order, so that ParseVersion fills the fields from the major down.
constexpr int32_t Version::*kParts[] = {&Version::Major, &Version::Minor, &Version::Release,
                                         &Version::Build};

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Digits only (ParseVersion filtered the rest); empty or too large gives 0.
int32_t PartValue(std::wstring_view digits) {
    int64_t value = 0;
    for (wchar_t c : digits) {
        value = value * 10 + (c - L'0');
        // Testing after each digit keeps `value` small enough that the 64-bit sum cannot overflow,
        // however long the text is.
        if (value > std::numeric_limits<int32_t>::max()) return 0;
    }
    return static_cast<int32_t>(value);
}

// Separators become dots and blanks vanish; then each ".." becomes "." in one left-to-right
// pass, so "..." keeps two dots.
std::wstring NormaliseSeparators(std::wstring_view text) {
    std::wstring dotted;
    for (wchar_t c : text) {
        if (c == L' ') continue;
        dotted.push_back(c == L',' || c == L'_' ? L'.' : c);
    }
    std::wstring result;
    for (size_t i = 0; i < dotted.size(); ++i) {
        result.push_back(dotted[i]);
        // Skips the second dot of a pair: "1,.2" becomes "1.2", while "1,,,2" becomes "1..2",
        // whose empty part later reads as 0.
        if (dotted[i] == L'.' && i + 1 < dotted.size() && dotted[i + 1] == L'.') ++i;
    }
    return result;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` must be 1 to 12, since it indexes the table.
int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
int64_t DaysSince1970(int year, int month, int day) {
    // Years are counted from March, which puts the leap day at the end; January and February
    // belong to the year before.
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    // 1 March gives 0 and 1 January gives (153 * 10 + 2) / 5 = 306.
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 years have 146097 days; subtracting 719468 makes 1970-01-01 come out as 0.
    return era * 146097 + dayOfEra - 719468;
}

}  // namespace

Version ParseVersion(std::wstring_view text) {
    Version version;
    std::wstring source(text);
    if (source.find_first_of(L",_ ") != std::wstring::npos) source = NormaliseSeparators(source);

    std::wstring kept;
    for (wchar_t c : source)
        if (IsDigit(c) || c == L'.') kept.push_back(c);
    if (kept.empty()) return version;
    // The closing dot ends the last part like the others: "1.2" becomes "1.2.", fills two fields
    // and leaves the rest 0.
    kept.push_back(L'.');

    std::wstring_view rest = kept;
    for (auto part : kParts) {
        size_t dot = rest.find(L'.');
        if (dot == std::wstring_view::npos) break;
        version.*part = PartValue(rest.substr(0, dot));
        rest.remove_prefix(dot + 1);
    }
    return version;
}

bool CompareVersions(const Version& a, const Version& b, bool orEqual) {
    return orEqual ? a >= b : a > b;
}

bool CompareVersions(std::wstring_view a, std::wstring_view b, bool orEqual) {
    return CompareVersions(ParseVersion(a), ParseVersion(b), orEqual);
}

LocalDateTime DosDateTimeToLocal(uint16_t dosDate, uint16_t dosTime) {
    // The date word holds seven bits of years since 1980, four of month and five of day: 0x0021 is
    // 1 January 1980.
    const int year = 1980 + (dosDate >> 9);
    const int month = (dosDate >> 5) & 0x0F;
    const int day = dosDate & 0x1F;
    const int hour = dosTime >> 11;
    const int minute = (dosTime >> 5) & 0x3F;
    const int second = (dosTime & 0x1F) * 2;
    // The month is tested first because DaysInMonth relies on it.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return 0;
    if (hour > 23 || minute > 59 || second > 59) return 0;
    return DaysSince1970(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

}  // namespace qz
