#include "install/Rollback.h"

#include <string>
#include <vector>

#include "config/Language.h"
#include "core/record/InstallRecordDocument.h"
#include "platform/FsRedirection.h"
#include "run/InstallProgress.h"
#include "run/MessagePump.h"
#include "run/RunEnd.h"
#include "run/RunState.h"
#include "undo/RemoveFiles.h"
#include "undo/RemoveRegistryEntries.h"
#include "undo/ReverseRecord.h"

namespace qz {

// [Install] 12, a text of this engine's own; its English default where the language has none.
constexpr wchar_t kUndoingText[] = L"Undoing the changes...";
constexpr int kUndoingKey = 12;

void RollBackInstallation() {
    RunState& run = Run();
    run.Log.AddLogLine(L"Installation not completed, undoing its changes");
    ShowInstallTask(LanguageText(L"Install", kUndoingKey, kUndoingText));
    ShowInstallFile(L"");
    // Once, so that the page shows it; the run ends with the end that started the rollback.
    try {
        ProcessMessages();
    } catch (const RunEnd&) {
    }
    // The changes were made with redirection off for a 64-bit product; they are taken back so.
    const FsRedirectionOff redirection(run.Setup64Bit);
    const IniDocument& journal = run.InstallJournal.Document;
    const std::vector<std::wstring> inUse = ReverseRecordEntries(Run(), journal);
    if (!inUse.empty()) RemoveLeftoverFolders(Run(), journal, RemoveFilesInUse(Run(), inUse));
    RemoveAddRemoveEntry(Run(), journal);
    run.InstallJournal = InstallRecordDocument{};
    run.InstallRecord = InstallRecordDocument{};
    run.Log.AddLogLine(L"Changes undone");
}

}  // namespace qz
