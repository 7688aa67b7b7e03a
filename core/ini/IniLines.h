// How an INI text is cut into lines and what each line is, and which texts can be written into
// one line. The engine's document and the builder's line numbers read a text by these same
// rules, so that they always agree; every writer of a line-based file keeps to the second.
#pragma once
#include <functional>
#include <string>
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

// A text that can go into one line of a line-based file that other programs read, or that later
// reaches the system: it holds no line break (CR, LF), which would start lines of its own (a
// section that shadows the user's, say), and no NUL, where other readers and every Win32 call
// take the text to end ("C:\\a\\0b" would name "C:\\a").
[[nodiscard]] bool FitsOnOneLine(std::wstring_view text);
// `text` made to fit on one line: each line break (CR LF, CR or LF) written as `lineBreak`, the
// reader's own notation for one ("%n" for the uninstaller's texts), and each NUL left out.
[[nodiscard]] std::wstring OnOneLine(std::wstring_view text, std::wstring_view lineBreak);

// Whether "[section]" and "key=value" are written as exactly one section line and one key line
// that ForEachIniLine reads back as that section, key and value, trimmed. Not so for a line break
// in any of them, a key with "=" (the line would name another key), a key that starts with ";"
// (a comment), or a key starting with "[" whose value ends in "]" (a section line).
[[nodiscard]] bool ReadsBackAsIniLines(std::wstring_view section, std::wstring_view key,
                                       std::wstring_view value);
// ReadsBackAsIniLines, and each of the three fits on one line: for the files of other programs.
[[nodiscard]] bool FitsIniLines(std::wstring_view section, std::wstring_view key, std::wstring_view value);

}  // namespace qz
