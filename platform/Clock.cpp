/*
 * Reads the local clock, turns Unix seconds into local civil time and formats dates and times,
 * with one set of definitions for Windows and one for other systems. On Windows every path goes
 * through SYSTEMTIME, and the user's locale decides the texts. Elsewhere the C library's tm takes
 * that place and the formats are fixed. No state is kept between calls.
 */
#include "platform/Clock.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <ctime>
#endif

#include <cwchar>

namespace qz {

#ifdef _WIN32

namespace {
CivilTime FromSystemTime(const SYSTEMTIME& st) {
    return {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
}
SYSTEMTIME ToSystemTime(const CivilTime& t) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(t.year), st.wMonth = static_cast<WORD>(t.month);
    st.wDay = static_cast<WORD>(t.day), st.wHour = static_cast<WORD>(t.hour);
    st.wMinute = static_cast<WORD>(t.minute), st.wSecond = static_cast<WORD>(t.second);
    return st;
}
}  // namespace

std::wstring ShortDateText(const CivilTime& time) {
    const SYSTEMTIME st = ToSystemTime(time);
    // The zeroed buffer makes the result an empty string when the date cannot be formatted, for
    // example month 13.
    wchar_t text[128] = {};
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr, text, 128);
    return text;
}

std::wstring LongTimeText(const CivilTime& time) {
    const SYSTEMTIME st = ToSystemTime(time);
    wchar_t text[128] = {};
    GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &st, nullptr, text, 128);
    return text;
}

wchar_t LocaleDecimalSeparator() {
    // Up to three characters are allowed; the sizes shown take the first.
    wchar_t separator[4] = {};
    // The returned count includes the terminating null, so 1 means an empty separator and 0 a
    // failure; both fall back to the point.
    return GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, 4) > 1 ? separator[0] : L'.';
}

CivilTime LocalTimeNow() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return FromSystemTime(now);
}

std::optional<CivilTime> LocalTimeOf(int64_t unixSeconds) {
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
    // FILETIME counts from 1601; an earlier moment would turn negative and wrap in the unsigned
    // cast below.
    if (unixSeconds < -kSecondsFrom1601To1970) return std::nullopt;
    ULARGE_INTEGER ticks;
    // Ticks are 100 ns each: unixSeconds 0 becomes 116444736000000000.
    ticks.QuadPart = static_cast<ULONGLONG>(unixSeconds + kSecondsFrom1601To1970) * 10000000ULL;
    const FILETIME utc{ticks.LowPart, ticks.HighPart};
    // The conversion applies the daylight saving offset in force now, not the one at that date.
    FILETIME local;
    SYSTEMTIME st;
    // What Windows itself uses to show a file's time as local time.
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &st)) return std::nullopt;
    return FromSystemTime(st);
}

#else

std::wstring ShortDateText(const CivilTime& t) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%04d-%02d-%02d", t.year, t.month, t.day);
    return text;
}

std::wstring LongTimeText(const CivilTime& t) {
    wchar_t text[32];
    std::swprintf(text, 32, L"%02d:%02d:%02d", t.hour, t.minute, t.second);
    return text;
}

wchar_t LocaleDecimalSeparator() { return L'.'; }

namespace {
CivilTime FromTm(const std::tm& tm) {
    // tm counts years from 1900 and months from 0, so 124 and 0 give January 2024.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}
}  // namespace

CivilTime LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return FromTm(tm);
}

std::optional<CivilTime> LocalTimeOf(int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    // Unlike the Windows branch, this applies the offset valid at that moment; null means the year
    // does not fit.
    if (!localtime_r(&t, &tm)) return std::nullopt;
    return FromTm(tm);
}

#endif

}  // namespace qz
