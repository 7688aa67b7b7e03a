/*
 * Works out the proposed installation folder and the Start menu groups from the command line and
 * SetupConfig, without changing the run state.
 */
#include "config/InstallFolder.h"

#include "config/Variables.h"
#include "core/text/CommandLine.h"
#include "platform/FileIO.h"
#include "run/RunState.h"

namespace qz {

std::wstring DefaultInstallDir(const RunState& run) {
    // The result of FindSwitch doubles as the condition, so 0 means that the switch is absent.
    // With "/P" the configured path is not read at all.
    if (const size_t p = FindSwitch(run.Args, L"/P")) return ExpandVariables(SwitchValue(run.Args, p));
    return ExpandVariables(run.SetupConfig.ReadString(L"Setup", L"InstallationPath"));
}

std::optional<std::wstring> LiteralInstallDir(const RunState& run) {
    if (const size_t d = FindSwitch(run.Args, L"/D")) return SwitchValue(run.Args, d);
    return std::nullopt;
}

std::vector<std::wstring> ProgramGroupChoices(const RunState& run) {
    const std::wstring group = ExpandVariables(run.SetupConfig.ReadString(L"Setup", L"ProgramGroup"));
    std::vector<std::wstring> choices{group};
    const std::wstring menu = ExpandVariables(run.PerUserInstall ? L"<ProgramsMenu>" : L"<CommonProgramsMenu>");
    // With the group "Tools" and one menu folder "Games" the choices are "Tools" and
    // "Games\Tools".
    for (const DirEntry& entry : ListDirectory(menu))
        if (entry.isDirectory) choices.push_back(entry.name + L"\\" + group);
    return choices;
}

}  // namespace qz
