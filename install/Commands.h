// The programs of the [Commands] section: run at start-up, when the user leaves the user
// information or the folder page, and after the installation; recorded for the uninstaller
// when they belong to the uninstallation. Also the external data archive ("data.zip" beside the
// setup) that such a command may unpack.
#pragma once
#include <string>
#include <string_view>

#include "core/lists/CommandEntry.h"
#include "core/text/CommandLine.h"
#include "system/Programs.h"

namespace qz {

enum class CommandTiming {
    BeforeInstallation = 0,  // start-up, after the requirement checks
    AtUserInformation = 1,   // leaving the user information page
    AtFolderSelect = 2,      // leaving the destination folder page
    AfterInstallation = 3,   // the end of the installation; uninstall entries are recorded
};

// The parameters of `program` (expanded) with variables expanded argument by argument: an
// argument without variables stays as written; an expanded one is quoted as needed, for the
// program's C runtime or, for cmd.exe and .bat and .cmd files, for the command interpreter
// (RebuildArguments), so that no value (a folder with blanks, a user name with quotes, & or %)
// can split into more arguments or add commands. In an argument with a variable a % reaches
// cmd.exe as a percent sign, never as a reference: write <%NAME%> there. The refusal tells
// when a value cannot be passed to a command interpreter safely; the command must not run then.
RebuiltCommandLine ExpandParameters(std::wstring_view parameters, std::wstring_view program);

// Runs or records one entry for `timing`. True when, at a wizard timing, the command left the
// marker file "<SetupTempDir>\donotcontinue.txt": the wizard then stays on its page. A command
// whose parameters ExpandParameters refuses is not run, and one whose record would hold a line
// break or the record's separator "*?" is not recorded: a log line and ErrorsOccurred.
bool RunCommand(CommandTiming timing, std::wstring_view entry);

// Every [Commands] entry in file order for `timing`; true when one of them asks the wizard to
// stay on its page. The start-up timing first lets the user locate a missing data archive.
bool RunCommands(CommandTiming timing);

// The external data archive: an entry naming "x \"<CurrentDir>\data.zip\"" (letter case aside).
bool NamesDataArchive(std::wstring_view entry);
// Start-up: when such an entry's archive is missing, a warning (unless silent) and the open
// dialog, even in a silent run; the chosen file then stands in for it in RunCommand. Cancelled,
// or a file that does not exist: the run ends (exit code 0).
void LocateDataArchive(std::wstring_view entry);

}  // namespace qz
