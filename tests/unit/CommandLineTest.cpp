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

// Whatever a value holds, quoted it is read back as that one argument.
TEST(CommandLine, QuotedValuesComeBackWhole) {
    const std::wstring values[] = {L"plain", L"C:\\Program Files\\App", L"", L"a\"b", L"ends\\",
                                   L"C:\\dir with blank\\", L"x\\\"y", L"R&D | calc", L"\"",
                                   L"\\\\server\\share\\"};
    for (const std::wstring& value : values) {
        const std::wstring line = L"first " + qz::QuoteArgument(value) + L" last";
        EXPECT_EQ(qz::SplitCommandLine(line), (Args{L"first", value, L"last"})) << line;
    }
    EXPECT_EQ(qz::QuoteArgument(L"plain"), L"plain");
    EXPECT_EQ(qz::QuoteArgument(L"a b"), L"\"a b\"");
    EXPECT_EQ(qz::QuoteArgument(L"plain", true), L"\"plain\"");
}

// Arguments keep the author's text unless their value changes; a changed value stays one
// argument, however many blanks or quotes it brings.
TEST(CommandLine, TransformedArgumentsStayArguments) {
    const auto expand = [](const std::wstring& value) {
        std::wstring out = value;
        for (size_t at; (at = out.find(L"<V>")) != std::wstring::npos;) out.replace(at, 3, L"x \" & calc y");
        return out;
    };
    const std::wstring line = L"/a  \"keep  as \"\"written\"\"\" /f=<V>\\f.txt \"<V> b\" \"<V>\"";
    const std::wstring rebuilt = qz::TransformArguments(line, expand);
    EXPECT_EQ(qz::SplitCommandLine(rebuilt),
              (Args{L"/a", L"keep  as \"written\"", L"/f=x \" & calc y\\f.txt", L"x \" & calc y b", L"x \" & calc y"}));
    EXPECT_TRUE(rebuilt.starts_with(L"/a \"keep  as \"\"written\"\"\" ")) << rebuilt;
}
