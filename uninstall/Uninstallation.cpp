/*
 * Undoes an installation from its record in two stages, the second for files that must outlast the
 * first. RunUninstallation reverses the entries and sorts what is left into the outcome's lists;
 * RemoveLeftovers takes that same outcome and works the lists off. Both read failures from the
 * run's ErrorsOccurred, which only the first stage clears, so it has to come first.
 */
#include "uninstall/Uninstallation.h"

#include <string>
#include <vector>

#include "core/record/InstallRecordDocument.h"
#include "core/record/RecordHeader.h"
#include "core/record/RecordSections.h"
#include "core/text/TextRules.h"
#include "platform/FileIO.h"
#include "run/RunState.h"
#include "undo/RemoveFiles.h"
#include "uninstall/SettingFiles.h"
#include "undo/RemoveRegistryEntries.h"
#include "undo/ReverseRecord.h"
#include "uninstall/UninstallCommands.h"
#include "uninstall/UninstallPrompts.h"

namespace qz {
namespace {

// The record lists itself among the files it removes.
std::vector<std::wstring> RecordFiles(const IniDocument& record) {
    std::vector<std::wstring> files = RecordEntries(record, kRecordFiles);
    // Compares the file name alone, whatever the folder; the list may end up empty.
    std::erase_if(files, [](const std::wstring& file) { return !SameText(ExtractFileName(file), kRecordName); });
    return files;
}

}  // namespace

void TakeRecordGeneral(RunState& run, const IniDocument& record) {
    run.Setup64Bit = ReadRecordGeneral(record).x64;
}

UninstallOutcome RunUninstallation(RunState& run, const IniDocument& record, const std::wstring& starterFile) {
    run.ErrorsOccurred = false;
    UninstallOutcome outcome;
    RunUninstallCommands(run, record, kRecordExecBefore);
    outcome.record = RecordFiles(record);
    std::vector<std::wstring> inUse = ReverseRecordEntries(run, record, outcome.record);
    // Files in use and the record are still on disk here. Left out of `ours`, they would make
    // their folders look as if they held the user's files.
    std::vector<std::wstring> ours = inUse;
    ours.insert(ours.end(), outcome.record.begin(), outcome.record.end());
    if (const std::vector<std::wstring> holding = FoldersWithOtherFiles(record, ours); !holding.empty()) {
        if (AskRemoveSettingFiles(run, record)) {
            RemoveFolderContents(run, holding, ours);
            // Needed after the contents are gone, since Windows does not delete a folder that
            // still holds something.
            RemoveFolders(record);
        } else {
            for (const std::wstring& folder : holding)
                run.Log.AddLogLine(L"Folder kept, it holds files the installation did not put there: " + folder);
        }
    }
    // With a.dll and un.exe in use and un.exe as `starterFile`, un.exe goes to `waiting` and a.dll
    // to `marked`; without a starter both go to `marked`. The names are moved out, so `inUse` is
    // spent afterwards.
    for (std::wstring& file : inUse)
        (!starterFile.empty() && SameText(file, starterFile) ? outcome.waiting : outcome.marked).push_back(std::move(file));
    outcome.marked = RemoveFilesInUse(run, outcome.marked);
    RunUninstallCommands(run, record, kRecordExecAfter);
    outcome.failed = run.ErrorsOccurred;
    return outcome;
}

void RemoveLeftovers(RunState& run, const IniDocument& record, UninstallOutcome& outcome) {
    for (std::vector<std::wstring>* files : {&outcome.waiting, &outcome.record}) {
        const std::vector<std::wstring> marked = RemoveFilesInUse(run, *files);
        outcome.marked.insert(outcome.marked.end(), marked.begin(), marked.end());
        // Emptied so that a second call with this outcome does not handle the same files again.
        files->clear();
    }
    RemoveAddRemoveEntry(run, record);
    RemoveLeftoverFolders(run, record, outcome.marked);
    // The "or" keeps a failure of the first stage even if this one adds none.
    outcome.failed = outcome.failed || run.ErrorsOccurred;
}

}  // namespace qz
