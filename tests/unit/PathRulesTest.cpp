#include "core/text/PathRules.h"

#include <gtest/gtest.h>

#include "core/text/TextCodec.h"

namespace qz {
namespace {

// Inside is where Windows would open the path: not the folder itself, not a sibling that starts
// with the folder's name, not a path that climbs out again or names the folder by its dots.
TEST(PathRules, InsideAFolder) {
    struct Case {
        const wchar_t *path, *folder;
        bool inside;
    } cases[] = {
        {L"C:\\App\\x", L"C:\\App", true},
        {L"c:\\app\\X\\", L"C:\\App", true},
        {L"C:\\App\\...\\x", L"C:\\App", true},  // "..." is a name
        {L"C:\\x", L"C:\\", true},
        {L"C:\\App\\x", L"C:\\App\\", true},
        {L"C:\\Apple\\x", L"C:\\App", false},
        {L"C:\\App", L"C:\\App", false},
        {L"C:\\App\\", L"C:\\App", false},
        {L"C:\\App\\..\\Windows\\x", L"C:\\App", false},
        {L"C:\\App\\x/../../Windows", L"C:\\App", false},
        {L"C:\\App\\.", L"C:\\App", false},
        {L"C:\\App\\...", L"C:\\App", false},
        {L"C:\\App\\ ", L"C:\\App", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInside(c.path, c.folder), c.inside) << EncodeUtf8(c.path) << " in " << EncodeUtf8(c.folder);
}

// The group an installation recorded as the Start menu's programs folder, "\" and the group;
// nothing for a group folder elsewhere, wherever the menu's name stands in it.
TEST(PathRules, GroupInsideTheStartMenu) {
    const wchar_t menu[] = L"C:\\Menu\\Programs";
    struct Case {
        const wchar_t *group, *inside;
    } cases[] = {
        {L"C:\\Menu\\Programs\\Demo", L"Demo"},
        {L"c:\\menu\\programs\\Demo\\Sub", L"Demo\\Sub"},
        {L"C:\\Other\\Demo", L""},
        {L"\\\\server\\menu\\Programs\\Demo", L""},
        {L"X C:\\Menu\\Programs\\Demo", L""},
        {L"C:\\Menu\\Programs\\..\\..\\Desktop\\Demo", L""},
        {L"C:\\Menu\\Programs\\AB", L""},  // two characters are no group
        {L"C:\\Menu\\Programs", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(GroupInsideStartMenu(c.group, menu), c.inside) << EncodeUtf8(c.group);
    EXPECT_EQ(GroupInsideStartMenu(L"\\Demo", L""), L"");
}

}  // namespace
}  // namespace qz
