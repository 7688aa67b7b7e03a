#include "undo/RemoveRegistryEntries.h"

#include <windows.h>

#include <optional>
#include <string>

#include "core/record/RecordEntryTexts.h"
#include "core/record/RecordSections.h"
#include "core/text/TextRules.h"
#include "platform/RegistryKey.h"
#include "core/record/InstallRecordDocument.h"
#include "run/RunState.h"
#include "undo/RecordEntries.h"

namespace qz {
namespace {

// Where install/AddRemoveEntry writes the entry, under HKCU or HKLM.
constexpr std::wstring_view kAddRemoveParent = L"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\";

bool IsAddRemoveEntry(const RecordedRegistryEntry& entry) {
    return entry.path.size() > kAddRemoveParent.size() &&
           SameText(std::wstring_view(entry.path).substr(0, kAddRemoveParent.size()), kAddRemoveParent) &&
           entry.path.find(L'\\', kAddRemoveParent.size()) == std::wstring::npos;
}

void ReportFailure(const wchar_t* what, const std::wstring& entry) {
    RunState& run = Run();
    run.Log.AddLogLine(what + entry);
    run.ErrorsOccurred = true;
}

// Deletes the key with its subkeys; a key that is gone already is no failure.
bool DeleteKey(const RecordedRegistryEntry& entry) {
    const size_t slash = entry.path.rfind(L'\\');
    const std::wstring parentPath = slash == std::wstring::npos ? std::wstring() : entry.path.substr(0, slash);
    const std::wstring name = slash == std::wstring::npos ? entry.path : entry.path.substr(slash + 1);
    RegistryKey parent;
    if (!parent.Open(entry.root, parentPath, KEY_READ | KEY_WRITE | entry.view))
        return parent.LastError() == ERROR_FILE_NOT_FOUND;
    return parent.DeleteTree(name, entry.view) || parent.LastError() == ERROR_FILE_NOT_FOUND;
}

// Deletes the key when nothing is left in it: a key the installation created only on the way to
// an entry's own may hold other products' keys since. One that is gone, or holds anything, is no
// failure.
bool DeleteKeyIfEmpty(const RecordedRegistryEntry& entry, const std::wstring& text) {
    {
        RegistryKey key;
        if (!key.Open(entry.root, entry.path, KEY_READ | entry.view)) return key.LastError() == ERROR_FILE_NOT_FOUND;
        if (!key.IsEmpty()) {
            Run().Log.AddLogLine(L"Registry key kept, it holds what the installation did not put there: " + text);
            return true;
        }
    }
    return DeleteKey(entry);
}

void RemoveParentKeys(const IniDocument& record) {
    const bool setup64Bit = Run().Setup64Bit;
    const std::vector<std::wstring> entries = RecordEntries(record, kRecordRegistryParentKeys);
    for (auto text = entries.rbegin(); text != entries.rend(); ++text) {
        const std::optional<RecordedRegistryEntry> entry =
            ParseRecordedRegistryEntry(*text, RecordedRegistryKind::Key, setup64Bit);
        if (entry && !DeleteKeyIfEmpty(*entry, text->substr(1)))
            ReportFailure(L"Error removing registry key: ", text->substr(1));
    }
}

enum class KeyKind { AddRemoveEntry, Other };

void RemoveKeys(const IniDocument& record, KeyKind kind) {
    const bool setup64Bit = Run().Setup64Bit;
    const std::vector<std::wstring> entries = RecordEntries(record, kRecordRegistryKeys);
    for (auto text = entries.rbegin(); text != entries.rend(); ++text) {
        const std::optional<RecordedRegistryEntry> entry =
            ParseRecordedRegistryEntry(*text, RecordedRegistryKind::Key, setup64Bit);
        if (!entry) continue;
        if (IsAddRemoveEntry(*entry) != (kind == KeyKind::AddRemoveEntry)) continue;
        if (!DeleteKey(*entry)) ReportFailure(L"Error removing registry key: ", text->substr(1));
    }
}

}  // namespace

void RemoveRegistryValues(const IniDocument& record) {
    const bool setup64Bit = Run().Setup64Bit;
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
            ReportFailure(L"Error restoring registry value: ", text.substr(1));
            continue;
        }
        RegistryKey key;
        if (!key.Open(entry->root, entry->path, KEY_READ | KEY_SET_VALUE | entry->view)) {
            if (key.LastError() != ERROR_FILE_NOT_FOUND) ReportFailure(L"Error removing registry value: ", text.substr(1));
            continue;
        }
        if (earlier) {
            if (!key.WriteValue(entry->valueName, {earlier->type, earlier->data}))
                ReportFailure(L"Error restoring registry value: ", text.substr(1));
        } else if (!key.DeleteValue(entry->valueName) && key.LastError() != ERROR_FILE_NOT_FOUND) {
            ReportFailure(L"Error removing registry value: ", text.substr(1));
        }
    }
}

void RemoveRegistryKeys(const IniDocument& record) {
    RemoveKeys(record, KeyKind::Other);
    RemoveParentKeys(record);
}

void RemoveAddRemoveEntry(const IniDocument& record) { RemoveKeys(record, KeyKind::AddRemoveEntry); }

}  // namespace qz
