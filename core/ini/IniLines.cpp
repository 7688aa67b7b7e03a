#include "core/ini/IniLines.h"

#include "core/text/TextRules.h"

namespace qz {

void ForEachIniLine(std::wstring_view text, const std::function<void(const IniLine&)>& visit) {
    int number = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find_first_of(L"\r\n", pos);
        if (end == std::wstring_view::npos) end = text.size();
        const std::wstring_view line = Trim(text.substr(pos, end - pos));
        ++number;
        pos = end + 1;
        if (end < text.size() && text[end] == L'\r' && pos < text.size() && text[pos] == L'\n') ++pos;

        if (line.empty() || line.front() == L';') continue;
        if (line.front() == L'[' && line.back() == L']' && line.size() >= 2) {
            visit({IniLine::Kind::Section, number, Trim(line.substr(1, line.size() - 2)), {}});
            continue;
        }
        const size_t eq = line.find(L'=');
        if (eq == std::wstring_view::npos) continue;
        visit({IniLine::Kind::Key, number, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))});
    }
}

}  // namespace qz
