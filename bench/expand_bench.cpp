// Cost of ExpandVariables per call for a 1 KiB text without variables and for one with ten
// built-in names, next to a plain version that upper-cases the whole text again for every name.
// Prints the figures; fails on nothing.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "run/RunState.h"
#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"
#include "core/variables/VariableText.h"
#include "config/Variables.h"
#include "run/WizardFields.h"
#include "tests/fixtures/StandInFields.h"

namespace {

using namespace qz;

// The same steps with the whole text upper-cased again for every name it looks for.
std::wstring ReuppercasingExpand(std::wstring text) {
    // User variables go first, since their values may hold built-in names that the next loop then
    // resolves: "<DataDir>" becomes "<AppData>\Bench", and after that "<AppData>" is replaced.
    for (const std::wstring& entry : Run().UserVariables) {
        // An entry is "name?value", split at the first '?', so the value may hold more of them.
        // Without a '?' the name is the whole entry, and npos + 1 wraps to 0, so the text is
        // replaced by itself.
        const std::wstring name = entry.substr(0, entry.find(L'?'));
        if (UpperCase(text).find(UpperCase(name)) != std::wstring::npos)
            text = ReplaceNoCase(text, name, entry.substr(entry.find(L'?') + 1));
    }
    for (auto name : kBuiltInVariables) {
        // Only a name that occurs is resolved, so an absent one costs the search but no lookup.
        if (UpperCase(text).find(UpperCase(name)) == std::wstring::npos) continue;
        // A name without a value stays in the text as it is.
        if (auto value = ResolveBuiltInVariable(name)) text = ReplaceNoCase(text, name, *value);
    }
    if (UpperCase(text).find(L"<EXITCODE>") != std::wstring::npos)
        text = ReplaceNoCase(text, L"<ExitCode>", Run().LastExitCode);
    // Last, so that a "<#>" brought in by a value becomes a line break too.
    return ReplaceNoCase(text, L"<#>", L"\r\n");
}

// 1024 characters of ordinary words, with `names` spread over the first part.
std::wstring Kilobyte(const std::vector<std::wstring>& names) {
    const std::wstring filler = L"Setup copies the files of the product into the folder you choose (100% safe). ";
    std::wstring text;
    // Sixty characters of filler before each name: the ten names of wmain, 106 characters
    // together, end at 706, so the cut to 1024 below takes off filler only.
    for (const auto& name : names) text += filler.substr(0, 60) + name;
    while (text.size() < 1024) text += filler;
    text.resize(1024);
    return text;
}

double Seconds(const LARGE_INTEGER& a, const LARGE_INTEGER& b) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(frequency.QuadPart);
}

template <class F>
double MicrosecondsPerCall(F expand, const std::wstring& text, int calls) {
    // The sizes are summed and tested after the timing, so that the optimizer cannot drop calls
    // whose results nobody reads.
    size_t sink = 0;
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    for (int i = 0; i < calls; ++i) sink += expand(text).size();
    QueryPerformanceCounter(&end);
    if (sink == 0) std::printf("(empty results)\n");
    return Seconds(start, end) * 1e6 / calls;
}

}  // namespace

int wmain() {
    RunState& run = Run();
    // Static, because the run state keeps a plain pointer to it, which must stay valid beyond this
    // function's frame.
    static testing_support::StandInFields fields;
    fields.installDir = L"C:\\Program Files\\Bench App";
    fields.programGroup = L"Bench App";
    fields.userName = L"Ann";
    fields.userCompany = L"Co";
    run.Fields = &fields;
    run.Languages = {L"English"};
    run.LanguageIndex = 0;
    run.SetupConfig = IniDocument::Parse(L"[Setup]\nAppName=Bench App\nAppVersion=1.0\n");
    // Neither name occurs in the measured texts: the user variables add the cost of searching, not
    // of replacing.
    run.UserVariables = {L"<UserNameVar>?Ann", L"<DataDir>?<AppData>\\Bench"};
    run.ExePath = L"C:\\setup.exe";

    const std::vector<std::wstring> ten = {L"<ProgramFiles>", L"<WindowsDir>", L"<AppData>", L"<Desktop>",
                                           L"<InstallDir>",   L"<AppName>",    L"<Date>",    L"<TempDir>",
                                           L"<CommonAppData>", L"<SystemDir>"};
    const std::wstring plain = Kilobyte({});
    const std::wstring named = Kilobyte(ten);
    const int calls = 1000;

    auto expand = [](const std::wstring& t) { return ExpandVariables(t); };
    auto reuppercase = [](const std::wstring& t) { return ReuppercasingExpand(t); };
    // The times compare only if both versions give the same text, so a difference ends the run
    // before anything is measured.
    if (expand(named) != reuppercase(named)) {
        std::printf("the two expansions differ\n");
        return 1;
    }
    MicrosecondsPerCall(expand, named, 20);  // warm up: shell32 loaded, caches filled

    // Interleaved rounds, so that drift of the machine's speed hits both alike.
    const int rounds = 5;
    // By index: 0 and 1 are the text without names, 2 and 3 the one with ten; the even ones are
    // ExpandVariables, the odd ones the plain version.
    double sums[4] = {};
    uint64_t plainLookups = 0, namedLookups = 0;
    for (int round = 0; round < rounds; ++round) {
        // The counter is a running total, so its growth is taken closely around the
        // ExpandVariables run; lookups made by the plain version stay out of the figure.
        uint64_t before = BuiltInSystemLookups();
        sums[0] += MicrosecondsPerCall(expand, plain, calls);
        plainLookups += BuiltInSystemLookups() - before;
        sums[1] += MicrosecondsPerCall(reuppercase, plain, calls);
        before = BuiltInSystemLookups();
        sums[2] += MicrosecondsPerCall(expand, named, calls);
        namedLookups += BuiltInSystemLookups() - before;
        sums[3] += MicrosecondsPerCall(reuppercase, named, calls);
    }

    std::printf("ExpandVariables, %d calls x %d interleaved rounds, microseconds per call:\n", calls, rounds);
    std::printf("  %-44s %9.2f\n", "1 KiB without variables", sums[0] / rounds);
    std::printf("  %-44s %9.2f\n", "  the same, upper-casing per name", sums[1] / rounds);
    std::printf("  %-44s %9.2f\n", "1 KiB with ten built-in names", sums[2] / rounds);
    std::printf("  %-44s %9.2f\n", "  the same, upper-casing per name", sums[3] / rounds);
    // The sums above are already per call and need only the division by the rounds; these counts
    // are totals over 5 x 1000 calls and are divided by 5000.
    std::printf("registry, shell and system-folder lookups per call: %.1f without variables, %.1f with ten names\n",
                static_cast<double>(plainLookups) / (rounds * calls),
                static_cast<double>(namedLookups) / (rounds * calls));
    return 0;
}
