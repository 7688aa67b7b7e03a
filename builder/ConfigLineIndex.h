// Where the sections and keys of an INI text stand, found by the reading rules of the
// engine's INI document (trimmed lines, ";" comments, first occurrence wins), so that the
// builder's messages can name a line.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qz::build {

class ConfigLineIndex {
public:
    explicit ConfigLineIndex(std::wstring_view text);

    // 1-based line of the key as the engine finds it, or 0 when it finds none.
    int KeyLine(std::wstring_view section, std::wstring_view key) const;
    int SectionLine(std::wstring_view section) const;

    // A section or key that the engine never reads because an earlier one has the same name.
    struct Shadowed {
        std::wstring section;
        std::wstring key;  // empty for a repeated section
        int line;
        int firstLine;
    };
    const std::vector<Shadowed>& ShadowedLines() const { return shadowed_; }

private:
    std::unordered_map<std::wstring, int> sections_;
    std::unordered_map<std::wstring, int> keys_;
    std::vector<Shadowed> shadowed_;
};

}  // namespace qz::build
