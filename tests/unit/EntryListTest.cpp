/*
 * Pins how SplitEntry cuts an entry into fields at a separator of one or more characters.
 */
#include <gtest/gtest.h>

#include "core/lists/EntryList.h"

using Fields = std::vector<std::wstring>;

TEST(EntryList, SplitsLikeLinesOfText) {
    struct Case { const wchar_t* entry; const wchar_t* sep; Fields fields; };
    // A separator ends a field as a line break ends a line, so what follows the last one counts
    // only if it isn't empty. Thus "*?" alone gives one empty field, and an empty entry gives
    // none.
    const Case cases[] = {
        {L"", L"*?", {}},
        {L"a", L"*?", {L"a"}},
        {L"a*?b*?c", L"*?", {L"a", L"b", L"c"}},
        {L"a*?*?c", L"*?", {L"a", L"", L"c"}},
        {L"a*?b*?", L"*?", {L"a", L"b"}},          // an empty last field is lost
        {L"a*?b*?*?", L"*?", {L"a", L"b", L""}},
        {L"*?", L"*?", {L""}},
        {L"*?a", L"*?", {L"", L"a"}},
        {L"a?b*?c", L"*?", {L"a?b", L"c"}},       // a lone "?" is text here
        {L"<InstallDir>\\x.txt?1404?1?-1", L"?", {L"<InstallDir>\\x.txt", L"1404", L"1", L"-1"}},
        {L"a?b?", L"?", {L"a", L"b"}},
        {L"a**?b", L"*?", {L"a*", L"b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qz::SplitEntry(c.entry, c.sep), c.fields) << c.entry;
}
