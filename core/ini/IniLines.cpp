/*
 * Cuts INI text into section and key lines and decides which texts can be written as such lines.
 * ForEachIniLine holds the reading rules; ReadsBackAsIniLines tests a write by running those same
 * rules over the would-be lines, so a change to the reader changes the test with it. FitsIniLines
 * adds the stricter rule that no part contains a NUL.
 */
#include "core/ini/IniLines.h"

#include "core/text/TextRules.h"

namespace qz {

void ForEachIniLine(std::wstring_view text, const std::function<void(const IniLine&)>& visit) {
    int number = 0;
    size_t pos = 0;
    // The end position itself is allowed, so a text that ends in a line break yields one last
    // empty line; the step past `end` then finishes the loop.
    while (pos <= text.size()) {
        size_t end = text.find_first_of(L"\r\n", pos);
        if (end == std::wstring_view::npos) end = text.size();
        const std::wstring_view line = Trim(text.substr(pos, end - pos));
        // Counted before any line is skipped, so that numbers match the file's own lines.
        ++number;
        pos = end + 1;
        if (end < text.size() && text[end] == L'\r' && pos < text.size() && text[pos] == L'\n') ++pos;

        if (line.empty() || line.front() == L';') continue;
        // Tested before looking for "=": "[a=b]" is a section, while "[a]=1" does not end in a
        // bracket and is a key named "[a]".
        if (line.front() == L'[' && line.back() == L']' && line.size() >= 2) {
            visit({IniLine::Kind::Section, number, Trim(line.substr(1, line.size() - 2)), {}});
            continue;
        }
        // The first "=" divides the line, so "a=b=c" is the key "a" with the value "b=c".
        const size_t eq = line.find(L'=');
        if (eq == std::wstring_view::npos) continue;
        visit({IniLine::Kind::Key, number, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))});
    }
}

bool FitsOnOneLine(std::wstring_view text) {
    // The length is given because the view would otherwise end at the NUL and not search for it.
    constexpr std::wstring_view kLineEnds(L"\r\n\0", 3);
    return text.find_first_of(kLineEnds) == std::wstring_view::npos;
}

std::wstring OnOneLine(std::wstring_view text, std::wstring_view lineBreak) {
    std::wstring line;
    line.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r' || text[i] == L'\n') {
            line += lineBreak;
            // Takes CR LF as one break: with "%n", "a\r\nb" becomes "a%nb".
            if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        } else if (text[i] != L'\0') {
            line += text[i];
        }
    }
    return line;
}

bool ReadsBackAsIniLines(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
    constexpr std::wstring_view kLineEnds = L"\r\n";
    for (const std::wstring_view text : {section, key, value})
        if (text.find_first_of(kLineEnds) != std::wstring_view::npos) return false;
    // Read back by the reader's own rules, so that writer and reader can never disagree.
    const std::wstring lines = L"[" + std::wstring(section) + L"]\n" + std::wstring(key) + L"=" + std::wstring(value);
    int read = 0;
    bool same = true;
    ForEachIniLine(lines, [&](const IniLine& line) {
        const bool isSection = read++ == 0;
        same = same && line.kind == (isSection ? IniLine::Kind::Section : IniLine::Kind::Key) &&
               line.name == Trim(isSection ? section : key) && (isSection || line.value == Trim(value));
    });
    // The count catches lines that vanish: a key ";k" is read as a comment, leaving only the
    // section.
    return read == 2 && same;
}

bool FitsIniLines(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
    return FitsOnOneLine(section) && FitsOnOneLine(key) && FitsOnOneLine(value) &&
           ReadsBackAsIniLines(section, key, value);
}

}  // namespace qz
