#include "undo/RestoreEnvironment.h"

#include <windows.h>

#include <vector>

#include "core/record/InstallRecordDocument.h"
#include "core/record/RecordEntryTexts.h"
#include "core/record/RecordSections.h"
#include "platform/RegistryKey.h"
#include "run/ActionFailure.h"
#include "platform/Shell.h"
#include "run/RunState.h"
#include "system/SettingKeys.h"
#include "undo/RecordEntries.h"

namespace qz {
namespace {

// False when the variable could not be changed; a variable changed since in a way that leaves
// nothing of ours to take out is left as it is.
bool Undo(RegistryKey& key, const std::wstring& entry) {
    const std::optional<EnvironmentChange> change = ParseEnvironmentChange(entry);
    if (!change || change->name.empty()) return true;
    const std::optional<RegistryValue> stored = key.ReadValue(change->name);
    switch (change->kind) {
        case EnvironmentChange::Kind::Created:
            return key.DeleteValueIfPresent(change->name);
        case EnvironmentChange::Kind::Overwritten:
            // Put back already (a run that ended early, done again): not written again.
            if (stored && StringText(*stored) == change->text) return true;
            return key.WriteString(change->name, change->text,
                                   stored && stored->type == REG_EXPAND_SZ ? REG_EXPAND_SZ : REG_SZ);
        case EnvironmentChange::Kind::Added:
        case EnvironmentChange::Kind::CreatedByAdding: {
            if (!stored) return true;
            const std::optional<std::wstring> current = StringText(*stored);
            if (!current) return true;
            const std::optional<std::wstring> restored = WithoutAddedText(*current, change->text);
            if (!restored) return true;
            // A variable of its own goes when nothing of anyone else's is left in it; one that was
            // there before stays, empty.
            if (restored->empty() && change->kind == EnvironmentChange::Kind::CreatedByAdding)
                return key.DeleteValue(change->name);
            return key.WriteString(change->name, *restored, stored->type);
        }
    }
    return true;
}

}  // namespace

std::optional<std::wstring> WithoutAddedText(std::wstring_view value, std::wstring_view added) {
    // All that is left: what was there with it has been taken out since (by its own uninstaller).
    if (value == added) return std::wstring();
    const std::wstring appended = L";" + std::wstring(added);
    const std::wstring prepended = std::wstring(added) + L";";
    if (value.size() >= appended.size() && value.substr(value.size() - appended.size()) == appended)
        return std::wstring(value.substr(0, value.size() - appended.size()));
    if (value.substr(0, prepended.size()) == prepended) return std::wstring(value.substr(prepended.size()));
    // Moved inside by a later change: still one whole element of the list.
    if (const size_t at = value.find(appended + L";"); at != std::wstring_view::npos)
        return std::wstring(value.substr(0, at)) + std::wstring(value.substr(at + appended.size()));
    return std::nullopt;
}

void RestoreEnvironment(RunState& run, const IniDocument& record) {
    const std::vector<std::wstring> changes = RecordEntries(record, kRecordEnvironment);
    if (changes.empty()) return;
    RegistryKey key;
    if (!OpenEnvironmentKey(run, key)) {
        run.Log.AddLogLine(L"Error restoring environment variables");
        run.ErrorsOccurred = true;
        return;
    }
    for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
        if (Undo(key, *change)) continue;
        ReportFailure(run, L"Error restoring environment variable: " + change->substr(1));
    }
    key.Close();
    BroadcastEnvironmentChange();
}

}  // namespace qz
