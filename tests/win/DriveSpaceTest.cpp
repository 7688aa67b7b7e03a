// The two system values of the destination folder page: free space and the decimal separator.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

#include "platform/Clock.h"
#include "platform/FileIO.h"
#include "ui/FolderChoice.h"

namespace qz {
namespace {

TEST(DriveSpaceTest, FreeSpaceOfADriveAndZeroWithoutOne) {
    ULARGE_INTEGER total{};
    ASSERT_TRUE(GetDiskFreeSpaceExW(L"C:\\", nullptr, &total, nullptr));
    const int64_t free = DriveFreeSpace(L'C');
    EXPECT_GT(free, 0);
    EXPECT_LE(static_cast<uint64_t>(free), total.QuadPart);
    EXPECT_GT(DriveFreeSpace(L'c'), 0);

    // A letter without a drive, and characters that are no drive letter.
    const DWORD drives = GetLogicalDrives();
    wchar_t unused = 0;
    for (wchar_t letter = L'Z'; letter > L'C' && !unused; --letter)
        if (!(drives & (1u << (letter - L'A')))) unused = letter;
    ASSERT_NE(unused, 0);
    EXPECT_EQ(DriveFreeSpace(unused), 0);
    EXPECT_EQ(DriveFreeSpace(L'\\'), 0);
    EXPECT_EQ(DriveFreeSpace(L'\0'), 0);
}

// Sets the user's decimal separator for the test and puts the old one back.
class ScopedDecimalSeparator {
public:
    explicit ScopedDecimalSeparator(const wchar_t* separator) {
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, old_, 4);
        set_ = SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator) != FALSE;
    }
    ~ScopedDecimalSeparator() { SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, old_); }
    ScopedDecimalSeparator(const ScopedDecimalSeparator&) = delete;
    ScopedDecimalSeparator& operator=(const ScopedDecimalSeparator&) = delete;
    bool Set() const { return set_; }

private:
    wchar_t old_[4] = {};
    bool set_ = false;
};

TEST(DriveSpaceTest, SizesTakeTheUsersDecimalSeparator) {
    {
        const ScopedDecimalSeparator comma(L",");
        ASSERT_TRUE(comma.Set());
        EXPECT_EQ(LocaleDecimalSeparator(), L',');
        EXPECT_EQ(FormatSize(1536, LocaleDecimalSeparator()), L"1,50 KB");
    }
    {
        const ScopedDecimalSeparator point(L".");
        ASSERT_TRUE(point.Set());
        EXPECT_EQ(FormatSize(1536, LocaleDecimalSeparator()), L"1.50 KB");
    }
}

}  // namespace
}  // namespace qz
