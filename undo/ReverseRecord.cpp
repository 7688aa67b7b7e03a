#include "undo/ReverseRecord.h"

#include "undo/RemoveFiles.h"
#include "undo/RemoveRegistrations.h"
#include "undo/RemoveRegistryEntries.h"
#include "undo/RestoreEnvironment.h"
#include "undo/RestoreReplacedFiles.h"

namespace qz {

std::vector<std::wstring> ReverseRecordEntries(const IniDocument& record, const std::vector<std::wstring>& kept) {
    RemoveRegistrations(record);
    RestoreEnvironment(record);
    RemoveIniValues(record);
    RemoveRegistryValues(record);
    RemoveRegistryKeys(record);
    std::vector<std::wstring> inUse = RemoveFiles(record, kept);
    RestoreReplacedFiles(record);
    RemoveFolders(record);
    return inUse;
}

}  // namespace qz
