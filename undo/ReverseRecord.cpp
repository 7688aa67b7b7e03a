/*
 * Calls the undo steps one after another on the same record and hands back the files that
 * RemoveFiles reports as in use.
 */
#include "undo/ReverseRecord.h"

#include "undo/RemoveFiles.h"
#include "undo/RemoveRegistrations.h"
#include "undo/RemoveRegistryEntries.h"
#include "undo/RestoreEnvironment.h"
#include "undo/RestoreReplacedFiles.h"

namespace qz {

std::vector<std::wstring> ReverseRecordEntries(RunState& run, const IniDocument& record,
                                               const std::vector<std::wstring>& kept) {
    RemoveRegistrations(run, record);
    RestoreEnvironment(run, record);
    RemoveIniValues(run, record);
    RemoveRegistryValues(run, record);
    RemoveRegistryKeys(run, record);
    std::vector<std::wstring> inUse = RemoveFiles(record, kept);
    // After RemoveFiles: a destination may be among the recorded files as well, and the other
    // order would delete the file just put back.
    RestoreReplacedFiles(run, record);
    RemoveFolders(record);
    return inUse;
}

}  // namespace qz
