// The custom prerequisites of the configuration's [Prerequisites] section: each entry names a
// product, the installer or web page that provides it, the Windows it applies to and a condition
// on the machine that holds when the product is present. While the condition does not hold, the
// user is asked to install the product; the installer runs and the condition is tested again, or
// the run ends.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/RegistryKey.h"

namespace qz {

struct RunState;

// The condition of one entry, ready for testing: the kind trimmed and upper-cased, the subject
// and the limit with their variables expanded.
struct PrerequisiteCondition {
    std::wstring kind;      // "FILE EXISTS", ...; a kind the engine does not know always holds
    std::wstring subject;   // path, text to compare, or "ROOT\key path[\value name]"
    std::wstring limit;     // version limit or text to look for; may be empty
    std::wstring platform;  // upper-cased platform field: it chooses the registry view
};

// The six raw fields of an entry ("*?" between them); an entry of five fields gets an empty
// limit. nullopt for any other field count: such entries are ignored.
[[nodiscard]] std::optional<std::vector<std::wstring>> SplitPrerequisiteEntry(const std::wstring& entry);

// Whether an entry whose platform field is `platform` (upper-cased) applies to this Windows:
// "32-BIT" only to 32-bit Windows, "64-BIT" only to 64-bit Windows, anything else everywhere.
[[nodiscard]] bool PrerequisiteAppliesHere(const std::wstring& platform);

// Tests the condition once; a registry condition for any Windows reads the setup's own view (the
// 64-bit one when `setup64Bit`). Registry keys are opened read-only and closed before it returns.
[[nodiscard]] bool PrerequisiteHolds(const PrerequisiteCondition& condition, bool setup64Bit);

// Of a registry subject "ROOT\key path\value name": the key path (`wantKeyPath`) or the value
// name. A remainder without "\" is both; a subject ending in "\" names the default value.
[[nodiscard]] std::wstring SplitRegistryPath(const std::wstring& subject, bool wantKeyPath);

// The text of a registry value as the conditions compare it: strings as stored, double words
// as signed decimal, anything else as "01,AB,FF".
[[nodiscard]] std::wstring RegistryDataText(const RegistryValue& value);

// Offers the missing product (message 8, Yes/No, without owner). True when its installer was
// run from disk, so that the condition is worth testing again. A silent run starts the installer
// without asking.
[[nodiscard]] bool AskInstallPrerequisite(RunState& run, const std::wstring& productName, const std::wstring& installer);

// Returns when the entry is ignored, does not apply to this Windows, or its condition holds
// (at once or after installers the user let run); otherwise ends the run with AbortSetup.
void CheckPrerequisite(RunState& run, const std::wstring& entry);

}  // namespace qz
