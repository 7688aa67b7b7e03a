#include "core/text/CommandLine.h"

#include "core/text/TextRules.h"

namespace qz {

size_t FindSwitch(const std::vector<std::wstring>& args, std::wstring_view name) {
    for (size_t i = 0; i < args.size(); ++i)
        if (SameText(args[i], name)) return i + 1;
    return 0;
}

std::wstring SwitchValue(const std::vector<std::wstring>& args, size_t position) {
    if (position == 0 || position >= args.size()) return {};
    return args[position];
}

std::vector<CommandLineArgument> SplitCommandLineAsWritten(std::wstring_view cmd) {
    std::vector<CommandLineArgument> args;
    size_t i = 0;
    const size_t n = cmd.size();
    while (true) {
        while (i < n && (cmd[i] == L' ' || cmd[i] == L'\t')) ++i;
        if (i >= n) break;
        const size_t start = i;
        std::wstring arg;
        bool quoted = false;
        while (i < n && (quoted || (cmd[i] != L' ' && cmd[i] != L'\t'))) {
            if (cmd[i] == L'\\') {
                size_t slashes = 0;
                while (i < n && cmd[i] == L'\\') { ++slashes; ++i; }
                if (i < n && cmd[i] == L'"') {
                    arg.append(slashes / 2, L'\\');
                    if (slashes % 2) { arg.push_back(L'"'); ++i; }
                } else {
                    arg.append(slashes, L'\\');
                }
            } else if (cmd[i] == L'"') {
                if (quoted && i + 1 < n && cmd[i + 1] == L'"') {  // "" inside quotes
                    arg.push_back(L'"');
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg.push_back(cmd[i++]);
            }
        }
        args.push_back({std::wstring(cmd.substr(start, i - start)), std::move(arg)});
    }
    return args;
}

std::vector<std::wstring> SplitCommandLine(std::wstring_view cmd) {
    std::vector<std::wstring> values;
    for (CommandLineArgument& argument : SplitCommandLineAsWritten(cmd)) values.push_back(std::move(argument.value));
    return values;
}

std::wstring QuoteArgument(std::wstring_view value, bool always) {
    if (!always && !value.empty() && value.find_first_of(L" \t\"&|<>^(),;") == std::wstring_view::npos)
        return std::wstring(value);
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (wchar_t c : value) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        // Backslashes count double only before a quote.
        out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, L'\\');  // before the closing quote
    out += L'"';
    return out;
}

}  // namespace qz
