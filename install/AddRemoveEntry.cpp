#include "install/AddRemoveEntry.h"

#include <cstdint>
#include <cwchar>
#include <optional>

#include "config/Language.h"
#include "config/Variables.h"
#include "core/record/RecordEntryTexts.h"
#include "core/record/RecordSections.h"
#include "core/text/CommandLine.h"
#include "core/versions/Calendar.h"
#include "core/versions/Version.h"
#include "install/InstallRecord.h"
#include "platform/RegistryKey.h"
#include "run/ActionFailure.h"
#include "run/Clock.h"
#include "run/RunState.h"

namespace qz {
namespace {

constexpr wchar_t kUninstallKey[] = L"Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// [Setup] TotalSize in KiB. Sizes beyond 2 GiB are read too, so that large products do not
// show 0; what is no number counts as 0.
DWORD EstimatedSize(const std::wstring& totalSize) {
    if (auto small = ParseInt32(totalSize)) return *small > 0 ? static_cast<DWORD>(*small / 1024) : 0;
    if (totalSize.empty() || totalSize.size() > 15) return 0;
    uint64_t bytes = 0;
    for (wchar_t c : totalSize) {
        if (c < L'0' || c > L'9') return 0;
        bytes = bytes * 10 + static_cast<uint64_t>(c - L'0');
    }
    const uint64_t kib = bytes / 1024;
    return kib > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(kib);
}

// The values of the table in their order; false at the first that cannot be written.
bool WriteValues(RegistryKey& key) {
    const RunState& run = Run();
    const IniDocument& config = run.SetupConfig;
    auto setup = [&](const wchar_t* name) { return config.ReadString(L"Setup", name); };
    const std::wstring installDir = run.Fields ? run.Fields->InstallDir() : std::wstring();
    const Version version = ParseVersion(setup(L"AppVersion"));
    const std::wstring uninstaller = QuotedProgramPath(installDir + L"\\Uninstall.exe");

    return key.WriteString(L"DisplayName", setup(L"AppName")) &&
           key.WriteString(L"DisplayVersion", setup(L"AppVersion")) &&
           (run.MainExecutable.empty() || key.WriteString(L"DisplayIcon", run.MainExecutable)) &&
           key.WriteString(L"InstallLocation", installDir) &&
           key.WriteDword(L"EstimatedSize", EstimatedSize(setup(L"TotalSize"))) &&
           key.WriteString(L"InstallDate", DateText(LocalNow())) &&
           key.WriteString(L"HelpLink", ExpandVariables(setup(L"SupportLink"))) &&
           key.WriteString(L"Publisher", setup(L"CompanyName")) &&
           key.WriteString(L"UninstallString", uninstaller) &&
           key.WriteString(L"QuietUninstallString", uninstaller + L" /S") &&
           key.WriteString(L"URLInfoAbout", ExpandVariables(setup(L"WebSite"))) &&
           key.WriteDword(L"NoModify", 1) &&
           key.WriteDword(L"NoRepair", 1) &&
           key.WriteDword(L"NoRemove", 0) &&
           key.WriteDword(L"VersionMajor", static_cast<DWORD>(version.Major)) &&
           key.WriteDword(L"VersionMinor", static_cast<DWORD>(version.Minor));
}

}  // namespace

AddRemoveKey AddRemoveKeyForRun() {
    const RunState& run = Run();
    const std::wstring guid = run.SetupConfig.ReadString(L"Setup", L"GUID");
    const REGSAM access = KEY_ALL_ACCESS | RegistrySetupView(run.Setup64Bit);
    if (run.PerUserInstall) {
        std::wstring path = std::wstring(L"Software\\") + kUninstallKey + guid;
        return {HKEY_CURRENT_USER, path, L"HKEY_CURRENT_USER\\" + path, access};
    }
    std::wstring path = std::wstring(L"SOFTWARE\\") + kUninstallKey + guid;
    return {HKEY_LOCAL_MACHINE, path, L"HKEY_LOCAL_MACHINE\\" + path, access};
}

namespace {

// Without a GUID the key would be "Uninstall" itself, which the uninstaller would then delete.
bool HaveGuid() { return !Run().SetupConfig.ReadString(L"Setup", L"GUID").empty(); }

// The entry's key as the record names it; nullopt when the record could not name it back.
std::optional<std::wstring> AddRemoveKeyText(const AddRemoveKey& target) {
    const RegistryRoot root = Run().PerUserInstall ? RegistryRoot::CurrentUser : RegistryRoot::LocalMachine;
    return RecordedRegistryText({RegistryViewChoice::Default, root, target.path, std::nullopt});
}

}  // namespace

void RecordAddRemoveEntry() {
    if (!HaveGuid()) return;
    const AddRemoveKey target = AddRemoveKeyForRun();
    const std::optional<std::wstring> recorded = RecordableEntry(AddRemoveKeyText(target), target.fullText);
    if (!recorded) return;
    // A rollback deletes only an entry that this run creates, never the installed copy's.
    RegistryKey existing;
    const bool created = !existing.Open(target.root, target.path, KEY_READ | (target.access & (KEY_WOW64_32KEY | KEY_WOW64_64KEY))) &&
                         existing.LastError() == ERROR_FILE_NOT_FOUND;
    if (created) JournalChange(kRecordRegistryKeys, *recorded);
    AddToInstallRecord(kRecordRegistryKeys, *recorded);
}

void WriteAddRemoveEntry() {
    const AddRemoveKey target = AddRemoveKeyForRun();
    // A GUID the record could not name back leaves no key behind.
    RegistryKey key;
    if (!HaveGuid() || !AddRemoveKeyText(target) || !key.Create(target.root, target.path, target.access) ||
        !WriteValues(key)) {
        ReportFailure(Run(), L"Error creating registry key: " + target.fullText, MessageFailureBox(15, target.fullText));
        return;
    }
    key.Close();
}

}  // namespace qz
