// Command lines: the setup's own switches, splitting by the Windows rules, and the quoting of
// values into the command lines of the programs the engine starts or names in the registry.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qz {

// 1-based position of the first argument equal to `name` without regard to case; 0 if absent.
[[nodiscard]] size_t FindSwitch(const std::vector<std::wstring>& args, std::wstring_view name);
// The argument after the switch at `position`; empty when the switch stands last or is absent.
[[nodiscard]] std::wstring SwitchValue(const std::vector<std::wstring>& args, size_t position);

// Splits a command line as the C runtime does (msvcrt and ucrtbase alike, measured under
// Wine): double quotes group an argument with blanks and are removed, "" inside quotes is one
// quote and the quotes go on, backslashes escape a quote only right before it.
[[nodiscard]] std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);

// One argument of a command line: its text as written (quotes included) and its value.
struct CommandLineArgument {
    std::wstring written;
    std::wstring value;
};
[[nodiscard]] std::vector<CommandLineArgument> SplitCommandLineAsWritten(std::wstring_view commandLine);

// Who reads the parameters of a program that the engine starts.
enum class CommandReader {
    Program,             // its C runtime or CommandLineToArgvW: only quotes and backslashes count
    CommandInterpreter,  // cmd.exe: also & | < > ^ ( ) outside quotes, % anywhere, the quotes of /C
    BatchFile,           // a .bat or .cmd file, which Windows runs through cmd.exe
};
// From the program's file name, letter case aside: "cmd.exe" or "cmd" is the command
// interpreter, an extension ".bat" or ".cmd" a batch file (trailing blanks and dots aside,
// which Windows drops from a file name).
[[nodiscard]] CommandReader ReaderOfProgram(std::wstring_view program);

// `value` written so that a program's C runtime, CommandLineToArgvW and SplitCommandLine all
// read it back as one argument: unchanged when it holds no blank, tab, double quote or
// character a command interpreter gives a meaning (& | < > ^ ( ) , ;) and quoting is not
// `always` asked for, else in double quotes, its quotes written \" and the backslashes before
// them and at its end doubled. Not for cmd.exe, which counts \" as a quote like any other.
[[nodiscard]] std::wstring QuoteArgument(std::wstring_view value, bool always = false);

// `value` written for a command line that cmd.exe reads (CommandReader::CommandInterpreter and
// BatchFile), so that cmd.exe keeps every character of it inside its quotes and the C runtime of
// a program it starts reads it back: in double quotes unless it holds nothing that needs them
// (the characters above, and = and %) and `always` is not set; an embedded quote doubled ("",
// one quote to the C runtime, two to cmd.exe's count); backslashes as for QuoteArgument; and
// every % written %%cd:~,% (cmd.exe expands % even inside quotes, before it looks at them; in
// a command line, not a batch file, this reads back as % on Windows and under Wine, measured).
// CommandLineToArgvW reads "" differently: a program that splits its line with it can get
// more arguments from a value with a quote, but no command.
[[nodiscard]] std::wstring QuoteForCommandInterpreter(std::wstring_view value, bool always = false);

// Why a rebuilt command line must not be run.
enum class CommandLineRefusal {
    None,
    LineBreak,      // a value holds CR or LF, at which cmd.exe ends the command
    PercentSign,    // a value holds % for a batch file: no escape of it is reliable there (under
                    // Wine a batch file expands its arguments' % once more)
    OutsideQuotes,  // a value's & | < > ^ ( ) would stand outside cmd.exe's quotes, for example
                    // where the author's own \" or the /C rule (cmd.exe removes the first and the
                    // last quote of a command that begins with one) shifts its count of quotes
};
struct RebuiltCommandLine {
    std::wstring text;
    CommandLineRefusal refusal = CommandLineRefusal::None;
};

// `arguments` (SplitCommandLineAsWritten) with their new `values`, one for each: an argument
// whose value is unchanged keeps the text the author wrote; a changed one is quoted for
// `reader` (always, where the author quoted it), so that no value can split into more
// arguments or end the quotes around it. For cmd.exe and batch files the line is refused
// (CommandLineRefusal) when a value could still add a command there.
[[nodiscard]] RebuiltCommandLine RebuildArguments(const std::vector<CommandLineArgument>& arguments,
                                                  const std::vector<std::wstring>& values, CommandReader reader);

// RebuildArguments of `commandLine` with `transform` applied to every argument's value.
template <class Transform>
[[nodiscard]] RebuiltCommandLine TransformArguments(std::wstring_view commandLine, CommandReader reader,
                                                  Transform transform) {
    const std::vector<CommandLineArgument> arguments = SplitCommandLineAsWritten(commandLine);
    std::vector<std::wstring> values;
    values.reserve(arguments.size());
    for (const CommandLineArgument& argument : arguments) values.push_back(transform(argument.value));
    return RebuildArguments(arguments, values, reader);
}

// A program's path at the start of a command that Windows runs from the registry (an
// Add/Remove Programs entry, a file class's open command): in double quotes, so that a path
// with blanks is never tried piece by piece ("C:\Apps Folder\Kill.exe" for
// "C:\Apps Folder\Kill Test\Uninstall.exe"). A path in quotes already stays as it is.
[[nodiscard]] std::wstring QuotedProgramPath(std::wstring_view path);
// The program of such a command: what stands inside its quotes when it begins with one (the
// arguments after them left out), else the whole text, the unquoted form of older setups.
[[nodiscard]] std::wstring ProgramOfCommand(std::wstring_view command);

}  // namespace qz
