/*
 * Expands variables and placeholders in a text, matching names without regard to case. The text is
 * held together with an upper-case twin: searches run on the twin, and each replacement edits both
 * at the same positions. Expansion is a fixed series of such replacements, so a value inserted by
 * one step can be expanded by later steps but not by earlier ones. The length is checked before
 * the text grows, and the first refusal ends the series. Built-in values, the environment and the
 * exit code are asked for only once the text calls for them.
 */
#include "core/variables/VariableText.h"

#include <algorithm>
#include <utility>

#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"

namespace qz {
namespace {

// If the table held fewer names than its declared size, the language would fill it up with empty
// views and still compile; this check turns that into a compile error.
constexpr bool AllBuiltInNamesSet() {
    return std::all_of(kBuiltInVariables.begin(), kBuiltInVariables.end(),
                       [](std::wstring_view n) { return n.size() > 2 && n.front() == L'<' && n.back() == L'>'; });
}
static_assert(AllBuiltInNamesSet(), "every row of the table has a name in angle brackets");

// Upper case by the same rules as the texts, so that both sides of a comparison agree in
// every locale; computed once per process.
const std::vector<std::wstring>& UpperBuiltInNames() {
    // Filled on the first call, which the language makes thread-safe for a local static. The order
    // is that of kBuiltInVariables, so an index into one serves for the other.
    static const std::vector<std::wstring> names = [] {
        std::vector<std::wstring> upper;
        upper.reserve(kBuiltInVariables.size());
        for (auto name : kBuiltInVariables) upper.push_back(UpperCase(name));
        return upper;
    }();
    return names;
}

}  // namespace

// The name is compared whole, brackets included: "<AppName>" gives 27, while "AppName" gives
// nullopt.
std::optional<size_t> BuiltInVariableIndex(std::wstring_view name) {
    const std::wstring upper = UpperCase(name);
    const auto& names = UpperBuiltInNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == upper) return i;
    return std::nullopt;
}

// `upper_` is made from the member, not from the parameter, which has been moved from by then.
// This depends on `text_` being declared before `upper_`.
FoldedText::FoldedText(std::wstring text) : text_(std::move(text)), upper_(UpperCase(text_)) {}

bool FoldedText::ReplaceAll(std::wstring_view upperName, std::wstring_view value, size_t limit) {
    // An empty name would match at every position without moving `from` forward, so the loop could
    // run on without end.
    if (upperName.empty()) return true;
    size_t pos = upper_.find(upperName);
    if (pos == std::wstring::npos) return true;
    // Checked while the result grows, so that a refused replacement costs no more than the bound.
    const size_t bound = std::max(limit, text_.size());
    const std::wstring upperValue = UpperCase(value);
    std::wstring text, upper;
    const size_t expected = std::min(bound, text_.size() + value.size());
    text.reserve(expected);
    upper.reserve(expected);
    size_t from = 0;
    for (; pos != std::wstring::npos; pos = upper_.find(upperName, from)) {
        // With "<A>x<A>", the value "12345" and a limit of 8, the first round needs 5 characters
        // and passes, the second needs 5 + 1 + 5 = 11 and is refused. The members are untouched
        // until the end, so returning here leaves the text as it was.
        if (text.size() + (pos - from) + value.size() > bound) return false;
        text.append(text_, from, pos - from).append(value);
        upper.append(upper_, from, pos - from).append(upperValue);
        from = pos + upperName.size();
    }
    if (text.size() + (text_.size() - from) > bound) return false;
    text.append(text_, from);
    upper.append(upper_, from);
    text_ = std::move(text);
    upper_ = std::move(upper);
    return true;
}

std::wstring ReplaceNoCase(std::wstring_view text, std::wstring_view name, std::wstring_view value) {
    FoldedText folded{std::wstring(text)};
    // The default limit is the largest size_t, so this replacement cannot be refused and its
    // result needs no check.
    folded.ReplaceAll(UpperCase(name), value);
    return folded.Take();
}

std::optional<std::wstring> EnvironmentReferenceName(std::wstring_view text) {
    const size_t open = text.find(L"<%");
    // The "%>" is looked for in the whole text, so one that stands before the "<%" or shares its
    // percent sign, as in "<%>", passes here and leads to the empty name below.
    if (open == std::wstring_view::npos || text.find(L"%>") == std::wstring_view::npos)
        return std::nullopt;
    std::wstring_view rest = text.substr(open + 2);
    const size_t close = rest.find(L"%>");
    // No "%>" after the "<%": the name is empty, and "<%%>" is what gets replaced.
    return std::wstring(close == std::wstring_view::npos ? std::wstring_view() : rest.substr(0, close));
}

namespace {

// `argument(n)` gives the text for the n-th "%s" (from 0).
template <class Argument>
std::wstring FormatWith(std::wstring_view format, Argument argument) {
    std::wstring out;
    out.reserve(format.size() + 32);
    size_t used = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == L'%' && i + 1 < format.size()) {
            const wchar_t next = format[i + 1];
            if (next == L's' || next == L'S') {
                // The argument goes straight to the output and is not scanned, so a "%s" inside it
                // stays as text.
                out.append(argument(used++));
                ++i;
                continue;
            }
            // Both percent signs are used up together, so "%%s" gives "%s" and takes no argument.
            if (next == L'%') {
                out.push_back(L'%');
                ++i;
                continue;
            }
        }
        out.push_back(format[i]);
    }
    return out;
}

}  // namespace

std::wstring FormatText(std::wstring_view format, std::wstring_view argument) {
    return FormatWith(format, [&](size_t) { return argument; });
}

std::wstring FormatText(std::wstring_view format, std::initializer_list<std::wstring_view> arguments) {
    return FormatWith(format, [&](size_t n) {
        return n < arguments.size() ? arguments.begin()[n] : std::wstring_view();
    });
}

// Lets a text such as "<InstallDir>\x" come out with a single backslash when the value is
// "C:\App\". A drive root "C:\" becomes "C:".
std::wstring WithoutTrailingBackslash(std::wstring value) {
    if (!value.empty() && value.back() == L'\\') value.pop_back();
    return value;
}

std::wstring InstallDriveOf(std::wstring_view installDir) {
    if (installDir.empty()) return L"C:";
    const size_t slash = installDir.find(L'\\');
    return slash == std::wstring_view::npos ? std::wstring() : std::wstring(installDir.substr(0, slash));
}

// For a path that ends in a backslash, "C:\App\", this gives "C:\App" and LastComponentOf gives an
// empty text.
std::wstring ParentFolderOf(std::wstring_view path) {
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(0, slash));
}

std::wstring LastComponentOf(std::wstring_view path) {
    const size_t slash = path.rfind(L'\\');
    return std::wstring(slash == std::wstring_view::npos ? path : path.substr(slash + 1));
}

std::wstring ExpandVariableText(std::wstring_view text, const VariableValues& values, size_t limit) {
    if (text.empty()) return {};
    FoldedText folded{std::wstring(text)};
    bool stopped = false;
    // Every step goes through here; after a refused replacement nothing more is replaced.
    auto replace = [&](std::wstring_view upperName, std::wstring_view value) {
        if (stopped || folded.ReplaceAll(upperName, value, limit)) return;
        stopped = true;
        values.ExpansionStopped(text, folded.Text().size());
    };

    for (const std::wstring& entry : values.UserVariables()) {
        if (stopped) break;
        // The first "?" divides the entry, so "Dir?a?b" has the value "a?b". An entry without one
        // is a name with an empty value, which removes the name from the text.
        const size_t mark = entry.find(L'?');
        const std::wstring_view name = std::wstring_view(entry).substr(0, mark);
        const std::wstring_view value =
            mark == std::wstring::npos ? std::wstring_view() : std::wstring_view(entry).substr(mark + 1);
        if (name.empty()) continue;
        const std::wstring upperName = UpperCase(name);
        if (folded.Contains(upperName)) replace(upperName, value);
    }

    // Every built-in name begins with "<": one search spares the 65 for most texts.
    if (!stopped && folded.Contains(L"<")) {
        const auto& names = UpperBuiltInNames();
        // The row order shows in the result: an "<AppName>" (row 27) inside the value of
        // "<InstallDir>" (row 9) is still expanded, while an "<InstallDir>" inside the value of
        // "<AppName>" stays.
        for (size_t i = 0; i < names.size() && !stopped; ++i) {
            if (!folded.Contains(names[i])) continue;
            if (auto value = values.BuiltIn(i)) replace(names[i], WithoutTrailingBackslash(std::move(*value)));
        }
    }
    if (stopped) return folded.Take();

    // In "<%A%> <%B%> <%a%>" the name is "A": the first and last references are replaced, and
    // "<%B%>" stays, as only one name is looked up.
    if (auto name = EnvironmentReferenceName(folded.Text())) {
        const std::wstring reference = L"<%" + *name + L"%>";
        replace(UpperCase(reference), values.Environment(*name));
    }

    if (!stopped && folded.Contains(L"<EXITCODE>")) replace(L"<EXITCODE>", values.ExitCode());
    // Coming last, this also turns a "<#>" inside the values inserted above into a line break.
    replace(L"<#>", L"\r\n");
    return folded.Take();
}

}  // namespace qz
