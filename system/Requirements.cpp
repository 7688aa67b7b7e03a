#include "system/Requirements.h"

#include <windows.h>

#include <array>
#include <span>
#include <thread>

#include "config/Language.h"
#include "config/Variables.h"
#include "run/MessagePump.h"
#include "run/RunEnd.h"
#include "run/RunState.h"
#include "run/UserPrompts.h"
#include "system/Prerequisites.h"
#include "system/Programs.h"
#include "system/RuntimeProbes.h"
#include "system/SystemInfo.h"

namespace qz {
namespace {

struct AllowedVersion {
    std::wstring_view key, shortName;
};
constexpr std::array<AllowedVersion, 10> kAllowedVersions{{
    {L"Windows XP", L"XP, "},
    {L"Windows Vista", L"Vista, "},
    {L"Windows 7", L"7, "},
    {L"Windows 8", L"8, "},
    {L"Windows 8.1", L"8.1, "},
    {L"Windows Server 2003", L"Server 2003, "},
    {L"Windows Server 2008", L"Server 2008, "},
    {L"Windows Server 2008 R2", L"Server 2008 R2, "},
    {L"Windows Server 2012", L"Server 2012, "},
    {L"Windows Server 2012 R2", L"Server 2012 R2, "},
}};

bool Flag(const RunState& run, const wchar_t* key, bool def) { return run.SetupConfig.ReadBool(L"Setup", key, def); }
std::wstring Text(const RunState& run, const wchar_t* key, const wchar_t* def = L"") {
    return run.SetupConfig.ReadString(L"Setup", key, def);
}

// A message of the language file with its argument; empty when the file lacks it.
std::wstring Message(int number, std::wstring_view argument = {}) {
    return FormatAndExpand(LanguageText(L"Messages", number, L""), argument);
}

int Ask(const RunState& run, const std::wstring& text, unsigned flags) {
    return Prompts(run).ShowMessage(text, run.Look.caption, flags, true);
}

void ShowWarning(const RunState& run, const std::wstring& text) {
    if (!run.SilentMode) Ask(run, text, MB_OK | MB_ICONWARNING);
}

// A message with "?" asks whether to go on (No, or a silent run, ends the run); one without
// states a stop. A translation decides by its wording.
void StopOrAsk(const RunState& run, int message, std::wstring_view argument) {
    const std::wstring raw = LanguageText(L"Messages", message, L"");
    const std::wstring text = FormatAndExpand(raw, argument);
    if (raw.find(L'?') == std::wstring::npos) {
        ShowWarning(run, text);
        AbortSetup();
    }
    if (run.SilentMode || Ask(run, text, MB_YESNO | MB_ICONWARNING) != IDYES) AbortSetup();
}

bool HasInternet(const RunState& run) {
    const auto& check = run.InternetCheck;
    return check ? check() : HasInternetConnection();
}

// A runtime that falls short: installed from a file the link names (true: test again), or the
// run ends after the link was opened.
void OfferRuntime(RunState& run, const std::wstring& name, const wchar_t* linkKey) {
    const std::wstring text = Message(7, name);
    // Shown even in a silent run: nothing else can be done about a missing runtime.
    if (Ask(run, text, MB_YESNO | MB_ICONWARNING) != IDYES) AbortSetup();
    if (!OpenTarget(run, ExpandVariables(Text(run, linkKey)), true, true)) AbortSetup();
}

std::wstring LevelNamed(std::span<const std::wstring_view> names, int level) {
    return std::wstring(LevelName(names, level));
}

// One cycle of the repeated checks; false when an installer ran or the user chose Retry, so
// that everything is checked again. A repeated cycle first gives the installer or the closed
// application a moment to settle; the first one does not wait, so that no setup starts slower.
bool RuntimeCyclePasses(RunState& run, bool repeated) {
    if (repeated) std::this_thread::sleep_for(run.CheckCycleDelay);
    ProcessMessages();
    if (Flag(run, L"CloseApp", false) && IsProcessRunning(ExpandVariables(Text(run, L"CloseAppFile")))) {
        if (run.SilentMode) AbortSetup();
        const std::wstring text = Message(6, ExpandVariables(Text(run, L"CloseAppText")));
        if (Ask(run, text, MB_RETRYCANCEL | MB_ICONWARNING) != IDRETRY) AbortSetup();
        return false;
    }
    const bool setup64Bit = run.Setup64Bit;
    const int dotNet = run.SetupConfig.ReadInteger(L"Setup", L"dotNETVersion", 0);
    if (Flag(run, L"dotNET", false) && GetDotNetLevel(setup64Bit) < dotNet) {
        OfferRuntime(run, L".NET Framework " + LevelNamed(DotNetNames, dotNet), L"LinkDN");
        return false;
    }
    struct VersionCheck {
        const wchar_t *flag, *versionKey, *def, *name, *link;
        std::wstring (*installed)(bool setup64Bit);
    };
    const VersionCheck versions[] = {
        {L"IE", L"IEVersion", L"3.0", L"Internet Explorer ", L"LinkIE", GetIEVersion},
        // Reader has no view to choose: it registers itself in the 32-bit one.
        {L"AR", L"ARVersion", L"5.0", L"Adobe Reader ", L"LinkAR", [](bool) { return GetReaderVersion(); }},
        {L"Java", L"JavaVersion", L"1.2", L"Java (JRE) ", L"LinkJR", GetJavaVersion},
    };
    for (const VersionCheck& check : versions) {
        const std::wstring required = Text(run, check.versionKey, check.def);
        if (Flag(run, check.flag, false) && !IsVersionAtLeast(check.installed(setup64Bit), required)) {
            OfferRuntime(run, check.name + required, check.link);
            return false;
        }
    }
    const int compact = run.SetupConfig.ReadInteger(L"Setup", L"SQLVersion", 0);
    if (Flag(run, L"SQL", false) && GetSqlCompactLevel(setup64Bit) < compact) {
        OfferRuntime(run, L"SQL Server Compact " + LevelNamed(SqlCompactNames, compact), L"LinkSQL");
        return false;
    }
    const int express = run.SetupConfig.ReadInteger(L"Setup", L"SQLEVersion", 0);
    if (Flag(run, L"SQLE", false) && GetSqlServerLevel(setup64Bit) < express) {
        OfferRuntime(run, L"SQL Server Express " + LevelNamed(SqlServerNames, express), L"LinkSQLE");
        return false;
    }
    return true;
}

}  // namespace

std::wstring AllowedWindowsList(const IniDocument& config) {
    std::wstring list;
    for (const AllowedVersion& version : kAllowedVersions)
        if (config.ReadBool(L"Setup", version.key, false)) list += version.shortName;
    if (list.size() > 1 && list[list.size() - 2] == L',') list.resize(list.size() - 2);
    return list;
}

void CheckRequirements(RunState& run) {
    const IniDocument& config = run.SetupConfig;
    if (run.Setup64Bit && !IsWindows64()) {
        ShowWarning(run, Message(2));
        AbortSetup();
    }
    if (!config.ReadBool(L"Setup", run.WindowsName, true)) StopOrAsk(run, 3, AllowedWindowsList(config));
    if (Flag(run, L"Admin", true) && !run.IsAdmin) {
        ShowWarning(run, Message(4));
        AbortSetup();
    }
    if (Flag(run, L"Internet", false) && !HasInternet(run)) StopOrAsk(run, 5, L"");
    for (const std::wstring& key : config.Keys(L"Prerequisites"))
        CheckPrerequisite(run, config.ReadString(L"Prerequisites", key));
    for (bool repeated = false; !RuntimeCyclePasses(run, repeated); repeated = true) {
    }
}

}  // namespace qz
