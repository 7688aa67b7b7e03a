/*
 * Reads the INI text once in the constructor, keeping the line of the first section and key of
 * each name and listing later repeats as shadowed, so that the lookups only query two maps whose
 * names were upper-cased the same way.
 */
#include "builder/ConfigLineIndex.h"

#include "core/ini/IniLines.h"
#include "core/text/TextRules.h"

namespace qz::build {
namespace {

// The newline keeps the two names apart: without it, section AB with key C and section A with key
// BC would share one entry.
std::wstring KeyId(std::wstring_view section, std::wstring_view key) {
    return UpperCase(section) + L'\n' + UpperCase(key);
}

}  // namespace

ConfigLineIndex::ConfigLineIndex(std::wstring_view text) {
    std::wstring section;
    bool sectionRead = false;  // false before the first section and inside a repeated one
    ForEachIniLine(text, [&](const IniLine& line) {
        if (line.kind == IniLine::Kind::Section) {
            section = line.name;
            auto [it, added] = sections_.emplace(UpperCase(section), line.number);
            sectionRead = added;
            if (!added) shadowed_.push_back({section, {}, line.number, it->second});
            return;
        }
        // Keys inside a repeated section are not listed one by one, because the section itself is
        // already in shadowed_.
        if (!sectionRead) return;
        const std::wstring key(line.name);
        auto [it, added] = keys_.emplace(KeyId(section, key), line.number);
        if (!added) shadowed_.push_back({section, key, line.number, it->second});
    });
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
