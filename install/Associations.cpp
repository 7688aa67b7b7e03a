#include "install/Associations.h"

#include <windows.h>

#include <optional>
#include <string>

#include "config/Language.h"
#include "config/Variables.h"
#include "core/lists/ExtensionEntry.h"
#include "core/record/RecordEntryTexts.h"
#include "core/record/RecordSections.h"
#include "core/text/CommandLine.h"
#include "install/InstallRecord.h"
#include "platform/RegistryKey.h"
#include "core/record/InstallRecordDocument.h"
#include "run/ActionFailure.h"
#include "run/MessagePump.h"
#include "run/RunState.h"

namespace qz {
namespace {

// The view the 32-bit engine sees, and the one the record's letter "3" names.
constexpr REGSAM kView = KEY_WOW64_32KEY;

// Removes what would hide the new association: a per-user class of the extension (only when the
// association is machine-wide) and the user's own choice of program. Failures do not matter.
void RemoveUserChoices(const std::wstring& extension, bool machineWide) {
    RegistryKey key;
    if (machineWide && key.Open(HKEY_CURRENT_USER, L"Software\\Classes", KEY_ALL_ACCESS | kView))
        (void)key.DeleteTreeIfPresent(L"." + extension, kView);
    if (key.Open(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts",
                 KEY_ALL_ACCESS | kView))
        (void)key.DeleteTreeIfPresent(L"." + extension, kView);
}

}  // namespace

void CreateAssociation(std::wstring_view text) {
    const std::optional<ExtensionEntry> entry = SplitExtensionEntry(text);
    if (!entry) return;
    RunState& run = Run();
    const std::wstring& extension = entry->extension;
    const std::wstring program = ExpandVariables(entry->program);
    const std::wstring description = ExpandVariables(entry->description);
    const std::wstring iconFile = ExpandVariables(entry->iconFile);

    const bool machineWide = !run.PerUserInstall && run.IsAdmin;
    const HKEY root = machineWide ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    const RegistryRoot rootRecorded = machineWide ? RegistryRoot::LocalMachine : RegistryRoot::CurrentUser;
    const std::wstring extensionKey = L"SOFTWARE\\Classes\\." + extension;
    const std::wstring classKey = L"SOFTWARE\\Classes\\" + extension + L"file";
    const struct {
        std::wstring path, value;
    } keys[] = {
        {extensionKey, extension + L"file"},
        {classKey, description},
        {classKey + L"\\DefaultIcon", iconFile.empty() ? program + L",0" : iconFile + L"," + entry->iconIndex},
        // The program in quotes: the shell runs the command, and would try an unquoted path
        // with blanks piece by piece.
        {classKey + L"\\shell\\open\\command", QuotedProgramPath(program) + L" \"%1\""},
    };

    // Only keys this entry creates are the uninstaller's to delete: an extension or class that
    // was there before (".txt", another product's) stays when the product goes.
    const bool extensionNew = !RegistryKey::Exists(root, extensionKey, KEY_READ | kView);
    const bool classNew = !RegistryKey::Exists(root, classKey, KEY_READ | kView);
    const auto recorded = [&](const std::wstring& path) {
        return RecordedRegistryText({RegistryViewChoice::Bits32, rootRecorded, path, std::nullopt});
    };
    const std::optional<std::wstring> extensionRecorded = recorded(extensionKey), classRecorded = recorded(classKey);
    const auto reportFailure = [&](const wchar_t* logText) {
        ReportFailure(run, logText + extension, MessageFailureBox(20, L"." + extension));
    };
    // A key the record cannot name for the uninstaller (".txt " would read back as ".txt", the
    // user's) is not created at all.
    if (run.UninstallEnabled && ((extensionNew && !extensionRecorded) || (classNew && !classRecorded))) {
        reportFailure(L"Association not created, the install record cannot name it: .");
        return;
    }
    bool failed = false;
    for (const auto& k : keys) {
        RegistryKey key;
        // A key that does not open is passed over; the others are still tried.
        if (!key.Create(root, k.path, KEY_ALL_ACCESS | kView)) continue;
        if (!key.WriteString(L"", k.value)) {
            failed = true;
            break;
        }
    }
    if (failed) {
        reportFailure(L"Error creating association: .");
    } else {
        if (extensionNew && extensionRecorded) RecordChange(kRecordRegistryKeys, *extensionRecorded, true);
        if (classNew && classRecorded) RecordChange(kRecordRegistryKeys, *classRecorded, true);
    }
    ProcessMessages();
    RemoveUserChoices(extension, machineWide);
    ProcessMessages();
}

}  // namespace qz
