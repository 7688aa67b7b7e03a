/*
 * Evaluates the [Variables] entries into UserVariables as "name?value" texts, with each value
 * taken from the registry or else from the entry's default. EvaluateUserVariables walks the keys
 * in order and appends one result at a time, so an entry can use the variables defined before it.
 * Pass 2 starts with an empty list, and only in that pass can a missing value show a message or
 * end the run.
 */
#include "config/UserVariables.h"

#include <windows.h>

#include <optional>
#include <string>

#include "run/RunEnd.h"
#include "run/RunState.h"
#include "run/UserPrompts.h"
#include "core/lists/VariableEntry.h"
#include "config/Variables.h"
#include "platform/RegistryKey.h"

namespace qz {
namespace {

REGSAM Access(RegistryViewChoice view) {
    switch (view) {
        case RegistryViewChoice::Default: return RegistryReadAccess(Run().Setup64Bit);
        case RegistryViewChoice::Bits32: return RegistryReadAccess(false);
        case RegistryViewChoice::Bits64: return RegistryReadAccess(true);
        // Leaves the switch for the returns below, which ask for write rights as well as read
        // rights.
        case RegistryViewChoice::OwnViewFullAccess: break;
    }
#ifdef _WIN64
    // The engine is a 32-bit program; its 64-bit twin reads where the engine would.
    return KEY_ALL_ACCESS | KEY_WOW64_32KEY;
#else
    return KEY_ALL_ACCESS;
#endif
}

// The value as text, or nullopt when the key, the value or a value of the asked type is missing.
std::optional<std::wstring> ReadVariableValue(const RegistryLocation& location, const VariableEntry& entry,
                                              const std::wstring& valueName) {
    RegistryKey key;
    if (!key.Open(RegistryRootKey(location.root), location.subKey, Access(ParseRegistryViewChoice(entry.view))))
        return std::nullopt;
    if (IsStringVariableType(entry.type)) return key.ReadString(valueName);
    // The number is written as signed: 0xFFFFFFFF becomes "-1".
    if (auto number = key.ReadDword(valueName)) return std::to_wstring(static_cast<int32_t>(*number));
    return std::nullopt;
}

}  // namespace

void EvaluateVariableEntry(std::wstring_view text, int pass) {
    std::optional<VariableEntry> entry = SplitVariableEntry(text);
    if (!entry) return;
    RunState& run = Run();

    // In this order, each seeing the variables defined before this entry.
    const std::wstring defaultValue = ExpandVariables(entry->defaultValue);
    const std::wstring keyField = ExpandVariables(entry->key);
    const std::wstring valueName = ExpandVariables(entry->valueName);

    const std::optional<RegistryLocation> location = ParseRegistryLocation(keyField);
    // A key field that names no registry location makes the entry a plain one: its expanded
    // default is the value in either pass, and ClassifyDefault is not consulted.
    if (!location) {
        run.UserVariables.push_back(entry->name + L"?" + defaultValue);
        return;
    }

    std::optional<std::wstring> value = ReadVariableValue(*location, *entry, valueName);
    // In other passes a missing value quietly becomes the default text.
    if (!value && pass == 2) {
        const SpecialDefault special = ClassifyDefault(defaultValue);
        // Silent mode drops the message but not the halt further down. After a message the entry
        // is still stored, with the full default text as its value.
        if (special.action == DefaultAction::Message && !run.SilentMode)
            Prompts().ShowMessage(special.text, run.AppNameVersion, MB_OK | MB_ICONINFORMATION, true);
        if (special.action == DefaultAction::Halt) {
            if (!run.SilentMode)
                Prompts().ShowMessage(special.text, run.AppNameVersion, MB_OK | MB_ICONWARNING, true);
            QuitSetup();
        }
    }
    run.UserVariables.push_back(entry->name + L"?" + value.value_or(defaultValue));
}

void EvaluateUserVariables(int pass) {
    RunState& run = Run();
    // Without this, results of an earlier pass would stay in the list and each name would appear
    // again.
    if (pass == 2) run.UserVariables.clear();
    const IniDocument& config = run.SetupConfig;
    for (const std::wstring& key : config.Keys(L"Variables"))
        EvaluateVariableEntry(config.ReadString(L"Variables", key), pass);
}

}  // namespace qz
