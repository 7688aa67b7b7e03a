#include "install/InstallPaths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/FileIO.h"
#include "tests/fixtures/FixtureProcess.h"

namespace qz {
namespace {

using Strings = std::vector<std::wstring>;

// The folders a destination lacks are made outermost first, each handed on as it is made;
// those that are there are not. The first that cannot be made ends it, and is returned.
TEST(CreateMissingFoldersTest, MakesWhatIsMissingOutermostFirstAndStopsAtAFailure) {
    fixtures::ScratchFolder scratch(L"qzfolders-");
    const std::wstring base = scratch.Path().wstring();
    Strings created;
    const auto record = [&](const std::wstring& folder) {
        EXPECT_TRUE(DirectoryExists(folder));
        created.push_back(folder);
    };

    EXPECT_EQ(CreateMissingFolders(base + L"\\a\\b\\file.txt", record), std::nullopt);
    EXPECT_EQ(created, (Strings{base + L"\\a", base + L"\\a\\b"}));

    created.clear();
    EXPECT_EQ(CreateMissingFolders(base + L"\\a\\b\\c\\file.txt", record), std::nullopt);
    EXPECT_EQ(created, Strings{base + L"\\a\\b\\c"});

    created.clear();
    ASSERT_TRUE(WriteWholeFile(base + L"\\plain", "a file"));
    EXPECT_EQ(CreateMissingFolders(base + L"\\plain\\y\\file.txt", record), base + L"\\plain");
    EXPECT_TRUE(created.empty());
    EXPECT_FALSE(DirectoryExists(base + L"\\plain\\y"));
}

}  // namespace
}  // namespace qz
