#include "builder/DosDateTime.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <ctime>
#endif

namespace qz::build {

DosDateTime PackDosDateTime(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1980) return {static_cast<uint16_t>((1 << 5) | 1), 0};
    if (year > 2107) return {static_cast<uint16_t>((127 << 9) | (12 << 5) | 31),
                             static_cast<uint16_t>((23 << 11) | (59 << 5) | 29)};
    return {static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day),
            static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2))};
}

DosDateTime DosDateTimeFromUnix(int64_t seconds) {
#ifdef _WIN32
    // FileTimeToLocalFileTime is what Windows itself uses to show a file's time as local time,
    // so a file's entry time matches what the engine reads from the same file.
    ULARGE_INTEGER ticks;
    ticks.QuadPart = static_cast<ULONGLONG>(seconds + 11644473600LL) * 10000000ULL;
    FILETIME utc{ticks.LowPart, ticks.HighPart};
    FILETIME local;
    SYSTEMTIME st;
    if (seconds < -11644473600LL || !FileTimeToLocalFileTime(&utc, &local) ||
        !FileTimeToSystemTime(&local, &st))
        return PackDosDateTime(1980, 1, 1, 0, 0, 0);
    return PackDosDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
#else
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return PackDosDateTime(1980, 1, 1, 0, 0, 0);
    return PackDosDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                           tm.tm_sec);
#endif
}

}  // namespace qz::build
