/*
 * Starts the commands of one record section in turn without checking their results, so that one
 * that fails does not hold up those after it.
 */
#include "uninstall/UninstallCommands.h"

#include <windows.h>

#include <string>
#include <vector>

#include "core/record/InstallRecordDocument.h"
#include "core/record/RecordEntryTexts.h"
#include "core/text/TextRules.h"
#include "platform/FileIO.h"
#include "platform/Shell.h"
#include "run/MessagePump.h"
#include "run/RunState.h"
#include "system/Programs.h"
#include "undo/RecordEntries.h"

namespace qz {

void RunUninstallCommands(RunState& run, const IniDocument& record, std::wstring_view section) {
    for (const std::wstring& entry : RecordEntries(record, section)) {
        const std::optional<RecordedCommand> command = ParseRecordedCommand(entry);
        if (!command) continue;
        // The recorded words are upper-cased before they are compared, so "yes" counts as "YES";
        // any other text means no waiting, or no administrator rights.
        const int show = ShowCommandOf(UpperCase(command->window));
        if (FileExists(command->program))
            (void)RunProgram(run, nullptr, command->program, command->parameters, show, UpperCase(command->wait) == L"YES",  // not started: passed over
                       UpperCase(command->runAsAdministrator) == L"YES");
        else
            (void)ShellOpen(nullptr, command->program, {}, {}, show);  // its result is not ours to judge
        // Lets window messages that have piled up be handled before the next command starts.
        ProcessMessages();
    }
}

}  // namespace qz
