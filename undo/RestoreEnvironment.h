// Undoing the installation's environment changes: "D" + name deletes a variable it created,
// "U" + name + "*?" + text takes out the text it appended or prepended, "W" + name + "*?" + value
// puts back the value it overwrote, "A" + name + "*?" + text takes out the text of a variable it
// created by appending or prepending, and deletes the variable when nothing else is left.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/ini/IniDocument.h"

namespace qz {

struct RunState;

// `value` without `added` and the ";" that joined it, `added` found as a whole element: the
// whole value (empty then), else at the end, else at the start, else inside. Nullopt when it is
// not there (the user changed it since).
std::optional<std::wstring> WithoutAddedText(std::wstring_view value, std::wstring_view added);

// Undoes the "Environment" entries, last recorded first, in the machine's variables for an
// administrator, else the user's, as they were changed; then tells the running programs once.
void RestoreEnvironment(RunState& run, const IniDocument& record);

}  // namespace qz
