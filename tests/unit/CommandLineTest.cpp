#include <gtest/gtest.h>

#include "core/text/CommandLine.h"

using Args = std::vector<std::wstring>;

TEST(CommandLine, FindSwitchTakesWholeArgumentsInAnyCase) {
    Args args{L"-S", L"/Silent", L"/s", L"/P", L"C:\\x", L"/S"};
    EXPECT_EQ(qz::FindSwitch(args, L"/S"), 3u);   // "-S" and "/Silent" do not count
    EXPECT_EQ(qz::FindSwitch(args, L"/p"), 4u);
    EXPECT_EQ(qz::SwitchValue(args, 4), L"C:\\x");
    EXPECT_EQ(qz::FindSwitch(args, L"/D"), 0u);
    EXPECT_EQ(qz::SwitchValue(args, 0), L"");
    EXPECT_EQ(qz::SwitchValue(Args{L"/S", L"/P"}, 2), L"");  // a switch standing last
}

TEST(CommandLine, SplitsByWindowsRules) {
    struct Case { const wchar_t* line; Args args; };
    const Case cases[] = {
        {L"Setup.exe /S", {L"Setup.exe", L"/S"}},
        {L"\"C:\\My Files\\Setup.exe\"  /P \"C:\\Program Files\\X\" /L",
         {L"C:\\My Files\\Setup.exe", L"/P", L"C:\\Program Files\\X", L"/L"}},
        {L"a \"\" b", {L"a", L"", L"b"}},
        {L"a\\\\\"b c\" d", {L"a\\b c", L"d"}},
        {L"a\\\"b", {L"a\"b"}},
        {L"C:\\dir\\ x", {L"C:\\dir\\", L"x"}},
        {L"   ", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(qz::SplitCommandLine(c.line), c.args) << c.line;
}
