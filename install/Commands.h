// The programs of the [Commands] section: run at start-up, when the user leaves the user
// information or the folder page, and after the installation; recorded for the uninstaller
// when they belong to the uninstallation. Also the external data archive ("data.zip" beside the
// setup) that such a command may unpack.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "system/Programs.h"

namespace qz {

enum class CommandTiming {
    BeforeInstallation = 0,  // start-up, after the requirement checks
    AtUserInformation = 1,   // leaving the user information page
    AtFolderSelect = 2,      // leaving the destination folder page
    AfterInstallation = 3,   // the end of the installation; uninstall entries are recorded
};

// One entry's seven fields: program and parameters as written, the others upper-cased.
struct CommandEntry {
    std::wstring program, parameters, window, timing, wait, platform, runAsAdministrator;
};
// Nullopt unless the entry has exactly seven fields.
std::optional<CommandEntry> ParseCommandEntry(std::wstring_view entry);

// The parameters with variables expanded argument by argument: an argument without variables
// stays as written; an expanded one is quoted as needed, so that no value (a folder with
// blanks, a user name with quotes) can split into more arguments or add commands.
std::wstring ExpandParameters(std::wstring_view parameters);

// Runs or records one entry for `timing`. True when, at a wizard timing, the command left the
// marker file "<SetupTempDir>\donotcontinue.txt": the wizard then stays on its page.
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
