// How an INI text is cut into lines and what each line is. The engine's document and the
// builder's line numbers read a text by these same rules, so that they always agree.
#pragma once
#include <functional>
#include <string_view>

namespace qz {

struct IniLine {
    enum class Kind { Section, Key };
    Kind kind;
    int number;              // 1-based; CR LF, LF and CR each end a line
    std::wstring_view name;  // the section's or key's name, trimmed
    std::wstring_view value; // a key's value, trimmed
};

// Calls `visit` for every section line ("[name]") and every "name=value" line, in order. Lines
// are trimmed of blanks and control characters; empty lines, ";" comments and other lines are
// passed over. Key lines before the first section are passed on too: the reader decides.
void ForEachIniLine(std::wstring_view text, const std::function<void(const IniLine&)>& visit);

}  // namespace qz
