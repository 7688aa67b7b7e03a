#include "uninstall/Uninstallation.h"

#include <string>
#include <vector>

#include "core/record/RecordSections.h"
#include "core/text/TextRules.h"
#include "run/RunState.h"
#include "undo/RemoveFiles.h"
#include "uninstall/SettingFiles.h"
#include "undo/RemoveRegistryEntries.h"
#include "undo/ReverseRecord.h"
#include "uninstall/UninstallCommands.h"
#include "uninstall/UninstallPrompts.h"

namespace qz {

void TakeRecordGeneral(const IniDocument& record) {
    Run().Setup64Bit = record.ReadBool(kRecordGeneral, kGeneralX64, false);
}

UninstallOutcome RunUninstallation(const IniDocument& record, const std::wstring& starterFile) {
    RunState& run = Run();
    run.ErrorsOccurred = false;
    UninstallOutcome outcome;
    RunUninstallCommands(record, kRecordExecBefore);
    std::vector<std::wstring> inUse = ReverseRecordEntries(record);
    if (const std::vector<std::wstring> holding = FoldersWithOtherFiles(record, inUse); !holding.empty()) {
        if (AskRemoveSettingFiles(record)) {
            RemoveFolderContents(holding, inUse);
            RemoveFolders(record);
        } else {
            for (const std::wstring& folder : holding)
                run.Log.AddLogLine(L"Folder kept, it holds files the installation did not put there: " + folder);
        }
    }
    for (std::wstring& file : inUse)
        (!starterFile.empty() && SameText(file, starterFile) ? outcome.waiting : outcome.marked).push_back(std::move(file));
    outcome.marked = RemoveFilesInUse(outcome.marked);
    RemoveAddRemoveEntry(record);
    RunUninstallCommands(record, kRecordExecAfter);
    outcome.failed = run.ErrorsOccurred;
    return outcome;
}

void RemoveLeftovers(const IniDocument& record, UninstallOutcome& outcome) {
    const std::vector<std::wstring> marked = RemoveFilesInUse(outcome.waiting);
    outcome.marked.insert(outcome.marked.end(), marked.begin(), marked.end());
    outcome.waiting.clear();
    RemoveLeftoverFolders(record, outcome.marked);
}

}  // namespace qz
