// Dates: days and calendar dates convert into each other, a "yyyymmdd" text reads back as the
// date it was written for, a DOS date-time and a local time agree, and the builder's build date
// from SOURCE_DATE_EPOCH is always one the engine reads.
#include <cstdint>
#include <cstring>
#include <string>

#include "builder/BuildDate.h"
#include "core/versions/Calendar.h"
#include "harness/Harness.h"

namespace qzfuzz {
namespace {

// Little-endian numbers from the input, 0 past its end.
class Bytes {
public:
    explicit Bytes(std::string_view input) : input_(input) {}
    uint64_t Take(size_t count) {
        uint64_t value = 0;
        for (size_t i = 0; i < count; ++i, ++at_)
            if (at_ < input_.size()) value |= uint64_t{static_cast<unsigned char>(input_[at_])} << (8 * i);
        return value;
    }
    std::string_view Rest() const { return at_ < input_.size() ? input_.substr(at_) : std::string_view(); }

private:
    std::string_view input_;
    size_t at_ = 0;
};

// The years whose days fit the calendar's int: a million years either way is plenty.
constexpr int64_t kYears = 1000000;
constexpr int64_t kDays = kYears * 366;

bool IsValidTime(const qz::CivilTime& t) {
    return qz::IsValidDate(t.year, t.month, t.day) && t.hour >= 0 && t.hour < 24 && t.minute >= 0 &&
           t.minute < 60 && t.second >= 0 && t.second < 60;
}

int64_t SecondsOf(const qz::CivilTime& t) {
    return qz::DaysSince1970(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

void CheckDays(int64_t days) {
    const qz::CivilTime date = qz::CivilFromDays(days);
    QZ_FUZZ_CHECK(qz::IsValidDate(date.year, date.month, date.day));
    QZ_FUZZ_CHECK(qz::DaysSince1970(date.year, date.month, date.day) == days);
    // The next day is the next date.
    const qz::CivilTime next = qz::CivilFromDays(days + 1);
    const bool sameMonth = next.year == date.year && next.month == date.month && next.day == date.day + 1;
    const bool nextMonth = next.day == 1 && date.day == qz::DaysInMonth(date.year, date.month) &&
                           ((next.year == date.year && next.month == date.month + 1) ||
                            (next.year == date.year + 1 && next.month == 1 && date.month == 12));
    QZ_FUZZ_CHECK(sameMonth || nextMonth);
}

void CheckSeconds(int64_t seconds) {
    const qz::CivilTime t = qz::CivilFromSeconds(seconds);
    QZ_FUZZ_CHECK(IsValidTime(t));
    QZ_FUZZ_CHECK(SecondsOf(t) == seconds);
}

void CheckDateText(const qz::CivilTime& t, std::wstring_view text) {
    if (t.year >= 1 && t.year <= 9999 && qz::IsValidDate(t.year, t.month, t.day)) {
        const std::wstring written = qz::DateText(t);
        QZ_FUZZ_CHECK(written.size() == 8);
        const std::optional<qz::CivilTime> read = qz::ParseDateText(written);
        QZ_FUZZ_CHECK(read && read->year == t.year && read->month == t.month && read->day == t.day);
    }
    // A text that reads as a date is that date's text.
    if (const std::optional<qz::CivilTime> read = qz::ParseDateText(text)) {
        QZ_FUZZ_CHECK(qz::IsValidDate(read->year, read->month, read->day));
        QZ_FUZZ_CHECK(qz::DateText(*read) == text);
    }
}

void CheckDosDateTime(uint16_t date, uint16_t time, const qz::CivilTime& civil) {
    // Any two fields: no date, or a time that packs into the same two fields.
    if (const qz::LocalDateTime local = qz::DosDateTimeToLocal(date, time)) {
        const qz::CivilTime t = qz::CivilFromSeconds(local);
        QZ_FUZZ_CHECK(IsValidTime(t) && t.year >= 1980 && t.year <= 2107 && t.second % 2 == 0);
        QZ_FUZZ_CHECK(qz::PackDosDateTime(t) == (qz::DosDateTime{date, time}));
    }
    if (!IsValidTime(civil)) return;
    // A time packed: the same time to the even second within the DOS range, its edges outside.
    const qz::DosDateTime packed = qz::PackDosDateTime(civil);
    const qz::LocalDateTime local = qz::DosDateTimeToLocal(packed.date, packed.time);
    QZ_FUZZ_CHECK(local != 0);
    if (civil.year < 1980)
        QZ_FUZZ_CHECK(local == SecondsOf({1980, 1, 1, 0, 0, 0}));
    else if (civil.year > 2107)
        QZ_FUZZ_CHECK(local == SecondsOf({2107, 12, 31, 23, 59, 58}));
    else
        QZ_FUZZ_CHECK(local == SecondsOf(civil) - civil.second % 2);
}

}  // namespace

// Input: seconds (8 bytes), a DOS date and time (2 + 2), a calendar time (year 4 bytes, then
// one byte each for month, day, hour, minute, second), the rest a date text.
void FuzzCalendar(std::string_view input) {
    Bytes bytes(input);
    const auto seconds = static_cast<int64_t>(bytes.Take(8));
    const auto dosDate = static_cast<uint16_t>(bytes.Take(2));
    const auto dosTime = static_cast<uint16_t>(bytes.Take(2));
    qz::CivilTime civil;
    civil.year = static_cast<int32_t>(static_cast<uint32_t>(bytes.Take(4))) % static_cast<int32_t>(kYears);
    civil.month = static_cast<int>(bytes.Take(1) % 16);
    civil.day = static_cast<int>(bytes.Take(1) % 32);
    civil.hour = static_cast<int>(bytes.Take(1) % 32);
    civil.minute = static_cast<int>(bytes.Take(1) % 64);
    civil.second = static_cast<int>(bytes.Take(1) % 64);
    const std::string_view rest = bytes.Rest();
    const std::wstring text(rest.begin(), rest.end());

    CheckDays(seconds % kDays);
    CheckSeconds(seconds % (kDays * 86400));
    CheckDateText(civil, text);
    CheckDosDateTime(dosDate, dosTime, civil);
    if (qz::IsValidDate(civil.year, civil.month, civil.day))
        QZ_FUZZ_CHECK(qz::CivilFromDays(qz::DaysSince1970(civil.year, civil.month, civil.day)) ==
                      (qz::CivilTime{civil.year, civil.month, civil.day, 0, 0, 0}));

    // The builder's date of SOURCE_DATE_EPOCH is a build date, or the epoch is refused.
    const std::string epoch = std::to_string(static_cast<uint64_t>(seconds) % 1000000000000000000ULL);
    if (const std::optional<int64_t> parsed = qz::build::ParseEpochSeconds(epoch))
        QZ_FUZZ_CHECK(qz::build::IsBuildDate(qz::build::BuildDateFromEpoch(*parsed)));
}

}  // namespace qzfuzz
