#include "core/ini/IniTextEdit.h"

#include <functional>
#include <optional>
#include <vector>

#include "core/ini/IniLines.h"
#include "core/text/TextRules.h"

namespace qz {
namespace {

// A line's text and its end ("\r\n", "\n", "\r" or none), cut by the rule IniLines numbers by.
struct Line {
    std::wstring_view text, end;
};

std::vector<Line> CutLines(std::wstring_view text) {
    std::vector<Line> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t stop = text.find_first_of(L"\r\n", start);
        if (stop == std::wstring_view::npos) {
            lines.push_back({text.substr(start), {}});
            break;
        }
        const size_t endLength = text[stop] == L'\r' && stop + 1 < text.size() && text[stop + 1] == L'\n' ? 2 : 1;
        lines.push_back({text.substr(start, stop - start), text.substr(stop, endLength)});
        start = stop + endLength;
    }
    return lines;
}

// The number of the line of `key` in the first occurrence of `section`.
std::optional<int> FirstKeyLine(std::wstring_view text, std::wstring_view section, std::wstring_view key) {
    section = Trim(section), key = Trim(key);
    std::optional<int> keyLine;
    bool inSection = false, sectionSeen = false;
    ForEachIniLine(text, [&](const IniLine& line) {
        if (line.kind == IniLine::Kind::Section) {
            inSection = !sectionSeen && SameText(line.name, section);
            sectionSeen = sectionSeen || inSection;
            return;
        }
        if (inSection && !keyLine && SameText(line.name, key)) keyLine = line.number;
    });
    return keyLine;
}

// `text` with the key's line made by `lineOf` from the key's name as written (or as asked for a
// new line), placed as SetIniValueInText describes.
std::wstring SetKeyLine(std::wstring_view text, std::wstring_view section, std::wstring_view key,
                        const std::function<std::wstring(std::wstring_view)>& lineOf) {
    section = Trim(section), key = Trim(key);
    // Where the section starts, its last key and the key itself, by line number (1-based).
    std::optional<int> sectionLine, lastKeyLine, keyLine;
    std::wstring keyName;
    bool inSection = false, firstOccurrence = false;
    ForEachIniLine(text, [&](const IniLine& line) {
        if (line.kind == IniLine::Kind::Section) {
            inSection = SameText(line.name, section);
            firstOccurrence = inSection && !sectionLine;
            if (firstOccurrence) sectionLine = line.number;
            return;
        }
        // The engine's document reads a repeated section's first occurrence only.
        if (!inSection || !firstOccurrence) return;
        lastKeyLine = line.number;
        if (!keyLine && SameText(line.name, key)) {
            keyLine = line.number;
            keyName = std::wstring(line.name);
        }
    });

    std::vector<Line> lines = CutLines(text);
    std::wstring_view newline = L"\r\n";
    for (const Line& line : lines)
        if (!line.end.empty()) {
            newline = line.end;
            break;
        }
    std::wstring out;
    out.reserve(text.size() + section.size() + key.size() + 8);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        if (keyLine && number == *keyLine) {
            // The line keeps its indentation and what trails it, so that putting the earlier
            // line back gives the file back as it was.
            const std::wstring_view raw = lines[i].text, name = Trim(raw);
            const size_t indent = static_cast<size_t>(name.data() - raw.data());
            out += raw.substr(0, indent);
            out += lineOf(keyName);
            out += raw.substr(indent + name.size());
        } else {
            out += lines[i].text;
        }
        std::wstring_view end = lines[i].end;
        if (!keyLine && sectionLine && number == lastKeyLine.value_or(*sectionLine)) {
            out += end.empty() ? newline : end;
            out += lineOf(key);
        }
        out += end;
    }
    if (!sectionLine) {
        if (!lines.empty() && !lines.back().end.empty() && !Trim(lines.back().text).empty()) out += newline;
        if (!lines.empty() && lines.back().end.empty()) out += newline, out += newline;
        out += L"[" + std::wstring(section) + L"]";
        out += newline;
        out += lineOf(key);
        out += newline;
    }
    return out;
}

}  // namespace

std::optional<std::wstring> SetIniValueInText(std::wstring_view text, std::wstring_view section, std::wstring_view key,
                                              std::wstring_view value) {
    if (!FitsIniLines(section, key, value)) return std::nullopt;
    // Blanks around the value are no part of it to any reader: left out, so that they cannot pile
    // up with those the line keeps after it.
    return SetKeyLine(text, section, key,
                      [&](std::wstring_view name) { return std::wstring(name) + L"=" + std::wstring(Trim(value)); });
}

std::optional<std::wstring> IniKeyLineInText(std::wstring_view text, std::wstring_view section, std::wstring_view key) {
    const std::optional<int> keyLine = FirstKeyLine(text, section, key);
    if (!keyLine) return std::nullopt;
    return std::wstring(Trim(CutLines(text)[static_cast<size_t>(*keyLine) - 1].text));
}

std::optional<std::wstring> RestoreIniKeyLineInText(std::wstring_view text, std::wstring_view section,
                                                    std::wstring_view key, std::wstring_view line) {
    if (!FitsOnOneLine(section) || !FitsOnOneLine(line)) return std::nullopt;
    int keys = 0;
    bool sameKey = false;
    ForEachIniLine(line, [&](const IniLine& parsed) {
        ++keys;
        sameKey = parsed.kind == IniLine::Kind::Key && SameText(parsed.name, Trim(key));
    });
    if (keys != 1 || !sameKey) return std::nullopt;
    return SetKeyLine(text, section, key, [&](std::wstring_view) { return std::wstring(line); });
}

std::wstring RemoveIniValueInText(std::wstring_view text, std::wstring_view section, std::wstring_view key) {
    const std::optional<int> keyLine = FirstKeyLine(text, section, key);
    if (!keyLine) return std::wstring(text);
    std::wstring out;
    out.reserve(text.size());
    const std::vector<Line> lines = CutLines(text);
    const auto removed = static_cast<size_t>(*keyLine) - 1;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i == removed) continue;
        out += lines[i].text;
        out += lines[i].end;
    }
    // A last line without its line end takes the one before it along: the line end that
    // SetIniValueInText added with it.
    if (removed + 1 == lines.size() && lines[removed].end.empty() && removed > 0)
        out.resize(out.size() - lines[removed - 1].end.size());
    return out;
}

bool HoldsOnlySections(std::wstring_view text) {
    for (const Line& line : CutLines(text)) {
        const std::wstring_view trimmed = Trim(line.text);
        if (!trimmed.empty() && !(trimmed.size() >= 2 && trimmed.front() == L'[' && trimmed.back() == L']')) return false;
    }
    return true;
}

}  // namespace qz
