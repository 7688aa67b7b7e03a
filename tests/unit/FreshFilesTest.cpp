/*
 * Runs the helpers that create or replace files and folders against a real temporary folder, with
 * files, directories and symbolic links already standing in the way. After each call the tests
 * look at the result and also at what surrounds it: link targets, neighbouring names and
 * leftovers. The two small helpers below give directory listings and file contents in a form that
 * compares directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "TestFolder.h"
#include "platform/FreshFiles.h"

namespace fs = std::filesystem;
using qztest::TestFolder;

namespace {

std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted to compare with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

std::string Bytes(const fs::path& path) { return qz::ReadWholeFile(path.wstring()).value_or("<none>"); }

}  // namespace

// Whatever stands at the file's place is replaced, a link itself and never what it points to;
// what stands under the name that writers once used beside the file is left alone.
TEST(FreshFiles, ReplaceFileContentsPutsANewFileInPlace) {
    enum class Before { Nothing, File, LinkToAFileElsewhere, LinkToNowhere };
    for (const Before before : {Before::Nothing, Before::File, Before::LinkToAFileElsewhere, Before::LinkToNowhere}) {
        SCOPED_TRACE(static_cast<int>(before));
        TestFolder dir;
        // The link's target lies outside the listed folder, so the listing at the end holds just
        // what the replacement left there.
        const fs::path folder = dir.FsPath() / "folder", target = folder / "app.ini", outside = dir.FsPath() / "outside";
        fs::create_directories(folder);
        // The unnamed stream closes at the end of the statement, so the bytes are on disk before
        // the call under test.
        std::ofstream(outside) << "someone else's";
        if (before == Before::File) std::ofstream(target) << "old";
        if (before == Before::LinkToAFileElsewhere) fs::create_symlink(outside, target);
        if (before == Before::LinkToNowhere) fs::create_symlink(dir.FsPath() / "nowhere", target);
        // Writing through this link would change the outside file, which is compared below.
        fs::create_symlink(outside, folder / "app.ini.qztmp");

        ASSERT_TRUE(qz::ReplaceFileContents(target.wstring(), "new bytes"));
        EXPECT_FALSE(fs::is_symlink(target));
        EXPECT_EQ(Bytes(target), "new bytes");
        EXPECT_EQ(Bytes(outside), "someone else's");
        // Opening a dangling link for writing would create the file it names, so its absence shows
        // that the link was not followed.
        EXPECT_FALSE(fs::exists(dir.FsPath() / "nowhere"));
        EXPECT_TRUE(fs::is_symlink(folder / "app.ini.qztmp"));
        EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"app.ini", "app.ini.qztmp"}));
    }
}

// A failure leaves the place as it was and nothing beside it.
TEST(FreshFiles, AFailedReplaceLeavesEverythingAsItWas) {
    TestFolder dir;
    EXPECT_FALSE(qz::ReplaceFileContents((dir.FsPath() / "missing" / "app.ini").wstring(), "x"));
    // A directory now holds the file's place, the second way to fail after the missing parent
    // folder.
    fs::create_directories(dir.FsPath() / "app.ini");
    EXPECT_FALSE(qz::ReplaceFileContents((dir.FsPath() / "app.ini").wstring(), "x"));
    EXPECT_TRUE(fs::is_directory(dir.FsPath() / "app.ini"));
    // The exact listing also shows that the first call did not create the "missing" folder.
    EXPECT_EQ(NamesIn(dir.FsPath()), std::vector<std::string>{"app.ini"});
}

TEST(FreshFiles, FilesBesideHaveNewRandomNames) {
    TestFolder dir;
    const std::wstring target = dir.Path("app.ini");
    qz::OutFile first, second;
    const std::optional<std::wstring> a = qz::CreateFileBeside(target, first), b = qz::CreateFileBeside(target, second);
    // Both names must exist before they are dereferenced below.
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    // The pattern has to match the whole path: the target's name, eight upper-case hex digits,
    // then the .qztmp ending.
    EXPECT_TRUE(std::regex_match(qz::NarrowPath(*a), std::regex(".*/app\\.ini\\.[0-9A-F]{8}\\.qztmp")))
        << qz::NarrowPath(*a);
}

// Each try gets its attempt number and a new random number; taken names are passed over, and
// after the last try there is no folder.
TEST(FreshFiles, CreateFreshFolderPassesOverTakenNames) {
    TestFolder dir;
    std::ofstream(dir.FsPath() / "taken-0") << "a file";
    // This link's target does not exist, so fs::exists would report false for it, yet the name
    // must still count as taken.
    fs::create_symlink(dir.FsPath() / "nowhere", dir.FsPath() / "taken-1");
    std::vector<uint64_t> randoms;
    const qz::FreshName name = [&](int attempt, uint64_t random) {
        randoms.push_back(random);
        return (attempt < 2 ? L"taken-" : L"free-") + std::to_wstring(attempt);
    };
    // With two tries, attempts 0 and 1 both meet taken names and no folder results; the next
    // call's third try reaches free-2.
    EXPECT_FALSE(qz::CreateFreshFolder(dir.Path(), name, 2));
    EXPECT_EQ(qz::CreateFreshFolder(dir.Path(), name, 3), dir.Path("free-2"));
    EXPECT_TRUE(fs::is_directory(dir.FsPath() / "free-2"));
    EXPECT_EQ(Bytes(dir.FsPath() / "taken-0"), "a file");
    EXPECT_FALSE(fs::exists(dir.FsPath() / "nowhere"));
    // Two calls to the name function from the first run and three from the second make five.
    ASSERT_EQ(randoms.size(), 5u);
    std::sort(randoms.begin(), randoms.end());
    // std::unique only drops equal neighbours, hence the sort before it; getting the end back
    // means no number came twice.
    EXPECT_EQ(std::unique(randoms.begin(), randoms.end()), randoms.end());
}
