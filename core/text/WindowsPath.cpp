/*
 * Examines a destination path by its text alone. The path is first cut into segments, where
 * separators inside "<...>" do not count, and each segment keeps apart the characters that stand
 * outside variables. One pass over the segments then tests the names and follows how many folders
 * deep the path stands, gathering the findings in path order.
 */
#include "core/text/WindowsPath.h"

#include "core/text/TextRules.h"

namespace qz {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The end of the variable that starts at `pos` ("<" ... ">"), or npos when none closes there.
size_t VariableEnd(std::wstring_view path, size_t pos) {
    // `pos` must lie inside the path, as the character there is read unchecked.
    if (path[pos] != L'<') return std::wstring_view::npos;
    const size_t close = path.find(L'>', pos + 1);
    return close == std::wstring_view::npos ? close : close + 1;
}

struct Segment {
    std::wstring_view text;
    std::wstring literal;  // the text without its variables
    bool onlyVariable = false;
};

// Cut at the separators that stand outside variables.
std::vector<Segment> Segments(std::wstring_view path) {
    std::vector<Segment> segments;
    size_t start = 0;
    Segment current;
    for (size_t pos = 0;;) {
        // The end of the path closes a segment like a separator does, so the result is never
        // empty: an empty path gives one empty segment. CheckDestinationPath relies on this when
        // it takes front().
        if (pos == path.size() || IsSeparator(path[pos])) {
            current.text = path.substr(start, pos - start);
            // An empty literal is not enough: "<A><B>" has one too, but its first variable ends at
            // 3 of 6 characters, so it does not count as a single variable.
            current.onlyVariable = !current.text.empty() && current.literal.empty() &&
                                   VariableEnd(current.text, 0) == current.text.size();
            segments.push_back(std::move(current));
            current = {};
            if (pos == path.size()) return segments;
            start = ++pos;
            continue;
        }
        if (const size_t end = VariableEnd(path, pos); end != std::wstring_view::npos) {
            pos = end;
            continue;
        }
        // A "<" that nothing closes lands here and counts as an ordinary character.
        current.literal.push_back(path[pos++]);
    }
}

// "C:" at the start of a path, also before a name ("c:a.txt", relative to that drive).
bool StartsWithDrive(std::wstring_view segment) {
    return segment.size() >= 2 && segment[1] == L':' &&
           ((segment[0] >= L'A' && segment[0] <= L'Z') || (segment[0] >= L'a' && segment[0] <= L'z'));
}

}  // namespace

bool IsReservedDeviceName(std::wstring_view segment) {
    // "NUL", "nul.txt" and "COM1.log" all name devices on Windows.
    std::wstring base = UpperCase(segment.substr(0, segment.find(L'.')));
    while (!base.empty() && base.back() == L' ') base.pop_back();
    static constexpr std::wstring_view kNames[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$",
                                                   L"CONOUT$", L"CLOCK$"};
    for (auto n : kNames)
        if (base == n) return true;
    // The length of exactly four keeps out "COM" and "COM10", which are ordinary names.
    return base.size() == 4 && (base.starts_with(L"COM") || base.starts_with(L"LPT")) &&
           ((base[3] >= L'1' && base[3] <= L'9') || base[3] == 0xB9 || base[3] == 0xB2 || base[3] == 0xB3);
}

std::vector<PathFinding> CheckDestinationPath(std::wstring_view path) {
    std::vector<PathFinding> findings;
    const std::vector<Segment> segments = Segments(path);
    const bool fromVariable = segments.front().onlyVariable;
    // Folders below the starting variable. In "<InstallDir>\a\..\..\x" the "a" makes it 1, the
    // first ".." 0 and the second -1, which is the finding.
    int depth = 0;
    bool climbed = false;
    for (size_t i = 0; i < segments.size(); ++i) {
        const Segment& s = segments[i];
        const std::wstring text(s.text);
        if (s.text.empty() || s.text == L".") continue;
        if (s.text == L"..") {
            if (fromVariable && i > 0 && --depth < 0 && !climbed) {
                climbed = true;
                findings.push_back({PathFinding::ClimbsOut, std::wstring(segments.front().text)});
            }
            continue;
        }
        // The first segment is the base that the depth is measured from, so it does not count
        // itself.
        if (i > 0) ++depth;
        if (IsReservedDeviceName(s.text)) findings.push_back({PathFinding::DeviceName, text});
        // The drive's own colon is skipped, so "c:a" passes while "c:a:b" is still found by its
        // second colon.
        const size_t afterDrive = i == 0 && StartsWithDrive(s.text) ? 2 : 0;
        if (s.literal.find(L':', afterDrive) != std::wstring::npos) findings.push_back({PathFinding::Stream, text});
        // back() needs a segment that is not empty, which the test at the top of the loop ensures.
        // A segment that ends in a variable ends in ">" and so is not reported.
        if (s.text.back() == L'.' || s.text.back() == L' ') findings.push_back({PathFinding::TrailingDot, text});
    }
    return findings;
}

}  // namespace qz
