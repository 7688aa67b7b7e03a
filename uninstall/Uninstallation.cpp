#include "uninstall/Uninstallation.h"

#include <string>
#include <vector>

#include "run/RunState.h"
#include "uninstall/RemoveFiles.h"
#include "uninstall/RemoveRegistrations.h"
#include "uninstall/RemoveRegistryEntries.h"
#include "uninstall/RestoreEnvironment.h"
#include "uninstall/UninstallCommands.h"

namespace qz {

void TakeRecordGeneral(const IniDocument& record) {
    Run().Setup64Bit = record.ReadBool(L"General", L"x64", false);
}

UninstallOutcome RunUninstallation(const IniDocument& record) {
    RunState& run = Run();
    run.ErrorsOccurred = false;
    UninstallOutcome outcome;
    RunUninstallCommands(record, L"ExecBeforeUninstall");
    RemoveRegistrations(record);
    RestoreEnvironment(record);
    RemoveIniValues(record);
    RemoveRegistryValues(record);
    RemoveRegistryKeys(record);
    outcome.filesInUse = RemoveFiles(record);
    RemoveFolders(record);
    RemoveAddRemoveEntry(record);
    RunUninstallCommands(record, L"ExecAfterUninstall");
    outcome.failed = run.ErrorsOccurred;
    return outcome;
}

}  // namespace qz
