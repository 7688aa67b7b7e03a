/*
 * Reads the registry to find which runtimes are installed, answering with a level number for .NET
 * and the SQL products and with a version text for Reader, Java and Internet Explorer. The caller
 * compares either one with the configured minimum. Each probe opens its keys afresh and keeps
 * nothing between calls, so a repeated check sees what an installer has just added. Where several
 * entries match, the order of the steps and table rows decides the level, as a later match
 * replaces an earlier one.
 */
#include "system/RuntimeProbes.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/RegistryKey.h"

namespace qz {

namespace {

// A double-word value: absent, present with its number, or unreadable (another type, an
// access error).
struct DwordRead {
    bool exists = false;
    // Stays true for an absent value, so that callers can skip a missing value but stop at one
    // they cannot read.
    bool readable = true;
    DWORD value = 0;
};

DwordRead ReadDwordValue(const RegistryKey& key, const std::wstring& name) {
    DwordRead read;
    // Existence is tested first because an empty result of ReadDword alone would not tell a
    // missing value from an unreadable one.
    if (!key.ValueExists(name)) return read;
    read.exists = true;
    const auto value = key.ReadDword(name);
    read.readable = value.has_value();
    if (value) read.value = *value;
    return read;
}

// A text value; a value of another type counts as absent.
std::optional<std::wstring> ReadText(HKEY root, const std::wstring& subKey, const std::wstring& name,
                                     REGSAM access) {
    RegistryKey key;
    if (!key.Open(root, subKey, access)) return std::nullopt;
    return key.ReadString(name);
}

// A key that cannot be opened gives an empty list, so the version probes fall back to their
// starting answer.
std::vector<std::wstring> SubKeysOf(const std::wstring& subKey, REGSAM access) {
    RegistryKey key;
    if (!key.Open(HKEY_LOCAL_MACHINE, subKey, access)) return {};
    return key.SubKeyNames();
}

struct PrefixLevel {
    std::wstring_view prefix;
    int level;
};

// Every prefix that `version` begins with sets its level, in table order: the last match wins.
int MatchPrefixes(const std::wstring& version, std::span<const PrefixLevel> table, int level) {
    // Rows must run from general to specific. "9.00.4035" matches "9.0" (level 0) and then
    // "9.00.4" (level 3), so 3 stays; in the reverse order it would end at 0. A version that
    // matches no row keeps the level passed in.
    for (const auto& row : table)
        if (version.starts_with(row.prefix)) level = row.level;
    return level;
}

}  // namespace

// Walks the framework keys from oldest to newest and returns the level of the last step that
// matched, which is not necessarily the highest one found.
int GetDotNetLevel(bool setup64Bit) {
    const REGSAM access = RegistryReadAccess(setup64Bit);
    int level = kNotInstalled;

    struct Step {
        const wchar_t* key;
        const wchar_t* value;
        int level;
    };
    // Later steps overwrite earlier ones, also with a lower level: the 3.5 client profile
    // (step 6) replaces a full 3.5 SP1 found before it.
    static constexpr Step kSteps[] = {
        {L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v1.1.4322", L"Install", 1},
        {L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v2.0.50727", L"Install", 2},
        {L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v3.0\\Setup", L"InstallSuccess", 3},
        {L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v3.5", L"Install", 4},
        {L"SOFTWARE\\Microsoft\\NET Framework Setup\\DotNetClient\\v3.5", L"Install", 5},
        {L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v4\\Client", L"Install", 7},
        {L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v4\\Full", L"Install", 8},
    };
    // The 4.5 family shares the key of 4.0 Full and tells itself apart by its release number.
    static constexpr struct {
        // Ascending thresholds, each a minimum: release 378700 passes the first two rows and gives
        // level 10. A number below the first row leaves level 8.
        DWORD release;
        int level;
    } kReleases[] = {{378389, 9}, {378675, 10}, {378758, 10}, {379893, 11}};

    // For 1.0 the key's existence is enough. It is tested before the steps so that any later
    // framework replaces level 0.
    if (RegistryKey::Exists(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\.NETFramework\\Policy\\v1.0", access))
        level = 0;
    for (const Step& step : kSteps) {
        RegistryKey key;
        if (!key.Open(HKEY_LOCAL_MACHINE, step.key, access)) continue;
        // A value that cannot be read ends the probe with what was found so far.
        const DwordRead installed = ReadDwordValue(key, step.value);
        if (!installed.readable) return level;
        if (!installed.exists || installed.value != 1) continue;
        level = step.level;
        // The service pack is stored beside the 3.5 install flag, so it is read from the key still
        // open. SP equal to 1 raises 4 to 6; a missing or different number leaves 4.
        if (step.level == 4) {
            const DwordRead servicePack = ReadDwordValue(key, L"SP");
            if (!servicePack.readable) return level;
            if (servicePack.exists && servicePack.value == 1) level = 6;
        } else if (step.level == 8) {
            const DwordRead release = ReadDwordValue(key, L"Release");
            if (!release.readable) return level;
            if (release.exists)
                for (const auto& row : kReleases)
                    if (release.value >= row.release) level = row.level;
        }
    }
    return level;
}

// Picks the subkey with the highest number, or "0.0" when none qualifies. Names are compared as
// numbers because as text "9.0" would sort after "10.0".
std::wstring GetReaderVersion() {
    std::wstring answer = L"0.0";
    double best = 0;
    for (const std::wstring& name :
         SubKeysOf(L"SOFTWARE\\Adobe\\Acrobat Reader", RegistryReadAccess(false))) {
        const auto number = ParseDecimal(name);
        if (!number || *number <= best) continue;
        // Keeps the full number of the name, not the shortened answer: after "11.05" a subkey
        // "11.01" is still the lower one.
        best = *number;
        // Major and the first digit of the minor: "10.0" stays, "11.05" gives "11.0". A name
        // without a minor stays whole, so that "2015" does not shrink to "2".
        const size_t dot = name.find(L'.');
        answer = dot == std::wstring::npos ? name : name.substr(0, dot + 2);
    }
    return answer;
}

// Returns the highest version among the subkeys, cut to three characters, or "0.0" when none
// qualifies.
std::wstring GetJavaVersion(bool setup64Bit) {
    std::wstring answer = L"0.0";
    double best = 0;
    const REGSAM access = RegistryReadAccess(setup64Bit);
    for (const std::wstring& name : SubKeysOf(L"SOFTWARE\\JavaSoft\\Java Runtime Environment", access)) {
        // Only the 1.x naming: "1.8" and "1.8.0_45" both give 1.8.
        if (name.size() <= 2 || name[1] != L'.') continue;
        const std::wstring version = name.substr(0, 3);
        const auto number = ParseDecimal(version);
        // Several subkeys can shorten to the same version; an equal number changes nothing.
        if (!number || *number <= best) continue;
        best = *number;
        answer = version;
    }
    return answer;
}

// Gives an empty text, not "0.0", when the key cannot be opened or holds neither value. The order
// of the two reads matters: "svcVersion" replaces "Version" when both are present.
std::wstring GetIEVersion(bool setup64Bit) {
    RegistryKey key;
    const REGSAM access = RegistryReadAccess(setup64Bit);
    if (!key.Open(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Internet Explorer", access)) return {};
    std::wstring answer;
    if (auto version = key.ReadString(L"Version")) answer = *version;
    // From version 10 on "Version" keeps a 9.x number; the real one is "svcVersion".
    if (auto version = key.ReadString(L"svcVersion")) answer = *version;
    return answer;
}

// Levels 0 to 2 are version 3.5 without a service pack, with the first and with the second; 3 is
// version 4, which wins when both are installed.
int GetSqlCompactLevel(bool setup64Bit) {
    const REGSAM access = RegistryReadAccess(setup64Bit);
    int level = kNotInstalled;
    {
        RegistryKey key;
        if (key.Open(HKEY_LOCAL_MACHINE,
                     L"SOFTWARE\\Microsoft\\Microsoft SQL Server Compact Edition\\v3.5\\ENU", access)) {
            const auto version = key.ReadString(L"DesktopRuntimeVersion");
            // The service pack counts only once the runtime version itself is confirmed; a
            // leftover key without it stays at not installed.
            if (version && version->starts_with(L"3.5")) {
                level = 0;
                const auto servicePack = key.ReadString(L"DesktopRuntimeServicePackLevel");
                if (servicePack && servicePack->starts_with(L"1")) level = 1;
                if (servicePack && servicePack->starts_with(L"2")) level = 2;
            }
        }
    }
    const auto version4 =
        ReadText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Microsoft SQL Server Compact Edition\\v4.0\\ENU",
                 L"DesktopRuntimeVersion", access);
    if (version4 && version4->starts_with(L"4.")) level = 3;
    return level;
}

// Asks the client tools of each generation first and the SQLEXPRESS instance only when they give
// no level. Both use the same scale from 0 to 14, so the caller need not know which source
// answered.
int GetSqlServerLevel(bool setup64Bit) {
    const REGSAM access = RegistryReadAccess(setup64Bit);
    static constexpr PrefixLevel k2005[] = {
        {L"9.0", 0}, {L"9.00.2", 1}, {L"9.00.3", 2}, {L"9.00.4", 3}, {L"9.00.5", 4}};
    static constexpr PrefixLevel k2008[] = {{L"10.0", 5},  {L"10.00.2", 6},  {L"10.00.4", 7}, {L"10.00.5", 8},
                                            {L"10.50", 9}, {L"10.50.2", 10}, {L"10.50.4", 11}};
    // The third build digit is matched in both spellings, "11.0.3" and "11.00.3", and gives 13
    // either way.
    static constexpr PrefixLevel k2012[] = {{L"11.", 12}, {L"11.0.3", 13}, {L"11.00.3", 13}};
    static constexpr PrefixLevel k2014[] = {{L"12.", 14}};
    // The Express instance reports 2008 R2 as "10.5", without the client tools' "10.50".
    static constexpr PrefixLevel kExpress[] = {
        {L"9.0", 0},     {L"9.00.2", 1},  {L"9.00.3", 2},   {L"9.00.4", 3},
        {L"9.00.5", 4},  {L"10.0", 5},    {L"10.00.2", 6},  {L"10.00.4", 7},
        {L"10.00.5", 8}, {L"10.5", 9},    {L"10.50.2", 10}, {L"10.50.4", 11},
        {L"11.", 12},    {L"11.0.3", 13}, {L"11.00.3", 13}, {L"12.", 14}};
    static constexpr struct {
        const wchar_t* key;
        std::span<const PrefixLevel> prefixes;
    } kClientTools[] = {
        {L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\90\\Tools\\ClientSetup\\CurrentVersion", k2005},
        {L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\100\\Tools\\ClientSetup\\CurrentVersion", k2008},
        {L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\110\\Tools\\ClientSetup\\CurrentVersion", k2012},
        {L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\120\\Tools\\ClientSetup\\CurrentVersion", k2014},
    };

    int level = kNotInstalled;
    for (const auto& tools : kClientTools) {
        const auto version = ReadText(HKEY_LOCAL_MACHINE, tools.key, L"CurrentVersion", access);
        // The level found so far is passed on, so newer tools replace older ones: 2005 tools at 3
        // and 2012 tools at 12 give 12. An unknown version text leaves the earlier result
        // standing.
        if (version) level = MatchPrefixes(*version, tools.prefixes, level);
    }
    if (level != kNotInstalled) return level;
    const auto express =
        ReadText(HKEY_LOCAL_MACHINE,
                 L"SOFTWARE\\Microsoft\\Microsoft SQL Server\\SQLEXPRESS\\MSSQLServer\\CurrentVersion",
                 L"CurrentVersion", access);
    // Level is still kNotInstalled here, so an instance whose version matches no prefix counts as
    // not installed.
    return express ? MatchPrefixes(*express, kExpress, level) : level;
}

}  // namespace qz
