/*
 * Pins the command-line functions of qz with tables of inputs and exact results, from finding a
 * switch to rebuilding a whole line around changed values. SplitCommandLine serves as the judge
 * for much of it: quoted or rebuilt text is split again and must give back the values that went
 * in. Quoting and rebuilding are tested apart for programs and for cmd.exe, because the two read
 * quotes and percent signs by different rules. Where a rebuilt line could be misread, the result
 * carries a refusal beside its text, and both are checked.
 */
#include <gtest/gtest.h>

#include "core/text/CommandLine.h"

using Args = std::vector<std::wstring>;

// FindSwitch returns the position just after the first match, and 0 for no match. Here "/s" stands
// at index 2, so the result is 3. That makes the result the index of the value: "/P" at index 3
// gives 4, and args[4] is the path.
TEST(CommandLine, FindSwitchTakesWholeArgumentsInAnyCase) {
    Args args{L"-S", L"/Silent", L"/s", L"/P", L"C:\\x", L"/S"};
    EXPECT_EQ(qz::FindSwitch(args, L"/S"), 3u);   // "-S" and "/Silent" do not count
    EXPECT_EQ(qz::FindSwitch(args, L"/p"), 4u);
    EXPECT_EQ(qz::SwitchValue(args, 4), L"C:\\x");
    EXPECT_EQ(qz::FindSwitch(args, L"/D"), 0u);
    // 0 means "not found", so it must give an empty value and not the first argument, "-S".
    EXPECT_EQ(qz::SwitchValue(args, 0), L"");
    // Index 2 equals the size of the list, so it has to be checked before the list is read.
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
        // "" inside quotes is one quote and the quotes go on, as msvcrt and ucrtbase read it.
        {L"\"a\"\"b\" \"x\"\" & y\" \"c\"\"\" d \"\"\"\" e", {L"a\"b", L"x\" & y", L"c\"", L"d", L"\"", L"e"}},
    };
    for (const auto& c : cases) EXPECT_EQ(qz::SplitCommandLine(c.line), c.args) << c.line;
}

// cmd.exe's expansion of a command line, as far as the escaped percent sign goes.
std::wstring AsCmdExpandsIt(std::wstring text) {
    // In cmd.exe %cd:~,% is an empty substring of the current directory, so of these eight
    // characters only the first percent sign remains. The step past each replacement keeps that
    // percent sign from being matched again together with the text after it.
    for (size_t at = 0; (at = text.find(L"%%cd:~,%", at)) != std::wstring::npos; ++at) text.replace(at, 8, L"%");
    return text;
}

// Each form of quoting, exactly; and whatever a value holds, quoted it is read back as that
// one argument (for cmd.exe, once it has expanded the line).
TEST(CommandLine, QuotingForProgramsAndForTheCommandInterpreter) {
    struct Case {
        std::wstring value, forProgram, forInterpreter;
    };
    // A program gets an inner quote as \" but cmd.exe gets it doubled, since cmd.exe counts each
    // quote and knows no backslash escape. Backslashes before a quote are doubled in both forms,
    // also before the closing one, which they would otherwise escape: a quoted path ending in one
    // backslash ends in two. An equals sign or percent sign calls for quotes only in the
    // interpreter's form.
    const Case cases[] = {
        {L"plain", L"plain", L"plain"},
        {L"C:\\Program Files\\App", L"\"C:\\Program Files\\App\"", L"\"C:\\Program Files\\App\""},
        {L"", L"\"\"", L"\"\""},
        {L"a\"b", L"\"a\\\"b\"", L"\"a\"\"b\""},
        {L"x\" & echo INJECTED> C:\\inj.txt & rem \"", L"\"x\\\" & echo INJECTED> C:\\inj.txt & rem \\\"\"",
         L"\"x\"\" & echo INJECTED> C:\\inj.txt & rem \"\"\""},
        {L"ends\\", L"ends\\", L"ends\\"},
        {L"C:\\dir with blank\\", L"\"C:\\dir with blank\\\\\"", L"\"C:\\dir with blank\\\\\""},
        {L"x\\\"y", L"\"x\\\\\\\"y\"", L"\"x\\\\\"\"y\""},
        {L"R&D | calc", L"\"R&D | calc\"", L"\"R&D | calc\""},
        {L"^", L"\"^\"", L"\"^\""},
        {L"100%", L"100%", L"\"100%%cd:~,%\""},
        {L"%PATH%", L"%PATH%", L"\"%%cd:~,%PATH%%cd:~,%\""},
        {L"a=b", L"a=b", L"\"a=b\""},
        {L"\\\\server\\share\\", L"\\\\server\\share\\", L"\\\\server\\share\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.value));
        EXPECT_EQ(qz::QuoteArgument(c.value), c.forProgram);
        EXPECT_EQ(qz::QuoteForCommandInterpreter(c.value), c.forInterpreter);
        // The neighbours show that a value neither swallows the next argument nor vanishes when it
        // is empty. The splitter knows nothing of percent expansion, so the interpreter's form is
        // expanded first.
        for (const std::wstring& quoted : {c.forProgram, AsCmdExpandsIt(c.forInterpreter)})
            EXPECT_EQ(qz::SplitCommandLine(L"first " + quoted + L" last"), (Args{L"first", c.value, L"last"}));
    }
    // The second parameter forces quotes around a value that would do without them.
    EXPECT_EQ(qz::QuoteArgument(L"plain", true), L"\"plain\"");
    EXPECT_EQ(qz::QuoteForCommandInterpreter(L"plain", true), L"\"plain\"");
}

// The reader follows the program's file name, letter case aside.
TEST(CommandLine, ReaderOfAProgram) {
    using qz::CommandReader;
    struct Case {
        const wchar_t* program;
        CommandReader reader;
    };
    // Only the last part of the path decides, after quotes and trailing dots and blanks are taken
    // off. A folder called cmd.exe or x.bat therefore doesn't count, nor does .bat in the middle
    // of a name, and mycmd.exe is not cmd.exe. Whatever isn't recognised, the empty string
    // included, is a Program.
    const Case cases[] = {
        {L"C:\\Windows\\system32\\cmd.exe", CommandReader::CommandInterpreter},
        {L"C:\\WINDOWS\\SYSTEM32\\CMD.EXE", CommandReader::CommandInterpreter},
        {L"cmd", CommandReader::CommandInterpreter},
        {L"\"C:\\Windows\\System32\\cmd.exe\"", CommandReader::CommandInterpreter},
        {L"C:\\Tools\\cmd.exe. ", CommandReader::CommandInterpreter},  // Windows drops the dot and blank
        {L"C:\\Setup Files\\prepare.bat", CommandReader::BatchFile},
        {L"D:/scripts/Run.CMD", CommandReader::BatchFile},
        {L"C:\\x\\prepare.bat.", CommandReader::BatchFile},
        {L"C:\\x\\mycmd.exe", CommandReader::Program},
        {L"C:\\cmd.exe\\tool.exe", CommandReader::Program},
        {L"C:\\x\\notes.bat.txt", CommandReader::Program},
        {L"C:\\x.bat\\tool", CommandReader::Program},
        {L"https://example.com/", CommandReader::Program},
        {L"", CommandReader::Program},
    };
    for (const Case& c : cases) EXPECT_EQ(qz::ReaderOfProgram(c.program), c.reader) << testing::PrintToString(c.program);
}

// Arguments keep the author's text unless their value changes; a changed value stays one
// argument, however many blanks or quotes it brings.
TEST(CommandLine, TransformedArgumentsStayArguments) {
    const auto expand = [](const std::wstring& value) {
        std::wstring out = value;
        // The loop ends because the text put in holds no further <V>.
        for (size_t at; (at = out.find(L"<V>")) != std::wstring::npos;) out.replace(at, 3, L"x \" & calc y");
        return out;
    };
    // The marker stands bare inside an argument, quoted with other text, and quoted alone. The
    // bare one matters most: its new value brings blanks and a quote, so quotes must be added to
    // keep it one argument.
    const std::wstring line = L"/a  \"keep  as \"\"written\"\"\" /f=<V>\\f.txt \"<V> b\" \"<V>\"";
    const Args values{L"/a", L"keep  as \"written\"", L"/f=x \" & calc y\\f.txt", L"x \" & calc y b", L"x \" & calc y"};
    for (const qz::CommandReader reader : {qz::CommandReader::Program, qz::CommandReader::CommandInterpreter}) {
        const qz::RebuiltCommandLine rebuilt = qz::TransformArguments(line, reader, expand);
        EXPECT_EQ(rebuilt.refusal, qz::CommandLineRefusal::None);
        EXPECT_EQ(qz::SplitCommandLine(rebuilt.text), values);
        // The unchanged argument keeps its doubled quotes even for a Program, where QuoteArgument
        // would write \" instead. Only the blanks between arguments are not kept: the two after /a
        // become one.
        EXPECT_TRUE(rebuilt.text.starts_with(L"/a \"keep  as \"\"written\"\"\" ")) << rebuilt.text;
    }
}

// What cmd.exe would read differently from the program's C runtime: a value whose & could
// still stand outside cmd.exe's quotes, a line break, a % for a batch file.
TEST(CommandLine, CommandInterpreterLinesThatAValueCouldTurn) {
    using qz::CommandLineRefusal;
    using qz::CommandReader;
    // The text is filled in even when the line is refused, so a caller has to look at the refusal
    // before using it.
    struct Case {
        const char* name;
        std::wstring line, value;
        CommandReader reader;
        std::wstring text;
        CommandLineRefusal refusal;
    };
    const std::wstring hostile = L"x\" & echo INJECTED> C:\\inj.txt & rem \"";
    // A quote count shows whether an & is covered: after an odd number it is. In the first case
    // the opening quote and the doubled one make three before the &, so it is. After the author's
    // \" the value's own quote is the second, which leaves the & bare. With /c "C:\P F\tool.exe"
    // "a & b" cmd.exe strips the outermost two, and again two stand before the &. Quotes cannot
    // hold a line break, so that is refused whatever the count.
    const Case cases[] = {
        {"quote and ampersand", L"/c echo <V> > \"<T>\\user.txt\"", hostile, CommandReader::CommandInterpreter,
         L"/c echo \"x\"\" & echo INJECTED> C:\\inj.txt & rem \"\"\" > \"<T>\\user.txt\"", CommandLineRefusal::None},
        {"percent for cmd.exe", L"/c echo <V>", L"%PATH%", CommandReader::CommandInterpreter,
         L"/c echo \"%%cd:~,%PATH%%cd:~,%\"", CommandLineRefusal::None},
        {"the author's \\\" shifts the count", L"/c echo a\\\" <V>", L"x & y", CommandReader::CommandInterpreter,
         L"/c echo a\\\" \"x & y\"", CommandLineRefusal::OutsideQuotes},
        {"/C removes the first and the last quote", L"/c \"C:\\P F\\tool.exe\" <V>", L"a & b",
         CommandReader::CommandInterpreter, L"/c \"C:\\P F\\tool.exe\" \"a & b\"", CommandLineRefusal::OutsideQuotes},
        {"/K as well", L"/D /K \"<V>\\x.exe\"", L"C:\\R&D", CommandReader::CommandInterpreter,
         L"/D /K \"C:\\R&D\\x.exe\"", CommandLineRefusal::OutsideQuotes},
        {"a command not beginning with a quote", L"/c echo \"C:\\P F\" <V>", L"a & b",
         CommandReader::CommandInterpreter, L"/c echo \"C:\\P F\" \"a & b\"", CommandLineRefusal::None},
        {"line feed", L"/c echo <V>", L"a\nb", CommandReader::CommandInterpreter, L"/c echo a\nb",
         CommandLineRefusal::LineBreak},
        {"carriage return for a batch file", L"<V>", L"a\rb", CommandReader::BatchFile, L"a\rb",
         CommandLineRefusal::LineBreak},
        {"percent for a batch file", L"--name <V>", L"100%", CommandReader::BatchFile, L"--name \"100%%cd:~,%\"",
         CommandLineRefusal::PercentSign},
        {"batch file", L"--name <V> > out.txt", hostile, CommandReader::BatchFile,
         L"--name \"x\"\" & echo INJECTED> C:\\inj.txt & rem \"\"\" > out.txt", CommandLineRefusal::None},
        {"a program reads only its arguments", L"/c echo a\\\" <V>", L"x & y\n%", CommandReader::Program,
         L"/c echo a\\\" \"x & y\n%\"", CommandLineRefusal::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qz::RebuiltCommandLine rebuilt = qz::TransformArguments(c.line, c.reader, [&](const std::wstring& v) {
            std::wstring out = v;
            // Arguments without the marker come back equal and so keep their text. That is why >
            // stays a bare redirection and <T> passes through.
            if (const size_t at = out.find(L"<V>"); at != std::wstring::npos) out.replace(at, 3, c.value);
            return out;
        });
        EXPECT_EQ(rebuilt.text, c.text);
        EXPECT_EQ(rebuilt.refusal, c.refusal);
    }
}

// The program of a command that Windows runs from the registry, written and read back.
TEST(CommandLine, QuotedProgramPaths) {
    EXPECT_EQ(qz::QuotedProgramPath(L"C:\\Apps Folder\\Kill Test\\Uninstall.exe"),
              L"\"C:\\Apps Folder\\Kill Test\\Uninstall.exe\"");
    // A path already in quotes is not quoted a second time.
    EXPECT_EQ(qz::QuotedProgramPath(L"\"C:\\My App\\app.exe\""), L"\"C:\\My App\\app.exe\"");
    struct Case {
        const wchar_t* command;
        const wchar_t* program;
    };
    // After an opening quote the program runs to the next quote, or to the end if there is none. A
    // doubled quote ends it too, unlike in SplitCommandLine, where it would be a literal quote.
    // Without an opening quote a path with blanks is taken whole and not cut at the first blank.
    const Case cases[] = {
        {L"\"C:\\Apps Folder\\Kill Test\\Uninstall.exe\"", L"C:\\Apps Folder\\Kill Test\\Uninstall.exe"},
        {L"\"C:\\Apps Folder\\Uninstall.exe\" /S", L"C:\\Apps Folder\\Uninstall.exe"},
        {L"\"C:\\x\\Uninstall.exe\"\"C:\\y\\Other.exe\"", L"C:\\x\\Uninstall.exe"},
        {L"C:\\Apps Folder\\Kill Test\\Uninstall.exe", L"C:\\Apps Folder\\Kill Test\\Uninstall.exe"},  // older setups
        {L"\"C:\\unclosed\\Uninstall.exe", L"C:\\unclosed\\Uninstall.exe"},
        {L"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(qz::ProgramOfCommand(c.command), c.program) << testing::PrintToString(c.command);
}
