/*
 * Tests a setup's prerequisites and runs the installer of one that is missing. CheckPrerequisite
 * splits an entry, passes over one for another platform, expands its variables, then alternates
 * between PrerequisiteHolds and AskInstallPrerequisite until the condition holds or AbortSetup
 * ends the run by throwing. File, folder and variable conditions are decided directly, registry
 * conditions by RegistryConditionHolds. A condition of unknown kind or with an unknown registry
 * root counts as met, so it does not block the setup.
 */
#include "system/Prerequisites.h"

#include <windows.h>

#include <cstring>
#include <string_view>

#include "config/Language.h"
#include "config/Variables.h"
#include "core/lists/EntryList.h"
#include "core/text/TextRules.h"
#include "core/versions/Version.h"
#include "platform/FileIO.h"
#include "run/MessagePump.h"
#include "run/RunEnd.h"
#include "run/RunState.h"
#include "run/UserPrompts.h"
#include "system/FileVersion.h"
#include "system/Programs.h"
#include "system/SystemInfo.h"

namespace qz {

namespace {

// PrerequisiteHolds names the kinds up to VariableAtMost and sends the rest to the registry test.
// A new kind that does not concern the registry needs its own case there.
enum class Kind {
    FileExists,
    FileMissing,
    FolderExists,
    FolderMissing,
    FileVersionAtLeast,
    FileVersionAtMost,
    VariableAtLeast,
    VariableAtMost,
    KeyExists,
    KeyMissing,
    ValueExists,
    ValueMissing,
    ValueContains,
    ValueLacks,
    ValueAtLeast,
    ValueAtMost,
};

// The configuration's spelling of each kind ("CONTENT" included).
constexpr struct {
    // Must be in capitals: CheckPrerequisite converts the entry's kind to upper case, and the
    // lookup compares exactly.
    std::wstring_view name;
    Kind kind;
} kKinds[] = {
    {L"FILE EXISTS", Kind::FileExists},
    {L"FILE DOESN'T EXIST", Kind::FileMissing},
    {L"FOLDER EXISTS", Kind::FolderExists},
    {L"FOLDER DOESN'T EXIST", Kind::FolderMissing},
    {L"FILE VERSION GREATER OR EQUAL", Kind::FileVersionAtLeast},
    {L"FILE VERSION LESS OR EQUAL", Kind::FileVersionAtMost},
    {L"VARIABLE GREATER OR EQUAL", Kind::VariableAtLeast},
    {L"VARIABLE LESS OR EQUAL", Kind::VariableAtMost},
    {L"REGISTRY KEY EXISTS", Kind::KeyExists},
    {L"REGISTRY KEY DOESN'T EXIST", Kind::KeyMissing},
    {L"REGISTRY VALUE EXISTS", Kind::ValueExists},
    {L"REGISTRY VALUE DOESN'T EXIST", Kind::ValueMissing},
    {L"REGISTRY VALUE CONTENTS", Kind::ValueContains},
    {L"REGISTRY VALUE DOESN'T CONTENT", Kind::ValueLacks},
    {L"REGISTRY VALUE GREATER OR EQUAL", Kind::ValueAtLeast},
    {L"REGISTRY VALUE LESS OR EQUAL", Kind::ValueAtMost},
};

std::optional<Kind> KindNamed(std::wstring_view name) {
    for (const auto& entry : kKinds)
        if (entry.name == name) return entry.kind;
    return std::nullopt;
}

// Equal versions pass, because the last argument admits equality: "2.0" satisfies a limit of
// "2.0".
bool AtLeast(const std::wstring& actual, const std::wstring& limit) {
    return CompareVersions(actual, limit, true);
}

// Defined as "not strictly greater", so a version equal to the limit passes here as well.
bool AtMost(const std::wstring& actual, const std::wstring& limit) {
    return !CompareVersions(actual, limit, false);
}

// A file without a version resource counts as version 0.0.0.0.
std::wstring FileVersionOf(const std::wstring& path) {
    std::wstring version = GetFileVersionText(path);
    return version.empty() ? L"0.0.0.0" : version;
}

// Accepts the short and long root names in either case. Any other root gives nullopt, which the
// caller treats as nothing to test.
std::optional<HKEY> RootNamed(const std::wstring& name) {
    const std::wstring upper = UpperCase(name);
    if (upper == L"HKCR" || upper == L"HKEY_CLASSES_ROOT") return HKEY_CLASSES_ROOT;
    if (upper == L"HKCU" || upper == L"HKEY_CURRENT_USER") return HKEY_CURRENT_USER;
    if (upper == L"HKLM" || upper == L"HKEY_LOCAL_MACHINE") return HKEY_LOCAL_MACHINE;
    if (upper == L"HKU" || upper == L"HKEY_USERS") return HKEY_USERS;
    return std::nullopt;
}

// The view follows the entry's platform; an entry for any Windows reads the setup's own view.
REGSAM ConditionAccess(const std::wstring& platform, bool setup64Bit) {
    // For example, "ANY" in a 64-bit setup reads the 64-bit view, while "32-BIT" does not,
    // whatever the setup is. The platform must already be in upper case.
    return RegistryReadAccess(platform == L"64-BIT" || (platform == L"ANY" && setup64Bit));
}

// Key conditions treat everything after the root as the key; value conditions split off the last
// part as the value's name. The data is read only once the value is known to exist.
bool RegistryConditionHolds(Kind kind, const PrerequisiteCondition& condition, bool setup64Bit) {
    const std::wstring& subject = condition.subject;
    const size_t firstSlash = subject.find(L'\\');
    // Without a root and a key there is nothing to test, as with an unknown root.
    if (firstSlash == std::wstring::npos) return true;
    const auto root = RootNamed(subject.substr(0, firstSlash));
    if (!root) return true;
    const REGSAM access = ConditionAccess(condition.platform, setup64Bit);

    RegistryKey key;
    if (kind == Kind::KeyExists || kind == Kind::KeyMissing) {
        const bool opens = key.Open(*root, subject.substr(firstSlash + 1), access);
        // One comparison serves both kinds: KeyExists needs the key to open, KeyMissing needs it
        // not to. A key that cannot be opened for lack of rights therefore counts as missing.
        return opens == (kind == Kind::KeyExists);
    }

    // "HKLM\Software\Demo\Version" gives the value name "Version" and the key "Software\Demo".
    const std::wstring valueName = SplitRegistryPath(subject, false);
    const bool present =
        key.Open(*root, SplitRegistryPath(subject, true), access) && key.ValueExists(valueName);
    if (kind == Kind::ValueExists) return present;
    if (kind == Kind::ValueMissing) return !present;
    // An absent value contains nothing, so ValueLacks holds; ValueContains and the two comparisons
    // fail.
    if (!present) return kind == Kind::ValueLacks;

    const auto value = key.ReadValue(valueName);
    // Data that cannot be read is tested as an empty text.
    const std::wstring data = value ? RegistryDataText(*value) : std::wstring();
    switch (kind) {
        // The search regards case. An empty limit is found in any text, so a present value then
        // satisfies ValueContains and fails ValueLacks.
        case Kind::ValueContains: return data.find(condition.limit) != std::wstring::npos;
        case Kind::ValueLacks: return data.find(condition.limit) == std::wstring::npos;
        case Kind::ValueAtLeast: return AtLeast(data, condition.limit);
        case Kind::ValueAtMost: return AtMost(data, condition.limit);
        default: return true;
    }
}

}  // namespace

std::optional<std::vector<std::wstring>> SplitPrerequisiteEntry(const std::wstring& entry) {
    std::vector<std::wstring> fields = SplitEntry(entry, kEntrySeparator);
    // The splitting drops an empty last field, so a missing limit and an empty one look alike.
    if (fields.size() == 5) fields.emplace_back();
    // Any other number of fields makes CheckPrerequisite pass over the whole entry.
    if (fields.size() != 6) return std::nullopt;
    return fields;
}

// Expects the platform in upper case. Any text other than the two names, "ANY" included, applies
// on every Windows.
bool PrerequisiteAppliesHere(const std::wstring& platform) {
    if (platform == L"64-BIT") return IsWindows64();
    if (platform == L"32-BIT") return !IsWindows64();
    return true;
}

// Drops the root, then cuts the rest at its last backslash: the part before it is the key path,
// the part after it the value name. A subject ending in a backslash gives an empty value name, and
// one without any backslash gives an empty text.
std::wstring SplitRegistryPath(const std::wstring& subject, bool wantKeyPath) {
    const size_t firstSlash = subject.find(L'\\');
    const std::wstring rest =
        firstSlash == std::wstring::npos ? std::wstring() : subject.substr(firstSlash + 1);
    const size_t lastSlash = rest.rfind(L'\\');
    if (lastSlash == std::wstring::npos) return rest;
    return wantKeyPath ? rest.substr(0, lastSlash) : rest.substr(lastSlash + 1);
}

// Turns registry data into the text that limits are compared with: strings as they are, a
// REG_DWORD in decimal, other types as hexadecimal bytes.
std::wstring RegistryDataText(const RegistryValue& value) {
    const auto& data = value.data;
    if (value.type == REG_SZ || value.type == REG_EXPAND_SZ) {
        // The division drops an odd last byte: five bytes make two characters.
        std::wstring text(data.size() / sizeof(wchar_t), L'\0');
        if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
        // Stored strings end with their terminator; the text ends at the first one.
        if (const size_t end = text.find(L'\0'); end != std::wstring::npos) text.resize(end);
        return text;
    }
    // A REG_DWORD that is not four bytes long falls through to the hexadecimal form.
    if (value.type == REG_DWORD && data.size() == sizeof(DWORD)) {
        // Read as signed, so 0xFFFFFFFF becomes "-1" and not "4294967295".
        int32_t number = 0;
        std::memcpy(&number, data.data(), sizeof number);
        return std::to_wstring(number);
    }
    static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring text;
    for (const uint8_t byte : data) {
        // The comma goes before each byte but the first: the bytes 10 and 255 give "0A,FF".
        if (!text.empty()) text.push_back(L',');
        text.push_back(kHex[byte >> 4]);
        text.push_back(kHex[byte & 0x0F]);
    }
    return text;
}

// Expects a condition whose kind and platform are in upper case and whose variables are expanded,
// as CheckPrerequisite builds it.
bool PrerequisiteHolds(const PrerequisiteCondition& condition, bool setup64Bit) {
    const auto kind = KindNamed(condition.kind);
    // An unknown or empty kind cannot be tested: it does not hold the setup back.
    if (!kind) return true;
    const std::wstring& subject = condition.subject;
    switch (*kind) {
        case Kind::FileExists: return FileExists(subject);
        case Kind::FileMissing: return !FileExists(subject);
        case Kind::FolderExists: return DirectoryExists(subject);
        case Kind::FolderMissing: return !DirectoryExists(subject);
        case Kind::FileVersionAtLeast: return AtLeast(FileVersionOf(subject), condition.limit);
        case Kind::FileVersionAtMost: return AtMost(FileVersionOf(subject), condition.limit);
        // The subject is already the variable's value, so it is compared directly as a version.
        case Kind::VariableAtLeast: return AtLeast(subject, condition.limit);
        case Kind::VariableAtMost: return AtMost(subject, condition.limit);
        default: return RegistryConditionHolds(*kind, condition, setup64Bit);
    }
}

// True when the installer was started. False covers both a refusal and a failed start, and the
// caller ends the run on either. A silent run starts the installer without asking.
bool AskInstallPrerequisite(RunState& run, const std::wstring& productName, const std::wstring& installer) {
    if (run.SilentMode) return OpenTarget(run, installer, true, false);
    const int answer = Prompts(run).ShowMessage(FormattedLanguageText(L"Messages", 8, productName),
                                                run.Look.caption, MB_YESNO | MB_ICONWARNING, true);
    return answer == IDYES && OpenTarget(run, installer, true, true);
}

// Returns when the entry does not apply or its condition holds; otherwise leaves by the RunEnd
// exception with exit code 5.
void CheckPrerequisite(RunState& run, const std::wstring& entry) {
    auto fields = SplitPrerequisiteEntry(entry);
    if (!fields) return;
    const std::wstring platform = UpperCase((*fields)[2]);
    if (!PrerequisiteAppliesHere(platform)) return;

    const std::wstring productName = ExpandVariables((*fields)[0]);
    const std::wstring installer = ExpandVariables((*fields)[1]);
    // Expanded once, before the loop, so each cycle tests the same subject and limit.
    const PrerequisiteCondition condition{UpperCase(Trim((*fields)[3])), ExpandVariables((*fields)[4]),
                                          ExpandVariables((*fields)[5]), platform};

    bool installerRan = false;
    for (;;) {
        // Gives an installer that has just ended time to finish its registration.
        Sleep(static_cast<DWORD>(run.CheckCycleDelay.count()));
        // May throw RunEnd itself, when the run was ended inside a window message.
        ProcessMessages();
        // Tested before the first question, so a prerequisite that is already there costs one
        // pause and no box.
        if (PrerequisiteHolds(condition, run.Setup64Bit)) return;
        // Without a user to answer No, an installer that does not help would run forever.
        if (installerRan && run.SilentMode) AbortSetup();
        // With a user present the question returns after each unsuccessful installer, until the
        // condition holds or the answer is No.
        if (!AskInstallPrerequisite(run, productName, installer)) AbortSetup();
        installerRan = true;
    }
}

}  // namespace qz
