#include "core/text/CommandLine.h"

#include <utility>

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

namespace {

// What makes a value need quotes: blanks, quotes, and what a command interpreter gives a meaning.
constexpr std::wstring_view kNeedsQuotes = L" \t\"&|<>^(),;";
// And for cmd.exe itself: = and , and ; separate a batch file's arguments, % is expanded.
constexpr std::wstring_view kNeedsQuotesForInterpreter = L" \t\"&|<>^(),;=%";
// What cmd.exe acts on outside quotes.
constexpr std::wstring_view kInterpreterSyntax = L"&|<>^()";
// A % that cmd.exe leaves as it is in a command line: the first % stays because "%%" names no
// variable, and "%cd:~,%" is the empty start of the always defined CD.
constexpr std::wstring_view kEscapedPercent = L"%%cd:~,%";

// `value` in double quotes; `quote` writes an embedded quote, after its backslashes are doubled.
std::wstring Quoted(std::wstring_view value, std::wstring_view quote, bool escapePercent) {
    std::wstring out = L"\"";
    size_t slashes = 0;
    for (wchar_t c : value) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        // Backslashes count double only before a quote.
        out.append(c == L'"' ? slashes * 2 : slashes, L'\\');
        slashes = 0;
        if (c == L'"') out += quote;
        else if (c == L'%' && escapePercent) out += kEscapedPercent;
        else out += c;
    }
    out.append(slashes * 2, L'\\');  // before the closing quote
    out += L'"';
    return out;
}

bool NeedsQuotes(std::wstring_view value, std::wstring_view characters, bool always) {
    return always || value.empty() || value.find_first_of(characters) != std::wstring_view::npos;
}

// A span of the rebuilt line that holds a value.
struct Span {
    size_t begin, end;
};

// Whether every character of cmd.exe's syntax in `spans` stands inside quotes as cmd.exe counts
// them in `line`, each quote turning them on or off; the quotes at `ignoredA` and `ignoredB`
// (npos for none) do not count, as when /C has removed them.
bool SyntaxStaysQuoted(std::wstring_view line, const std::vector<Span>& spans, size_t ignoredA, size_t ignoredB) {
    std::vector<bool> inside(line.size());
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == L'"' && i != ignoredA && i != ignoredB) quoted = !quoted;
        inside[i] = quoted;
    }
    for (const Span& span : spans)
        for (size_t i = span.begin; i < span.end; ++i)
            if (kInterpreterSyntax.find(line[i]) != std::wstring_view::npos && !inside[i]) return false;
    return true;
}

// cmd.exe /C (or /K, /R) removes the first and the last quote of a command that begins with a
// quote, except in a narrow case that depends on the files on disk: the positions of the two,
// when the command begins with one, so that both readings can be checked.
std::pair<size_t, size_t> QuotesCommandSwitchMayRemove(std::wstring_view line) {
    constexpr auto none = std::wstring_view::npos;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        if (line[i] != L'/' || std::wstring_view(L"cCkKrR").find(line[i + 1]) == none) continue;
        const size_t first = line.find_first_not_of(L" \t", i + 2);
        const size_t last = line.rfind(L'"');
        if (first == none || line[first] != L'"' || last == first) return {none, none};
        return {first, last};
    }
    return {none, none};
}

CommandLineRefusal CheckForInterpreter(std::wstring_view line, const std::vector<std::wstring>& changed,
                                       const std::vector<Span>& spans, CommandReader reader) {
    for (const std::wstring& value : changed) {
        if (value.find_first_of(L"\r\n") != std::wstring::npos) return CommandLineRefusal::LineBreak;
        if (reader == CommandReader::BatchFile && value.find(L'%') != std::wstring::npos)
            return CommandLineRefusal::PercentSign;
    }
    constexpr auto none = std::wstring_view::npos;
    bool safe = SyntaxStaysQuoted(line, spans, none, none);
    if (reader == CommandReader::CommandInterpreter) {
        const auto [first, last] = QuotesCommandSwitchMayRemove(line);
        if (first != none) safe = safe && SyntaxStaysQuoted(line, spans, first, last);
    }
    return safe ? CommandLineRefusal::None : CommandLineRefusal::OutsideQuotes;
}

}  // namespace

CommandReader ReaderOfProgram(std::wstring_view program) {
    const size_t end = program.find_last_not_of(L" .\"");
    if (end == std::wstring_view::npos) return CommandReader::Program;
    program = program.substr(0, end + 1);
    const size_t slash = program.find_last_of(L"\\/\"");
    const std::wstring_view name = slash == std::wstring_view::npos ? program : program.substr(slash + 1);
    if (SameTextAscii(name, L"cmd") || SameTextAscii(name, L"cmd.exe")) return CommandReader::CommandInterpreter;
    const size_t dot = name.rfind(L'.');
    if (dot == std::wstring_view::npos) return CommandReader::Program;
    const std::wstring_view extension = name.substr(dot);
    const bool batch = SameTextAscii(extension, L".bat") || SameTextAscii(extension, L".cmd");
    return batch ? CommandReader::BatchFile : CommandReader::Program;
}

std::wstring QuoteArgument(std::wstring_view value, bool always) {
    if (!NeedsQuotes(value, kNeedsQuotes, always)) return std::wstring(value);
    return Quoted(value, L"\\\"", false);
}

std::wstring QuoteForCommandInterpreter(std::wstring_view value, bool always) {
    if (!NeedsQuotes(value, kNeedsQuotesForInterpreter, always)) return std::wstring(value);
    return Quoted(value, L"\"\"", true);
}

RebuiltCommandLine RebuildArguments(const std::vector<CommandLineArgument>& arguments,
                                    const std::vector<std::wstring>& values, CommandReader reader) {
    RebuiltCommandLine line;
    std::vector<std::wstring> changed;
    std::vector<Span> spans;
    for (size_t i = 0; i < arguments.size() && i < values.size(); ++i) {
        if (!line.text.empty()) line.text += L' ';
        const CommandLineArgument& argument = arguments[i];
        if (values[i] == argument.value) {
            line.text += argument.written;
            continue;
        }
        const bool always = argument.written.find(L'"') != std::wstring::npos;
        const size_t begin = line.text.size();
        line.text += reader == CommandReader::Program ? QuoteArgument(values[i], always)
                                                      : QuoteForCommandInterpreter(values[i], always);
        spans.push_back({begin, line.text.size()});
        changed.push_back(values[i]);
    }
    if (reader != CommandReader::Program) line.refusal = CheckForInterpreter(line.text, changed, spans, reader);
    return line;
}

std::wstring QuotedProgramPath(std::wstring_view path) {
    if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"') return std::wstring(path);
    return L"\"" + std::wstring(path) + L"\"";
}

std::wstring ProgramOfCommand(std::wstring_view command) {
    if (!command.starts_with(L'"')) return std::wstring(command);
    const size_t close = command.find(L'"', 1);
    return std::wstring(command.substr(1, close == std::wstring_view::npos ? std::wstring_view::npos : close - 1));
}

}  // namespace qz
