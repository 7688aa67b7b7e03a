#include "ui/FolderChoice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/text/TextCodec.h"

namespace qz {
namespace {

std::string Narrow(const std::wstring& text) { return EncodeUtf8(text); }

TEST(FolderChoiceTest, LastFolderName) {
    const struct {
        const wchar_t* folder;
        const wchar_t* expected;
    } cases[] = {
        {L"C:\\Program Files\\Demo", L"Demo"},
        {L"C:\\Program Files\\Demo\\", L"Demo"},  // one trailing backslash is removed
        {L"C:\\Program Files\\Demo\\\\", L""},    // only one
        {L"C:\\", L""},                           // a drive root has no name
        {L"C:", L""},
        {L"C:Demo", L"Demo"},                     // the drive's ":" delimits too
        {L"Demo", L"Demo"},
        {L"\\\\server\\share\\Demo App", L"Demo App"},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LastFolderName(c.folder), c.expected) << Narrow(c.folder);
}

TEST(FolderChoiceTest, FolderPartKeepsTheBackslashOfARoot) {
    const struct {
        const wchar_t* path;
        const wchar_t* expected;
    } cases[] = {
        {L"C:\\Program Files\\Demo", L"C:\\Program Files"},
        {L"C:\\Program Files\\Demo\\", L"C:\\Program Files\\Demo"},
        {L"C:\\Demo", L"C:\\"},
        {L"C:\\", L"C:\\"},
        {L"C:", L"C:"},
        {L"C:Demo", L"C:"},
        {L"\\Demo", L"\\"},
        {L"\\\\server\\share", L"\\\\server"},
        {L"Demo", L""},
        {L"", L""},
    };
    for (const auto& c : cases) EXPECT_EQ(FolderPart(c.path), c.expected) << Narrow(c.path);
}

TEST(FolderChoiceTest, BrowseStartsAtMostTwoStepsAboveTheFolderPart) {
    const struct {
        const wchar_t* folder;
        std::set<std::wstring> existing;
        const wchar_t* expected;
        std::vector<std::wstring> asked;  // the folders looked at, in order
    } cases[] = {
        {L"C:\\Program Files\\Demo", {L"C:\\Program Files"}, L"C:\\Program Files", {L"C:\\Program Files"}},
        {L"C:\\Program Files\\Demo", {L"C:\\"}, L"C:\\", {L"C:\\Program Files", L"C:\\"}},
        {L"D:\\a\\b\\c\\Demo", {L"D:\\a\\b"}, L"D:\\a\\b", {L"D:\\a\\b\\c", L"D:\\a\\b"}},
        // Two steps up at most; the last one is taken unchecked.
        {L"D:\\a\\b\\c\\Demo", {L"D:\\"}, L"D:\\a", {L"D:\\a\\b\\c", L"D:\\a\\b"}},
        // A trailing backslash makes the folder itself the folder part.
        {L"C:\\Program Files\\Demo\\", {L"C:\\Program Files\\Demo"}, L"C:\\Program Files\\Demo",
         {L"C:\\Program Files\\Demo"}},
        // A missing drive ends at its root.
        {L"Q:\\Demo", {}, L"Q:\\", {L"Q:\\", L"Q:\\"}},
        {L"Demo", {}, L"", {L"", L""}},
    };
    for (const auto& c : cases) {
        std::vector<std::wstring> asked;
        const std::wstring start = BrowseStartFolder(c.folder, [&](const std::wstring& folder) {
            asked.push_back(folder);
            return c.existing.count(folder) != 0;
        });
        EXPECT_EQ(start, c.expected) << Narrow(c.folder);
        EXPECT_EQ(asked, c.asked) << Narrow(c.folder);
    }
}

TEST(FolderChoiceTest, BrowsedFolderByMode) {
    const std::wstring demo = L"C:\\Program Files\\Demo";
    const struct {
        std::wstring previous;
        const wchar_t* browsed;
        int mode;
        std::optional<std::wstring> expected;
    } cases[] = {
        // 0: the product folder moves under the chosen folder.
        {demo, L"D:\\Apps", 0, L"D:\\Apps\\Demo"},
        {demo, L"D:\\", 0, L"D:\\Demo"},
        {demo + L"\\", L"D:\\Apps", 0, L"D:\\Apps\\Demo"},
        {demo, L"\\\\server\\share", 0, L"\\\\server\\share\\Demo"},
        // A previous drive root has no name to move: the chosen folder keeps a backslash.
        {L"C:\\", L"D:\\Apps", 0, L"D:\\Apps\\"},
        // 1 and any other value: the chosen folder; a drive root keeps its backslash.
        {demo, L"D:\\Apps", 1, L"D:\\Apps"},
        {demo, L"D:\\", 1, L"D:\\"},
        {demo, L"D:\\Apps\\", 1, L"D:\\Apps"},
        {demo, L"D:\\Apps", 3, L"D:\\Apps"},
        {demo, L"D:\\Apps", -1, L"D:\\Apps"},
        // 2: the root of the chosen folder's drive.
        {demo, L"D:\\Apps\\Tools", 2, L"D:\\"},
        {demo, L"D:\\", 2, L"D:\\"},
        {demo, L"D:", 2, L"D:\\"},
        {demo, L"\\\\server\\share\\Apps", 2, L"\\"},  // up to the first backslash, as for a drive
        // Shorter than two characters: the box is left alone, whatever the mode.
        {demo, L"", 0, std::nullopt},
        {demo, L"D", 1, std::nullopt},
        {demo, L"\\", 2, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BrowsedFolder(c.previous, c.browsed, c.mode), c.expected)
            << Narrow(c.previous) << " -> " << Narrow(c.browsed) << " mode " << c.mode;
}

TEST(FolderChoiceTest, FormatSize) {
    const struct {
        int64_t bytes;
        wchar_t separator;
        const wchar_t* expected;
    } cases[] = {
        {0, L'.', L"0 byte"},
        {1, L'.', L"1 bytes"},
        {1023, L'.', L"1023 bytes"},
        {1024, L'.', L"1.00 KB"},
        {1536, L'.', L"1.50 KB"},
        {1536, L',', L"1,50 KB"},
        {1152, L'.', L"1.13 KB"},     // 1.125: a half rounds up, the same on every platform
        {1048575, L'.', L"1024.00 KB"},
        {1048576, L',', L"1,00 MB"},
        {1073741823, L'.', L"1024.00 MB"},
        {1073741824, L'.', L"1.00 GB"},
        {5368709120 + 536870912, L'.', L"5.50 GB"},
        {std::numeric_limits<int64_t>::max(), L'.', L"8589934592.00 GB"},
        {-5, L'.', L"-5 bytes"},
        {-1073741824, L'.', L"-1073741824 bytes"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatSize(c.bytes, c.separator), c.expected) << c.bytes;
}

}  // namespace
}  // namespace qz
