// The user variables of the [Variables] section: each entry reads a registry value, or takes its
// default, and appends "name?value" to Run().UserVariables.
#pragma once
#include <string_view>

namespace qz {

// Evaluates one entry. Pass 1 is silent; pass 2 also acts on the defaults "MSG(" (a note, then
// the variable) and "HALT(" (a warning, then the run ends with exit code 0) when no registry
// value was read. An entry without exactly six fields defines nothing.
void EvaluateVariableEntry(std::wstring_view entry, int pass);

// Every [Variables] entry in the order its key stands in the configuration; pass 2 empties the
// list first, so that it sees what the start-up commands wrote.
void EvaluateUserVariables(int pass);

}  // namespace qz
