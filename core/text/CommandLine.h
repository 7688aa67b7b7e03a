// The setup's command-line switches.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qz {

// 1-based position of the first argument equal to `name` without regard to case; 0 if absent.
size_t FindSwitch(const std::vector<std::wstring>& args, std::wstring_view name);
// The argument after the switch at `position`; empty when the switch stands last or is absent.
std::wstring SwitchValue(const std::vector<std::wstring>& args, size_t position);

// Splits a command line by the usual Windows rules (double quotes group an argument with blanks
// and are removed; backslashes escape quotes only before a quote).
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);

// One argument of a command line: its text as written (quotes included) and its value.
struct CommandLineArgument {
    std::wstring written;
    std::wstring value;
};
std::vector<CommandLineArgument> SplitCommandLineAsWritten(std::wstring_view commandLine);

// `value` written so that SplitCommandLine reads it back as one argument: unchanged when it
// holds no blank, tab, double quote or character a command interpreter gives a meaning
// (& | < > ^ ( ) , ;) and quoting is not `always` asked for, else in double quotes, its quotes
// and the backslashes before them escaped.
std::wstring QuoteArgument(std::wstring_view value, bool always = false);

// A command line rebuilt with `transform` applied to every argument's value. Arguments that
// come back unchanged keep the text the author wrote; changed ones are quoted by QuoteArgument
// (always, where the author quoted them), so a value can never split into more arguments or
// end the quotes around it.
template <class Transform>
std::wstring TransformArguments(std::wstring_view commandLine, Transform transform) {
    std::wstring out;
    for (const CommandLineArgument& argument : SplitCommandLineAsWritten(commandLine)) {
        if (!out.empty()) out += L' ';
        std::wstring value = transform(argument.value);
        out += value == argument.value
                   ? argument.written
                   : QuoteArgument(value, argument.written.find(L'"') != std::wstring::npos);
    }
    return out;
}

}  // namespace qz
