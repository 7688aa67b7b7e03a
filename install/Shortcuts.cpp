#include "install/Shortcuts.h"

#include <windows.h>

#include <string>
#include <vector>

#include "config/Language.h"
#include "config/Variables.h"
#include "core/ini/IniDocument.h"
#include "core/lists/EntryList.h"
#include "core/record/RecordSections.h"
#include "core/text/TextRules.h"
#include "core/variables/VariableText.h"
#include "install/InstallPaths.h"
#include "install/InstallRecord.h"
#include "platform/FileIO.h"
#include "platform/ShellLink.h"
#include "run/ActionFailure.h"
#include "run/InstallProgress.h"
#include "run/MessagePump.h"
#include "run/RunState.h"

namespace qz {
namespace {

bool Ticked(TaskCheckBox box) { return Run().Fields->TaskCheck(box).checked; }

// Whether the tasks page wants this entry: every kind of place the entry names (in any field,
// before expansion) must be ticked. The start-up folders and other places are not filtered.
bool Wanted(std::wstring_view entry) {
    const std::wstring upper = UpperCase(entry);
    const auto has = [&](std::wstring_view token) { return upper.find(token) != std::wstring::npos; };
    // "PROGRAMSMENU>" also matches the common Programs menu, "DESKTOP>" the common desktop;
    // "<STARTMENU>" does not match the common Start menu.
    if ((has(L"<PROGRAMGROUP>") || has(L"PROGRAMSMENU>") || has(L"<STARTMENU>")) && !Ticked(TaskCheckBox::StartMenu))
        return false;
    if (has(L"DESKTOP>") && !Ticked(TaskCheckBox::Desktop)) return false;
    if (has(L"<QUICKLAUNCH>") && !Ticked(TaskCheckBox::QuickLaunch)) return false;
    return true;
}

// A user without administrator rights installing for himself gets the common places' links in
// his own places.
std::wstring MapToUserPlaces(std::wstring linkFile) {
    static constexpr std::wstring_view kPairs[][2] = {
        {L"<CommonDesktop>", L"<Desktop>"},
        {L"<CommonStartMenu>", L"<StartMenu>"},
        {L"<CommonProgramsMenu>", L"<ProgramsMenu>"},
        {L"<CommonStartUp>", L"<StartUp>"},
    };
    for (const auto& [common, own] : kPairs) {
        const size_t at = FindTextAscii(linkFile, common);
        if (at != std::wstring::npos) linkFile.replace(at, common.size(), own);
    }
    return linkFile;
}

int ShowCommand(std::wstring_view window) {
    const std::wstring upper = UpperCase(window);
    if (upper == L"MAXIMIZED") return SW_SHOWMAXIMIZED;
    if (upper == L"MINIMIZED") return SW_SHOWMINNOACTIVE;
    return SW_SHOWNORMAL;
}

// Creates the folders the link file needs, outermost first, recording each new one.
bool CreateFolders(const std::wstring& linkFile) {
    RunState& run = Run();
    const std::optional<std::wstring> failed = CreateMissingFolders(linkFile, [&](const std::wstring& folder) {
        RecordPathChange(kRecordFolders, folder, true);
    });
    if (failed) {
        ReportFailure(run, L"Error creating directory: " + *failed, MessageFailureBox(13, *failed));
        return false;
    }
    return true;
}

}  // namespace

void CreateShortcutEntry(std::wstring_view entry) {
    if (!Wanted(entry)) return;
    std::vector<std::wstring> fields = SplitEntry(entry, kEntrySeparator);
    if (fields.size() != 8) return;
    RunState& run = Run();
    if (run.PerUserInstall && !run.IsAdmin) fields[0] = MapToUserPlaces(fields[0]);

    const std::wstring linkFile = ExpandVariables(fields[0]);
    ShellLinkFields link;
    link.target = ExpandVariables(fields[1]);
    link.description = ExpandVariables(fields[2]);
    link.arguments = ExpandVariables(fields[3]);
    link.workingFolder = ExpandVariables(fields[4]);
    // Without a working folder of its own the link starts in its target's folder, when the
    // target is there to tell.
    if (link.workingFolder.empty() && FileExists(link.target)) link.workingFolder = ParentFolderOf(link.target);
    link.iconFile = ExpandVariables(fields[5]);
    link.iconIndex = ParseInt32(Trim(fields[6])).value_or(0);
    link.showCommand = ShowCommand(fields[7]);

    ShowInstallFile(ShortenPathForDisplay(linkFile));
    // A link the uninstaller could not name is reported before its folders are made.
    const bool named = !run.UninstallEnabled || RecordableWithFolders(linkFile);
    if (named && !CreateFolders(linkFile)) return;
    if (!named || SaveShellLink(linkFile, link) != ShellLinkResult::Saved) {
        ReportFailure(run, L"Error creating file: " + linkFile, MessageFailureBox(16, linkFile));
        return;
    }
    RecordPathChange(kRecordFiles, linkFile, true);
    ProcessMessages();
}

}  // namespace qz
