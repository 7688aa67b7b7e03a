#include "builder/ConfigLineIndex.h"

#include "config/TextCodec.h"

namespace qz::build {
namespace {

std::wstring_view Trim(std::wstring_view s) {
    size_t b = 0, e = s.size();
    while (b < e && s[b] <= L' ') ++b;
    while (e > b && s[e - 1] <= L' ') --e;
    return s.substr(b, e - b);
}

std::wstring KeyId(std::wstring_view section, std::wstring_view key) {
    return UpperCase(section) + L'\n' + UpperCase(key);
}

}  // namespace

ConfigLineIndex::ConfigLineIndex(std::wstring_view text) {
    std::wstring section;
    bool sectionRead = false;  // false before the first section and inside a repeated one
    int lineNo = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find_first_of(L"\r\n", pos);
        if (end == std::wstring_view::npos) end = text.size();
        std::wstring_view line = Trim(text.substr(pos, end - pos));
        ++lineNo;
        pos = end + 1;
        if (end < text.size() && text[end] == L'\r' && pos < text.size() && text[pos] == L'\n') ++pos;

        if (line.empty() || line.front() == L';') continue;
        if (line.front() == L'[' && line.back() == L']' && line.size() >= 2) {
            section = Trim(line.substr(1, line.size() - 2));
            auto [it, added] = sections_.emplace(UpperCase(section), lineNo);
            sectionRead = added;
            if (!added) shadowed_.push_back({section, {}, lineNo, it->second});
            continue;
        }
        size_t eq = line.find(L'=');
        if (!sectionRead || eq == std::wstring_view::npos) continue;
        std::wstring key(Trim(line.substr(0, eq)));
        auto [it, added] = keys_.emplace(KeyId(section, key), lineNo);
        if (!added) shadowed_.push_back({section, key, lineNo, it->second});
    }
}

int ConfigLineIndex::KeyLine(std::wstring_view section, std::wstring_view key) const {
    auto it = keys_.find(KeyId(section, key));
    return it == keys_.end() ? 0 : it->second;
}

int ConfigLineIndex::SectionLine(std::wstring_view section) const {
    auto it = sections_.find(UpperCase(section));
    return it == sections_.end() ? 0 : it->second;
}

}  // namespace qz::build
