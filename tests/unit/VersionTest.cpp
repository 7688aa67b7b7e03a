/*
 * Checks how version texts are parsed and compared, and how packed DOS dates and times become a
 * local time in seconds. The cases lean on malformed input, because parsing yields numbers for any
 * of these texts instead of failing, while the date conversion answers bad fields with 0.
 */
#include "core/versions/Version.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/text/TextCodec.h"
#include "core/versions/Calendar.h"

namespace qz {

// Stands outside the unnamed namespace, in the namespace of Version, where gtest finds it by
// argument-dependent lookup and prints versions readably on failure.
void PrintTo(const Version& v, std::ostream* os) {
    *os << v.Major << "." << v.Minor << "." << v.Release << "." << v.Build;
}

namespace {

struct ParseCase {
    std::wstring text;
    Version expected;
};

// Missing parts count as 0, and parts after the fourth are ignored. A part above 2147483647
// becomes 0 rather than being capped, and its neighbours keep their places:
// "99999999999999999999.4" gives 0.4.0.0.
TEST(VersionTest, ParseVersionReadsFourNumbers) {
    const ParseCase cases[] = {
        {L"1.2.3.4", {1, 2, 3, 4}},
        {L"10,0,1", {10, 0, 1, 0}},
        {L"x1.2y", {1, 2, 0, 0}},
        // Blanks are deleted before the letters are dropped, so "0" and "5" join.
        {L"2.0 build 5", {2, 5, 0, 0}},
        // Without a separator the doubled dot stays and makes an empty part.
        {L"1..2", {1, 0, 2, 0}},
        {L"1.2.3.4.5", {1, 2, 3, 4}},
        {L"", {}},
        {L"beta", {}},
        {L"v-", {}},
        {L"3", {3, 0, 0, 0}},
        {L"1_2_3", {1, 2, 3, 0}},
        {L"1,,2", {1, 2, 0, 0}},
        // One pass: three dots become two.
        {L"1 ...2", {1, 0, 2, 0}},
        {L".5", {0, 5, 0, 0}},
        {L"007.010", {7, 10, 0, 0}},
        {L"2147483647.2147483648.1", {2147483647, 0, 1, 0}},
        {L"99999999999999999999.4", {0, 4, 0, 0}},
        {L"-1.-2", {1, 2, 0, 0}},
        {L"1.\x0663.2", {1, 0, 2, 0}},  // only ASCII digits count
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseVersion(c.text), c.expected) << EncodeUtf8(c.text);
    }
}

TEST(VersionTest, CompareVersionsComparesNumbersFromTheMajor) {
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        // Decides the result for equal versions; it must not change the result for different ones.
        bool orEqual;
        bool expected;
    } cases[] = {
        {L"1.10", L"1.9", false, true},
        {L"1.9", L"1.10", false, false},
        {L"2.0", L"2.0.0.0", false, false},
        {L"2.0", L"2.0.0.0", true, true},
        {L"1.0", L"1.00", false, false},
        {L"2.0.0.1", L"2.0", false, true},
        {L"2.0.0.1", L"2.0", true, true},
        {L"1.9.9.9", L"2.0", true, false},
        {L"2", L"1.99", false, true},
        {L"", L"", false, false},
        {L"", L"", true, true},
        {L"0.0.0.1", L"", false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareVersions(c.a, c.b, c.orEqual), c.expected)
            << EncodeUtf8(c.a) << " vs " << EncodeUtf8(c.b) << " orEqual " << c.orEqual;
}

// Year since 1980 from bit 9, month from bit 5, day below. Nothing is range-checked, so the cases
// can build impossible dates such as month 13.
constexpr uint16_t DosDate(int year, int month, int day) {
    return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}
// secondField counts steps of two seconds: 29 stands for 58 seconds, and 30 would be 60, which is
// refused.
constexpr uint16_t DosTime(int hour, int minute, int secondField) {
    return static_cast<uint16_t>(hour << 11 | minute << 5 | secondField);
}

// Expected values count seconds from 1970 on the local clock, without any zone shift. 0 can mean
// refusal because the earliest DOS date already gives 315532800. 2100 is not a leap year, so its
// 29 February is refused.
TEST(VersionTest, DosDateTimesConvertOrRefuse) {
    struct Case {
        uint16_t date;
        uint16_t time;
        LocalDateTime expected;
    } cases[] = {
        {DosDate(1980, 1, 1), DosTime(0, 0, 0), 315532800},
        {DosDate(2021, 6, 15), DosTime(12, 0, 0), 1623758400},
        {DosDate(2020, 2, 29), DosTime(23, 59, 29), 1583020798},
        {DosDate(2107, 12, 31), DosTime(23, 59, 29), 4354819198},
        {DosDate(2021, 2, 29), DosTime(0, 0, 0), 0},
        {DosDate(2100, 2, 29), DosTime(0, 0, 0), 0},
        {DosDate(2021, 0, 1), DosTime(0, 0, 0), 0},
        {DosDate(2021, 13, 1), DosTime(0, 0, 0), 0},
        {DosDate(2021, 4, 31), DosTime(0, 0, 0), 0},
        {DosDate(2021, 4, 0), DosTime(0, 0, 0), 0},
        {DosDate(2021, 4, 1), DosTime(24, 0, 0), 0},
        {DosDate(2021, 4, 1), DosTime(1, 60, 0), 0},
        {DosDate(2021, 4, 1), DosTime(1, 0, 30), 0},
        {0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DosDateTimeToLocal(c.date, c.time), c.expected)
            << std::hex << c.date << " " << c.time;
}

}  // namespace
}  // namespace qz
