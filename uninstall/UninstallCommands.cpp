#include "uninstall/UninstallCommands.h"

#include <windows.h>

#include <string>
#include <vector>

#include "core/lists/EntryList.h"
#include "core/record/InstallRecordDocument.h"
#include "core/text/TextRules.h"
#include "platform/FileIO.h"
#include "platform/Shell.h"
#include "run/MessagePump.h"
#include "system/Programs.h"
#include "uninstall/RecordEntries.h"

namespace qz {

void RunUninstallCommands(const IniDocument& record, std::wstring_view section) {
    for (const std::wstring& entry : RecordEntries(record, section)) {
        const std::vector<std::wstring> fields = SplitEntry(entry, kEntrySeparator);
        if (fields.size() != 5) continue;
        const int show = ShowCommandOf(UpperCase(fields[2]));
        if (FileExists(fields[0]))
            RunProgram(nullptr, fields[0], fields[1], show, UpperCase(fields[3]) == L"YES", UpperCase(fields[4]) == L"YES");
        else
            ShellOpen(nullptr, fields[0], {}, {}, show);
        ProcessMessages();
    }
}

}  // namespace qz
