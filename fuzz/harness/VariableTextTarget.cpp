// Variable expansion against the order of replacement written out plainly, with values fed
// from the input; and the bound on the text's growth.
//
// Input, one item per line (LF): the first line is the text; then "U" + a user variable entry
// ("name?value"), "B" + row + ":" + value for a built-in value or "B" + row + "!" for a row
// whose value fails, "E" + name + "=" + value for the environment, "X" + the exit code, and
// "L" + the length limit (default 4096 characters, so that growing texts stay cheap).
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/text/TextRules.h"
#include "core/variables/VariableText.h"
#include "harness/Harness.h"

namespace qzfuzz {
namespace {

// One call of ExpansionStopped. The text is copied, since a view need not outlive the call.
struct Stopped {
    std::wstring text;
    size_t length;
};

// Serves both the expansion under test and Expected, and logs each query, so that the two can be
// compared by what they ask and in which order, not only by their results. The logs are mutable
// because the interface's methods are const.
class InputValues final : public qz::VariableValues {
public:
    std::vector<std::wstring> user;
    // A row mapped to nullopt fails; a row not in the map gets a default value from BuiltIn.
    std::map<size_t, std::optional<std::wstring>> builtIns;
    std::map<std::wstring, std::wstring> environment;
    std::wstring exitCode = L"0";
    mutable std::vector<size_t> asked;
    mutable std::vector<std::wstring> environmentAsked;
    mutable std::vector<Stopped> stopped;

    const std::vector<std::wstring>& UserVariables() const override { return user; }
    std::optional<std::wstring> BuiltIn(size_t index) const override {
        asked.push_back(index);
        auto it = builtIns.find(index);
        if (it != builtIns.end()) return it->second;
        // The default names its row, "[3]" for row 3, so a mix-up of rows shows in the text.
        return L"[" + std::to_wstring(index) + L"]";
    }
    std::wstring Environment(const std::wstring& name) const override {
        environmentAsked.push_back(name);
        auto it = environment.find(name);
        return it == environment.end() ? std::wstring() : it->second;
    }
    std::wstring ExitCode() const override { return exitCode; }
    void ExpansionStopped(std::wstring_view text, size_t length) const override {
        stopped.push_back({std::wstring(text), length});
    }
};

// The expansion written out step by step, with the whole text upper-cased for every search.
class Expected {
public:
    Expected(std::wstring text, const InputValues& values, size_t limit)
        : text_(std::move(text)), values_(values), limit_(limit) {}

    // The order is part of the result: each step searches the text as earlier steps left it, so a
    // name brought in by a user variable's value is still expanded as a built-in, but not the
    // other way round. Once a replacement is refused, no later step runs or asks for a value.
    std::wstring Run() {
        if (text_.empty()) return text_;
        for (const std::wstring& entry : values_.user) {
            if (stopped_) break;
            // The first "?" divides the entry: "A?B?C" gives the name "A" and the value "B?C".
            // Without one, the whole entry is the name and the value is empty.
            const size_t mark = entry.find(L'?');
            const std::wstring name = entry.substr(0, mark);
            // An empty name would match at every position without advancing, and Replace would
            // never end.
            if (name.empty()) continue;
            Replace(name, mark == std::wstring::npos ? std::wstring() : entry.substr(mark + 1));
        }
        // Without a "<" no built-in value is asked for, which the log of queries must show too.
        if (!stopped_ && text_.find(L'<') != std::wstring::npos) {
            for (size_t i = 0; i < qz::kBuiltInVariables.size() && !stopped_; ++i) {
                const std::wstring name(qz::kBuiltInVariables[i]);
                // Tested afresh for each row, because an earlier row's value may have brought this
                // name in.
                if (!Has(name)) continue;
                // A row that fails leaves its name standing in the text.
                if (std::optional<std::wstring> value = values_.BuiltIn(i)) {
                    // Just one backslash is dropped, so "C:\Dir\" becomes "C:\Dir".
                    if (!value->empty() && value->back() == L'\\') value->pop_back();
                    Replace(name, *value);
                }
            }
        }
        if (stopped_) return text_;
        const size_t open = text_.find(L"<%");
        // The "%>" may stand anywhere, even before the "<%". In "%>a<%b" no name is closed, so the
        // environment is asked for an empty name and the text stays as it is.
        if (open != std::wstring::npos && text_.find(L"%>") != std::wstring::npos) {
            const std::wstring rest = text_.substr(open + 2);
            const size_t close = rest.find(L"%>");
            const std::wstring name = close == std::wstring::npos ? std::wstring() : rest.substr(0, close);
            // Only the first name found is expanded, at all its occurrences; a different second
            // one remains.
            Replace(L"<%" + name + L"%>", values_.Environment(name));
        }
        if (!stopped_ && Has(L"<ExitCode>")) Replace(L"<ExitCode>", values_.ExitCode());
        if (!stopped_) Replace(L"<#>", L"\r\n");
        return text_;
    }
    bool Stopped() const { return stopped_; }

private:
    bool Has(const std::wstring& name) const { return qz::UpperCase(text_).find(qz::UpperCase(name)) != std::wstring::npos; }

    // Finds matches in an upper-cased copy but cuts from the original, so both must have the same
    // positions. Inserted values are not searched again: "a" replaced by "aa" turns "aba" into
    // "aabaa".
    void Replace(const std::wstring& name, const std::wstring& value) {
        const std::wstring upper = qz::UpperCase(text_), upperName = qz::UpperCase(name);
        std::wstring result;
        size_t from = 0;
        for (size_t at = upper.find(upperName); at != std::wstring::npos; at = upper.find(upperName, from)) {
            result += text_.substr(from, at - from) + value;
            from = at + upperName.size();
        }
        result += text_.substr(from);
        // The replacement is refused as a whole. With a limit of 4, "aba" growing to 5 characters
        // stays "aba"; a text already over the limit may still shrink or keep its length.
        if (result.size() > std::max(limit_, text_.size())) {
            stopped_ = true;
            return;
        }
        text_ = std::move(result);
    }

    std::wstring text_;
    const InputValues& values_;
    size_t limit_;
    bool stopped_ = false;
};

// Nine digits at most, so the number cannot overflow even a 32-bit size_t.
std::optional<size_t> Number(std::wstring_view digits) {
    size_t n = 0;
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    for (wchar_t c : digits) {
        if (c < L'0' || c > L'9') return std::nullopt;
        n = n * 10 + static_cast<size_t>(c - L'0');
    }
    return n;
}

}  // namespace

void FuzzVariableText(std::string_view input) {
    const std::wstring all = InputText(input);
    std::vector<std::wstring> lines;
    // Adds at least one line even for empty input, so lines[0] exists.
    for (size_t start = 0;;) {
        const size_t end = all.find(L'\n', start);
        lines.push_back(all.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) break;
        start = end + 1;
    }

    InputValues values;
    size_t limit = 4096;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::wstring& line = lines[i];
        if (line.empty()) continue;
        const std::wstring rest = line.substr(1);
        switch (line[0]) {
            case L'U': values.user.push_back(rest); break;
            case L'B': {
                const size_t mark = rest.find_first_of(L":!");
                // Only the first mark counts: "B2:a!b" gives row 2 the value "a!b".
                const std::optional<size_t> row = Number(rest.substr(0, mark));
                if (!row || mark == std::wstring::npos) break;
                // The remainder turns any number into a valid row; a later line for the same row
                // replaces the earlier one.
                const size_t index = *row % qz::kBuiltInVariables.size();
                if (rest[mark] == L'!') values.builtIns[index] = std::nullopt;
                else values.builtIns[index] = rest.substr(mark + 1);
                break;
            }
            case L'E': {
                const size_t eq = rest.find(L'=');
                if (eq != std::wstring::npos) values.environment[rest.substr(0, eq)] = rest.substr(eq + 1);
                break;
            }
            case L'X': values.exitCode = rest; break;
            case L'L':
                if (std::optional<size_t> n = Number(rest)) limit = std::min(*n, qz::kMaxExpandedTextLength);
                break;
            default: break;
        }
    }

    const std::wstring& text = lines[0];
    const std::wstring expanded = qz::ExpandVariableText(text, values, limit);
    // The first run's queries are set aside and the logs emptied before Expected fills them again.
    // The stops need no such step, as Expected keeps its own flag and never calls
    // ExpansionStopped.
    const std::vector<size_t> asked = values.asked;
    const std::vector<std::wstring> environmentAsked = values.environmentAsked;
    values.asked.clear();
    values.environmentAsked.clear();
    Expected expected(text, values, limit);
    // Run has to come before the next two checks, which compare the queries it logs.
    QZ_FUZZ_CHECK(expanded == expected.Run());
    QZ_FUZZ_CHECK(asked == values.asked);
    QZ_FUZZ_CHECK(environmentAsked == values.environmentAsked);

    // The bound, and a stop is told once, with the length at which the text stayed.
    QZ_FUZZ_CHECK(expanded.size() <= std::max(limit, text.size()));
    QZ_FUZZ_CHECK(values.stopped.size() == (expected.Stopped() ? 1u : 0u));
    if (!values.stopped.empty()) {
        // The text reported is the one passed in, before any replacement, while the length is that
        // of the result.
        QZ_FUZZ_CHECK(values.stopped[0].text == text);
        QZ_FUZZ_CHECK(values.stopped[0].length == expanded.size());
    }
}

}  // namespace qzfuzz
