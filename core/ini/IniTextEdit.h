// Setting one value in an INI text while keeping everything else: comments, blank lines, lines
// before the first section, and the spelling and order of every other line. Sections and keys
// are found as the engine's INI document finds them (IniLines, names without regard to case),
// and named as it reads them: without blanks around them.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace qz {

// `text` with `key` of `section` set to `value` (without blanks around it, which no reader
// sees), in the section's first occurrence (the one the document reads): the key's line
// replaced in place (its name as written, its indentation and what trails it kept), else a new
// line after the section's last key, else the section added at the end. New lines end as the
// text's lines do (CR LF when it has none).
// Nullopt when the section, key or value would not stay in their lines (FitsIniLines): a line
// break in them would add lines and sections to the user's file that no uninstaller takes back.
[[nodiscard]] std::optional<std::wstring> SetIniValueInText(std::wstring_view text, std::wstring_view section,
                                                            std::wstring_view key, std::wstring_view value);

// `text` without the line of `key` in the first occurrence of `section`; every other line as it
// was, but that a last line without its line end takes the line end before it along (so that a
// key SetIniValueInText added goes without a trace). The text unchanged when the key is not there.
[[nodiscard]] std::wstring RemoveIniValueInText(std::wstring_view text, std::wstring_view section,
                                               std::wstring_view key);

// The line of `key` in the first occurrence of `section`, as written (trimmed); nullopt when the
// key is not there.
[[nodiscard]] std::optional<std::wstring> IniKeyLineInText(std::wstring_view text, std::wstring_view section,
                                                          std::wstring_view key);

// `text` with the line of `key` put back as `line` (one that IniKeyLineInText gave): in place of
// the key's line, else where SetIniValueInText would add it. Nullopt when `line` is no line of
// `key`, so that a damaged record cannot add sections or other keys.
[[nodiscard]] std::optional<std::wstring> RestoreIniKeyLineInText(std::wstring_view text,
                                                                  std::wstring_view section,
                                                                  std::wstring_view key,
                                                                  std::wstring_view line);

// True when `text` holds no line but blank lines and section lines: no key, no comment, nothing
// else of anyone's (an INI file that the uninstaller created and emptied of its own values).
bool HoldsOnlySections(std::wstring_view text);

}  // namespace qz
