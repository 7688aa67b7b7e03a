// The setup's command-line switches.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qz {

// 1-based position of the first argument equal to `name` without regard to case; 0 if absent.
size_t FindSwitch(const std::vector<std::wstring>& args, std::wstring_view name);
// The argument after the switch at `position`; empty when the switch stands last or is absent.
std::wstring SwitchValue(const std::vector<std::wstring>& args, size_t position);

// Splits a command line by the usual Windows rules (double quotes group an argument with blanks
// and are removed; backslashes escape quotes only before a quote).
std::vector<std::wstring> SplitCommandLine(std::wstring_view commandLine);

}  // namespace qz
