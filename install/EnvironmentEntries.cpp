#include "install/EnvironmentEntries.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "config/Variables.h"
#include "core/lists/EntryList.h"
#include "core/record/RecordEntryTexts.h"
#include "core/record/RecordSections.h"
#include "core/text/TextRules.h"
#include "install/InstallRecord.h"
#include "platform/RegistryKey.h"
#include "core/record/InstallRecordDocument.h"
#include "run/ActionFailure.h"
#include "run/MessagePump.h"
#include "run/RunState.h"
#include "system/SettingKeys.h"

namespace qz {
namespace {

enum class Operation { Remove, Append, Prepend, Overwrite, Unknown };

Operation OperationNamed(const std::wstring& word) {
    const std::wstring upper = UpperCase(word);
    if (upper == L"REMOVE") return Operation::Remove;
    if (upper == L"APPEND") return Operation::Append;
    if (upper == L"PREPEND") return Operation::Prepend;
    if (upper == L"OVERWRITE") return Operation::Overwrite;
    return Operation::Unknown;
}

// Deletes the variable; the journal keeps its value, for a rollback to put back (the uninstaller
// leaves a removed variable removed).
bool RemoveVariable(RegistryKey& key, const std::wstring& name, const RegistryValue& stored) {
    const std::optional<std::wstring> old = StringText(stored);
    const std::optional<std::wstring> journaled =
        old ? EnvironmentChangeText({EnvironmentChange::Kind::Overwritten, name, *old}) : std::nullopt;
    if (!key.DeleteValue(name)) return false;
    if (journaled) JournalChange(kRecordEnvironment, *journaled);
    return true;
}

// Applies `operation` to the value `name` of `key`, recording the change when `record`. False
// when the value could not be read as text, written or deleted.
bool ApplyOperation(RegistryKey& key, const std::wstring& name, Operation operation, const std::wstring& text,
                    bool record) {
    const std::optional<RegistryValue> stored = key.ReadValue(name);
    if (!stored && key.LastError() != ERROR_FILE_NOT_FOUND) return false;
    if (operation == Operation::Remove) return !stored || RemoveVariable(key, name, *stored);
    if (operation == Operation::Unknown) return true;

    std::wstring value = text;
    DWORD type = REG_SZ;
    EnvironmentChange change{EnvironmentChange::Kind::Created, name, {}};
    // APPEND and PREPEND to a missing value create it, as OVERWRITE does; but others may add to
    // it since, so the uninstaller takes out only the text and leaves what they added.
    if (!stored && (operation == Operation::Append || operation == Operation::Prepend))
        change = {EnvironmentChange::Kind::CreatedByAdding, name, text};
    if (stored) {
        const std::optional<std::wstring> old = StringText(*stored);
        if (!old) return false;
        type = stored->type;  // an expandable value stays expandable
        if (operation == Operation::Append) {
            value = *old + L";" + text;
            change = {EnvironmentChange::Kind::Added, name, text};
        } else if (operation == Operation::Prepend) {
            value = text + L";" + *old;
            change = {EnvironmentChange::Kind::Added, name, text};
        } else {
            change = {EnvironmentChange::Kind::Overwritten, name, *old};
        }
    }
    // A change the record cannot give back to the uninstaller (a name or text ending in a blank,
    // which its reading would trim) is not made: it could not be taken back.
    const std::optional<std::wstring> recorded = EnvironmentChangeText(change);
    if (record && !recorded) return false;
    if (!key.WriteString(name, value, type)) return false;
    if (recorded) RecordChange(kRecordEnvironment, *recorded, record);
    return true;
}

}  // namespace

void SetEnvironmentEntry(std::wstring_view entry) {
    const std::vector<std::wstring> fields = SplitEntry(entry, kEntrySeparator);
    if (fields.size() != 4) return;
    const std::wstring name = ExpandVariables(fields[0]);
    const std::wstring text = ExpandVariables(fields[1]);
    const Operation operation = OperationNamed(fields[2]);
    const bool record = UpperCase(fields[3]) == L"YES";

    RegistryKey key;
    if (!OpenEnvironmentKey(Run(), key) || !ApplyOperation(key, name, operation, text, record && Run().UninstallEnabled)) {
        // No language text exists for this failure: the box shows the log's English line.
        const std::wstring line = L"Error setting environment variable: " + name;
        ReportFailure(Run(), line, FailureBox{line});
    }
    key.Close();
    ProcessMessages();
}

}  // namespace qz
