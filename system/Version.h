// Version arithmetic of the engine: version texts read as four numbers and compared, and the
// two-second local date-times by which files without a version are compared. No Win32 calls.
#pragma once
#include <compare>
#include <cstdint>
#include <string_view>

namespace qz {

// Major, minor, release, build; missing parts are 0. Compares part by part from the major.
struct Version {
    int32_t Major = 0;
    int32_t Minor = 0;
    int32_t Release = 0;
    int32_t Build = 0;
    friend auto operator<=>(const Version&, const Version&) = default;
};

// Reads the digits and dots of a version text; "," and "_" count as dots when the text holds
// one of them or a blank. A part that is empty or beyond 32 bits is 0; a fifth part is ignored.
Version ParseVersion(std::wstring_view text);

// True when `a` is greater than `b`, or, with `orEqual`, when they are equal.
bool CompareVersions(const Version& a, const Version& b, bool orEqual);
bool CompareVersions(std::wstring_view a, std::wstring_view b, bool orEqual);

// A local date and time in whole seconds since 1970-01-01 00:00 (no time zone applied), as a
// DOS date-time gives it: even seconds from 1980 on. 0 stands for no date.
using LocalDateTime = int64_t;

// The date-time of a DOS date and time (a file's or a ZIP entry's), or 0 when a field is out of
// range (month 0, 30 February, hour 24, the seconds field 30 or 31, ...).
LocalDateTime DosDateTimeToLocal(uint16_t dosDate, uint16_t dosTime);

}  // namespace qz
