// Command lines: splitting, the two forms of quoting, the rebuilding of a command's parameters
// with expanded values for each reader, the programs of registry commands, and [Commands]
// entries. The properties say what a value can never do: come back changed, add or remove an
// argument, or put cmd.exe's syntax outside its quotes.
//
// Input: the first line (LF) is a command line as an author writes it, in which every "<V>"
// stands for the value (the first eight of the line); everything after that first LF is the
// value (line breaks included).
// The whole input is also read as a [Commands] entry, and the first line as a program's path.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/lists/CommandEntry.h"
#include "core/lists/EntryList.h"
#include "core/text/CommandLine.h"
#include "core/text/TextRules.h"
#include "harness/Harness.h"

namespace qzfuzz {
namespace {

using qz::CommandLineRefusal;
using qz::CommandReader;

constexpr std::wstring_view kEscapedPercent = L"%%cd:~,%";
constexpr std::wstring_view kSyntax = L"&|<>^()";

// cmd.exe's expansion of the escaped percent sign, from left to right in one pass.
std::wstring AsCmdExpandsIt(std::wstring_view text) {
    std::wstring out;
    for (size_t i = 0; i < text.size();) {
        if (text.substr(i, kEscapedPercent.size()) == kEscapedPercent) {
            out += L'%';
            i += kEscapedPercent.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

// Whether cmd.exe counts position `at` of `text` inside quotes: an odd number of quotes before it.
std::vector<bool> InsideCmdQuotes(std::wstring_view text) {
    std::vector<bool> inside(text.size());
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'"') quoted = !quoted;
        inside[i] = quoted;
    }
    return inside;
}

// One argument written for cmd.exe on its own: every % is an escaped one, and no syntax,
// blank or separator of cmd.exe stands outside its quotes.
void CheckInterpreterForm(const std::wstring& quoted) {
    for (size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] != L'%') continue;
        QZ_FUZZ_CHECK(std::wstring_view(quoted).substr(i, kEscapedPercent.size()) == kEscapedPercent);
        i += kEscapedPercent.size() - 1;
    }
    const std::vector<bool> inside = InsideCmdQuotes(quoted);
    QZ_FUZZ_CHECK(quoted.empty() || !inside.back());  // the quotes are even
    for (size_t i = 0; i < quoted.size(); ++i)
        if (std::wstring_view(L"&|<>^() \t,;=").find(quoted[i]) != std::wstring_view::npos)
            QZ_FUZZ_CHECK(inside[i]);
}

void CheckQuoting(const std::wstring& value) {
    for (const bool always : {false, true}) {
        const std::wstring forProgram = qz::QuoteArgument(value, always);
        QZ_FUZZ_CHECK(qz::SplitCommandLine(L"a " + forProgram + L" b") == (std::vector<std::wstring>{L"a", value, L"b"}));
        const std::wstring forInterpreter = qz::QuoteForCommandInterpreter(value, always);
        CheckInterpreterForm(forInterpreter);
        QZ_FUZZ_CHECK(qz::SplitCommandLine(L"a " + AsCmdExpandsIt(forInterpreter) + L" b") ==
                      (std::vector<std::wstring>{L"a", value, L"b"}));
    }
}

// The split as written agrees with the split, and each piece read alone is its argument.
void CheckSplitting(std::wstring_view line) {
    const std::vector<qz::CommandLineArgument> arguments = qz::SplitCommandLineAsWritten(line);
    const std::vector<std::wstring> values = qz::SplitCommandLine(line);
    QZ_FUZZ_CHECK(arguments.size() == values.size());
    size_t from = 0;
    for (size_t i = 0; i < arguments.size(); ++i) {
        QZ_FUZZ_CHECK(arguments[i].value == values[i]);
        const size_t at = line.find(arguments[i].written, from);
        QZ_FUZZ_CHECK(at != std::wstring_view::npos && !arguments[i].written.empty());
        from = at + arguments[i].written.size();
        QZ_FUZZ_CHECK(qz::SplitCommandLine(arguments[i].written) == std::vector<std::wstring>{values[i]});
    }
}

// cmd.exe's reading of a rebuilt line, plainly: its quotes counted from the start, and for cmd.exe
// itself once more without the first quote after /C (/K, /R) and the last quote of the line.
std::vector<std::vector<bool>> CmdReadings(const std::wstring& line, CommandReader reader) {
    std::vector<std::vector<bool>> readings{InsideCmdQuotes(line)};
    if (reader != CommandReader::CommandInterpreter) return readings;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
        if (line[i] != L'/' || std::wstring_view(L"cCkKrR").find(line[i + 1]) == std::wstring_view::npos) continue;
        size_t first = i + 2;
        while (first < line.size() && (line[first] == L' ' || line[first] == L'\t')) ++first;
        const size_t last = line.rfind(L'"');
        if (first < line.size() && line[first] == L'"' && last != first) {
            std::vector<bool> inside(line.size());
            bool quoted = false;
            for (size_t k = 0; k < line.size(); ++k) {
                if (line[k] == L'"' && k != first && k != last) quoted = !quoted;
                inside[k] = quoted;
            }
            readings.push_back(inside);
        }
        break;
    }
    return readings;
}

// `argument` with "<V>" replaced by `value`, as long as `budget` lasts.
std::wstring Substituted(const std::wstring& argument, const std::wstring& value, int& budget) {
    std::wstring out;
    for (size_t i = 0; i < argument.size();) {
        if (budget > 0 && std::wstring_view(argument).substr(i, 3) == L"<V>") {
            out += value;
            --budget;
            i += 3;
        } else {
            out += argument[i++];
        }
    }
    return out;
}

void CheckRebuilding(std::wstring_view line, const std::wstring& value) {
    const std::vector<qz::CommandLineArgument> arguments = qz::SplitCommandLineAsWritten(line);
    // At most eight values a line, so that the texts stay small and the runs quick.
    std::vector<std::wstring> expansions;
    int budget = 8;
    for (const qz::CommandLineArgument& argument : arguments) expansions.push_back(Substituted(argument.value, value, budget));
    for (const CommandReader reader :
         {CommandReader::Program, CommandReader::CommandInterpreter, CommandReader::BatchFile}) {
        size_t next = 0;
        const qz::RebuiltCommandLine rebuilt =
            qz::TransformArguments(line, reader, [&](const std::wstring&) { return expansions[next++]; });
        if (reader == CommandReader::Program) QZ_FUZZ_CHECK(rebuilt.refusal == CommandLineRefusal::None);
        // Never an argument more or less; each keeps the author's text or reads back as its value.
        const std::vector<qz::CommandLineArgument> pieces = qz::SplitCommandLineAsWritten(rebuilt.text);
        QZ_FUZZ_CHECK(pieces.size() == arguments.size());
        std::vector<std::wstring> changed;
        std::vector<std::pair<size_t, size_t>> spans;
        size_t from = 0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            const size_t at = rebuilt.text.find(pieces[i].written, from);
            from = at + pieces[i].written.size();
            const std::wstring& expanded = expansions[i];
            if (expanded == arguments[i].value) {
                QZ_FUZZ_CHECK(pieces[i].written == arguments[i].written);
                continue;
            }
            const std::wstring readBack = reader == CommandReader::Program ? pieces[i].written
                                                                           : AsCmdExpandsIt(pieces[i].written);
            QZ_FUZZ_CHECK(qz::SplitCommandLine(readBack) == std::vector<std::wstring>{expanded});
            changed.push_back(expanded);
            spans.push_back({at, from});
        }
        if (reader == CommandReader::Program || rebuilt.refusal != CommandLineRefusal::None) continue;
        // What cmd.exe is given: no line break, no % for a batch file, no syntax of a value
        // outside its quotes in any reading.
        for (const std::wstring& expanded : changed) {
            QZ_FUZZ_CHECK(expanded.find_first_of(L"\r\n") == std::wstring::npos);
            if (reader == CommandReader::BatchFile) QZ_FUZZ_CHECK(expanded.find(L'%') == std::wstring::npos);
        }
        for (const std::vector<bool>& inside : CmdReadings(rebuilt.text, reader))
            for (const auto& [begin, end] : spans)
                for (size_t k = begin; k < end; ++k)
                    if (kSyntax.find(rebuilt.text[k]) != std::wstring_view::npos) QZ_FUZZ_CHECK(inside[k]);
    }
}

void CheckPrograms(const std::wstring& path) {
    // Letter case and the trailing dots and blanks that Windows drops do not change the reader.
    const CommandReader reader = qz::ReaderOfProgram(path);
    std::wstring upper = path;
    for (wchar_t& c : upper)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
    QZ_FUZZ_CHECK(qz::ReaderOfProgram(upper) == reader);
    QZ_FUZZ_CHECK(qz::ReaderOfProgram(path + L". ") == reader);
    // A path in quotes reads back, whatever follows it.
    if (path.find(L'"') != std::wstring::npos) return;
    const std::wstring quoted = qz::QuotedProgramPath(path);
    QZ_FUZZ_CHECK(qz::ProgramOfCommand(quoted) == path);
    QZ_FUZZ_CHECK(qz::ProgramOfCommand(quoted + L" /S \"x\"") == path);
}

void CheckCommandEntry(std::wstring_view entry) {
    const std::vector<std::wstring> fields = qz::SplitEntry(entry, qz::kEntrySeparator);
    const std::optional<qz::CommandEntry> command = qz::ParseCommandEntry(entry);
    QZ_FUZZ_CHECK(command.has_value() == (fields.size() == 7));
    if (!command) return;
    QZ_FUZZ_CHECK(command->program == fields[0] && command->parameters == fields[1]);
    QZ_FUZZ_CHECK(command->window == qz::UpperCase(fields[2]) && command->timing == qz::UpperCase(fields[3]));
    QZ_FUZZ_CHECK(command->wait == qz::UpperCase(fields[4]) && command->platform == qz::UpperCase(fields[5]));
    QZ_FUZZ_CHECK(command->runAsAdministrator == qz::UpperCase(fields[6]));
}

}  // namespace

void FuzzCommandLine(std::string_view input) {
    const std::wstring text = InputText(input);
    const size_t end = text.find(L'\n');
    const std::wstring line = text.substr(0, end);
    const std::wstring value = end == std::wstring::npos ? std::wstring() : text.substr(end + 1);
    CheckSplitting(line);
    CheckQuoting(value);
    CheckRebuilding(line, value);
    CheckPrograms(line);
    CheckCommandEntry(text);
}

}  // namespace qzfuzz
