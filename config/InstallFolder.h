// The installation folder that the configuration and the command line propose, and the
// program groups offered for the Start menu.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace qz {

struct RunState;

// [Setup] InstallationPath expanded, or the expanded argument of "/P" when it is given. The
// variables in it may name the user information, so it is derived again when that changes.
std::wstring DefaultInstallDir(const RunState& run);
// The argument of "/D", taken literally; nullopt without the switch.
std::optional<std::wstring> LiteralInstallDir(const RunState& run);

// The program groups to offer: [Setup] ProgramGroup expanded (G) first, then for every folder of
// the Programs menu (the user's for a per-user installation, else the common one), in listing
// order, its name + "\" + G.
std::vector<std::wstring> ProgramGroupChoices(const RunState& run);

}  // namespace qz
