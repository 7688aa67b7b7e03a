// ZIP entry times: MS-DOS date and time fields (two-second resolution, local time).
#pragma once
#include <cstdint>

namespace qz::build {

struct DosDateTime {
    uint16_t date = 0;  // bits 15-9 year - 1980, 8-5 month, 4-0 day
    uint16_t time = 0;  // bits 15-11 hour, 10-5 minute, 4-0 second / 2
    bool operator==(const DosDateTime&) const = default;
};

// Packs a calendar time; odd seconds round down, as Windows does when it shows a file's time
// as a DOS time. Years before 1980 give 1980-01-01 00:00:00, years after 2107 the last value.
DosDateTime PackDosDateTime(int year, int month, int day, int hour, int minute, int second);

// A modification time (seconds since 1970, UTC) in the local time of the machine that runs
// the builder. The engine compares it with the installed file's time in the local time of
// the target machine, so builder and target are assumed to share a time zone, as every ZIP
// tool assumes.
DosDateTime DosDateTimeFromUnix(int64_t seconds);

}  // namespace qz::build
