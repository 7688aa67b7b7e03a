#include "undo/RemoveRegistryEntries.h"

#include <windows.h>

#include <optional>
#include <string>

#include "core/record/RecordEntryTexts.h"
#include "core/record/RecordSections.h"
#include "core/text/TextRules.h"
#include "platform/RegistryKey.h"
#include "platform/Shell.h"
#include "core/record/InstallRecordDocument.h"
#include "run/ActionFailure.h"
#include "run/RunState.h"
#include "undo/RecordEntries.h"

namespace qz {
namespace {

// Where associations live: the classes of the machine or the user (install/Associations records
// "SOFTWARE\Classes\.ext" and "SOFTWARE\Classes\extfile" under HKLM or HKCU), or HKCR itself.
constexpr std::wstring_view kClassesParent = L"SOFTWARE\\CLASSES\\";

bool IsClassesKey(const RecordedRegistryEntry& entry) {
    if (entry.root == HKEY_CLASSES_ROOT) return true;
    return (entry.root == HKEY_LOCAL_MACHINE || entry.root == HKEY_CURRENT_USER) &&
           entry.path.size() > kClassesParent.size() &&
           SameText(std::wstring_view(entry.path).substr(0, kClassesParent.size()), kClassesParent);
}
// Deletes the key with its subkeys; a key that is gone already is no failure.
bool DeleteKey(const RecordedRegistryEntry& entry) {
    const size_t slash = entry.path.rfind(L'\\');
    const std::wstring parentPath = slash == std::wstring::npos ? std::wstring() : entry.path.substr(0, slash);
    const std::wstring name = slash == std::wstring::npos ? entry.path : entry.path.substr(slash + 1);
    RegistryKey parent;
    if (!parent.Open(entry.root, parentPath, KEY_READ | KEY_WRITE | entry.view))
        return parent.LastError() == ERROR_FILE_NOT_FOUND;
    return parent.DeleteTreeIfPresent(name, entry.view);
}

// Deletes the key when nothing is left in it: a key the installation created only on the way to
// an entry's own may hold other products' keys since. One that is gone, or holds anything, is no
// failure.
bool DeleteKeyIfEmpty(RunState& run, const RecordedRegistryEntry& entry, const std::wstring& text) {
    {
        RegistryKey key;
        if (!key.Open(entry.root, entry.path, KEY_READ | entry.view)) return key.LastError() == ERROR_FILE_NOT_FOUND;
        if (!key.IsEmpty()) {
            run.Log.AddLogLine(L"Registry key kept, it holds what the installation did not put there: " + text);
            return true;
        }
    }
    return DeleteKey(entry);
}

void RemoveParentKeys(RunState& run, const IniDocument& record) {
    const bool setup64Bit = run.Setup64Bit;
    const std::vector<std::wstring> entries = RecordEntries(record, kRecordRegistryParentKeys);
    for (auto text = entries.rbegin(); text != entries.rend(); ++text) {
        const std::optional<RecordedRegistryEntry> entry =
            ParseRecordedRegistryEntry(*text, RecordedRegistryKind::Key, setup64Bit);
        if (entry && !DeleteKeyIfEmpty(run, *entry, text->substr(1)))
            ReportFailure(run, L"Error removing registry key: " + text->substr(1));
    }
}

enum class KeyKind { AddRemoveEntry, Other };

// Whether a key of the classes was among the keys removed.
bool RemoveKeys(RunState& run, const IniDocument& record, KeyKind kind) {
    bool classes = false;
    const bool setup64Bit = run.Setup64Bit;
    const std::vector<std::wstring> entries = RecordEntries(record, kRecordRegistryKeys);
    for (auto text = entries.rbegin(); text != entries.rend(); ++text) {
        const std::optional<RecordedRegistryEntry> entry =
            ParseRecordedRegistryEntry(*text, RecordedRegistryKind::Key, setup64Bit);
        if (!entry) continue;
        if (IsAddRemoveEntryKey(entry->path) != (kind == KeyKind::AddRemoveEntry)) continue;
        if (!DeleteKey(*entry)) ReportFailure(run, L"Error removing registry key: " + text->substr(1));
        classes = classes || IsClassesKey(*entry);
    }
    return classes;
}

}  // namespace

void RemoveRegistryValues(RunState& run, const IniDocument& record) {
    const bool setup64Bit = run.Setup64Bit;
    for (const KeyedRecordEntry& recorded : KeyedRecordEntriesLastFirst(record, kRecordRegistryValues)) {
        const std::optional<RecordedRegistryEntry> entry =
            ParseRecordedRegistryEntry(recorded.value, RecordedRegistryKind::Value, setup64Bit);
        if (!entry) continue;
        const std::wstring& text = recorded.value;
        const std::optional<std::wstring> earlierText = record.Find(kEarlierRegistryValues, recorded.key);
        const std::optional<EarlierRegistryData> earlier =
            earlierText ? ParseEarlierRegistryData(*earlierText) : std::nullopt;
        if (earlierText && !earlier) {
            // Damaged: neither put back nor deleted, so that nothing of the user's is lost.
            ReportFailure(run, L"Error restoring registry value: " + text.substr(1));
            continue;
        }
        RegistryKey key;
        if (!key.Open(entry->root, entry->path, KEY_READ | KEY_SET_VALUE | entry->view)) {
            if (key.LastError() != ERROR_FILE_NOT_FOUND)
                ReportFailure(run, L"Error removing registry value: " + text.substr(1));
            continue;
        }
        if (earlier) {
            // Put back already (a run that ended early, done again): not written again.
            const std::optional<RegistryValue> current = key.ReadValue(entry->valueName);
            if (current && current->type == earlier->type && current->data == earlier->data) continue;
            if (!key.WriteValue(entry->valueName, {earlier->type, earlier->data}))
                ReportFailure(run, L"Error restoring registry value: " + text.substr(1));
        } else if (!key.DeleteValueIfPresent(entry->valueName)) {
            ReportFailure(run, L"Error removing registry value: " + text.substr(1));
        }
    }
}

void RemoveRegistryKeys(RunState& run, const IniDocument& record) {
    const bool classes = RemoveKeys(run, record, KeyKind::Other);
    RemoveParentKeys(run, record);
    // Once for all keys, so that Explorer drops the removed icons and verbs.
    if (classes) NotifyAssociationsChanged();
}

void RemoveAddRemoveEntry(RunState& run, const IniDocument& record) { RemoveKeys(run, record, KeyKind::AddRemoveEntry); }

}  // namespace qz
