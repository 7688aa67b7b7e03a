#include "install/RegistryEntries.h"

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "config/Language.h"
#include "config/Variables.h"
#include "core/lists/RegistryEntry.h"
#include "core/record/RecordEntryTexts.h"
#include "core/record/RecordSections.h"
#include "install/InstallRecord.h"
#include "platform/RegistryKey.h"
#include "core/record/InstallRecordDocument.h"
#include "run/ActionFailure.h"
#include "run/MessagePump.h"
#include "run/RunState.h"

namespace qz {
namespace {

// A non-administrator's per-user installation keeps to the user's own hive.
RegistryLocation PerUserLocation(RegistryLocation location) {
    if (location.root == RegistryRoot::LocalMachine) {
        location.root = RegistryRoot::CurrentUser;
    } else if (location.root == RegistryRoot::ClassesRoot) {
        location.root = RegistryRoot::CurrentUser;
        location.subKey = L"Software\\Classes\\" + location.subKey;
    }
    return location;
}

// The levels of `path` that do not exist yet, outer first. Only a key that is really absent
// counts as created by the entry: a key that exists but does not open (no rights) must never be
// put into the record, where the uninstaller would delete it.
std::vector<std::wstring> MissingLevels(HKEY root, const std::wstring& path, REGSAM access) {
    std::vector<std::wstring> missing;
    const std::wstring levels = path + L"\\";
    for (size_t slash = levels.find(L'\\'); slash != std::wstring::npos; slash = levels.find(L'\\', slash + 1)) {
        const std::wstring level = levels.substr(0, slash);
        if (RegistryKey::KeyMissing(root, level, access)) missing.push_back(level);
    }
    return missing;
}

enum class WriteOutcome { Written, Failed, UnknownType };

WriteOutcome WriteData(RegistryKey& key, RegistryValueKind kind, const std::wstring& name, const std::wstring& data) {
    switch (kind) {
        case RegistryValueKind::String:
            return key.WriteString(name, data, REG_SZ) ? WriteOutcome::Written : WriteOutcome::Failed;
        case RegistryValueKind::ExpandString:
            return key.WriteString(name, data, REG_EXPAND_SZ) ? WriteOutcome::Written : WriteOutcome::Failed;
        case RegistryValueKind::Dword: {
            const std::optional<uint32_t> number = ParseDwordData(data);
            return number && key.WriteDword(name, *number) ? WriteOutcome::Written : WriteOutcome::Failed;
        }
        case RegistryValueKind::Binary: {
            const std::optional<std::vector<uint8_t>> bytes = ParseBinaryData(data);
            return bytes && key.WriteBinary(name, *bytes) ? WriteOutcome::Written : WriteOutcome::Failed;
        }
        case RegistryValueKind::Unknown: break;
    }
    return WriteOutcome::UnknownType;
}

}  // namespace

void WriteRegistryEntry(std::wstring_view text) {
    const std::optional<RegistryEntry> entry = SplitRegistryEntry(text);
    if (!entry) return;
    std::optional<RegistryLocation> location = ParseRegistryKeyField(entry->key);
    if (!location) return;
    RunState& run = Run();
    location->subKey = ExpandVariables(location->subKey);
    if (run.PerUserInstall && !run.IsAdmin) location = PerUserLocation(*location);

    const HKEY root = RegistryRootKey(location->root);
    const std::wstring& path = location->subKey;
    const REGSAM access = RegistryWriteAccess(ParseRegistryViewChoice(entry->view), run.Setup64Bit);
    const std::wstring keyText = std::wstring(RegistryRootName(location->root)) + L"\\" + path;
    const std::wstring name = ExpandVariables(entry->valueName);
    const std::wstring valueText = keyText + L": " + name;  // how reports name the value
    const std::wstring data = ExpandVariables(entry->data);
    // The run's journal takes every entry; the record the uninstaller's.
    const bool forUninstaller = IsYesField(entry->uninstall);
    const bool record = run.UninstallEnabled && forUninstaller;
    const RegistryViewChoice recordedView = RegistryWrittenView(entry->view);

    // Recorded before the key is created, while it can still be told which levels are new. What
    // the record cannot name for the uninstaller (a name ending in a blank, which its reading
    // would trim into another key's or value's name) is not done at all.
    const bool keyCreated = RegistryKey::KeyMissing(root, path, access);
    std::vector<std::wstring> createdKeys;
    if (keyCreated) {
        for (const std::wstring& level : MissingLevels(root, path, access)) {
            const std::optional<std::wstring> recorded = RecordedRegistryText({recordedView, location->root, level, std::nullopt});
            if (!recorded && record) {
                ReportFailure(run, L"Registry key not created, the install record cannot name it: " + keyText,
                              MessageFailureBox(17, keyText));
                return;
            }
            if (recorded) createdKeys.push_back(*recorded);
        }
    }
    const std::optional<std::wstring> recordedValue = RecordedRegistryText({recordedView, location->root, path, name});
    if (record && !keyCreated && !recordedValue) {
        ReportFailure(run, L"Registry value not written, the install record cannot name it: " + valueText,
                      MessageFailureBox(18, valueText));
        return;
    }
    // The entry's own key goes with its subtree; the levels above it were only on its way (a
    // company's key that other products may share) and go only when nothing is left in them.
    for (size_t level = 0; level < createdKeys.size(); ++level)
        RecordChange(level + 1 == createdKeys.size() ? kRecordRegistryKeys : kRecordRegistryParentKeys, createdKeys[level],
                     forUninstaller);

    RegistryKey key;
    if (!key.Create(root, path, access)) {
        ReportFailure(run, L"Error creating registry key: " + keyText, MessageFailureBox(17, keyText));
        return;
    }
    if (!IsYesField(entry->overwrite) && key.ValueExists(name)) return;
    // A value that was there before is put back by the uninstaller, not deleted.
    const std::optional<RegistryValue> earlier = !keyCreated ? key.ReadValue(name) : std::nullopt;
    const WriteOutcome outcome = WriteData(key, ParseRegistryValueKind(entry->type), name, data);
    key.Close();
    if (outcome == WriteOutcome::Failed) {
        ReportFailure(run, L"Error writing registry value: " + valueText, MessageFailureBox(18, valueText));
        return;
    }
    if (outcome == WriteOutcome::UnknownType) {
        // Nothing was written, so nothing is recorded that the uninstaller would delete.
        run.Log.AddLogLine(L"Registry value not written, unknown type " + entry->type + L": " + keyText + L": " + name);
    } else if (!keyCreated && recordedValue) {
        if (earlier)
            RecordOverwrittenChange(kRecordRegistryValues, *recordedValue,
                                    EarlierRegistryDataText({earlier->type, earlier->data}), forUninstaller);
        else
            RecordChange(kRecordRegistryValues, *recordedValue, forUninstaller);
    }
    ProcessMessages();
}

}  // namespace qz
