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

const IniDocument& Config() { return Run().SetupConfig; }
bool Flag(const wchar_t* key, bool def) { return Config().ReadBool(L"Setup", key, def); }
std::wstring Text(const wchar_t* key, const wchar_t* def = L"") { return Config().ReadString(L"Setup", key, def); }

// A message of the language file with its argument; empty when the file lacks it.
std::wstring Message(int number, std::wstring_view argument = {}) {
    return FormatAndExpand(LanguageText(L"Messages", number, L""), argument);
}

int Ask(const std::wstring& text, unsigned flags) {
    return Prompts().ShowMessage(text, Run().Look.caption, flags, true);
}

void ShowWarning(const std::wstring& text) {
    if (!Run().SilentMode) Ask(text, MB_OK | MB_ICONWARNING);
}

// A message with "?" asks whether to go on (No, or a silent run, ends the run); one without
// states a stop. A translation decides by its wording.
void StopOrAsk(int message, std::wstring_view argument) {
    const std::wstring raw = LanguageText(L"Messages", message, L"");
    const std::wstring text = FormatAndExpand(raw, argument);
    if (raw.find(L'?') == std::wstring::npos) {
        ShowWarning(text);
        AbortSetup();
    }
    if (Run().SilentMode || Ask(text, MB_YESNO | MB_ICONWARNING) != IDYES) AbortSetup();
}

bool HasInternet() {
    const auto& check = Run().InternetCheck;
    return check ? check() : HasInternetConnection();
}

// A runtime that falls short: installed from a file the link names (true: test again), or the
// run ends after the link was opened.
void OfferRuntime(const std::wstring& name, const wchar_t* linkKey) {
    const std::wstring text = Message(7, name);
    // Shown even in a silent run: nothing else can be done about a missing runtime.
    if (Ask(text, MB_YESNO | MB_ICONWARNING) != IDYES) AbortSetup();
    if (!OpenTarget(ExpandVariables(Text(linkKey)), true, true)) AbortSetup();
}

std::wstring LevelNamed(std::span<const std::wstring_view> names, int level) {
    return std::wstring(LevelName(names, level));
}

// One cycle of the repeated checks; false when an installer ran or the user chose Retry, so
// that everything is checked again. A repeated cycle first gives the installer or the closed
// application a moment to settle; the first one does not wait, so that no setup starts slower.
bool RuntimeCyclePasses(bool repeated) {
    if (repeated) std::this_thread::sleep_for(Run().CheckCycleDelay);
    ProcessMessages();
    if (Flag(L"CloseApp", false) && IsProcessRunning(ExpandVariables(Text(L"CloseAppFile")))) {
        if (Run().SilentMode) AbortSetup();
        const std::wstring text = Message(6, ExpandVariables(Text(L"CloseAppText")));
        if (Ask(text, MB_RETRYCANCEL | MB_ICONWARNING) != IDRETRY) AbortSetup();
        return false;
    }
    const int dotNet = Config().ReadInteger(L"Setup", L"dotNETVersion", 0);
    if (Flag(L"dotNET", false) && GetDotNetLevel() < dotNet) {
        OfferRuntime(L".NET Framework " + LevelNamed(DotNetNames, dotNet), L"LinkDN");
        return false;
    }
    struct VersionCheck {
        const wchar_t *flag, *versionKey, *def, *name, *link;
        std::wstring (*installed)();
    };
    const VersionCheck versions[] = {
        {L"IE", L"IEVersion", L"3.0", L"Internet Explorer ", L"LinkIE", GetIEVersion},
        {L"AR", L"ARVersion", L"5.0", L"Adobe Reader ", L"LinkAR", GetReaderVersion},
        {L"Java", L"JavaVersion", L"1.2", L"Java (JRE) ", L"LinkJR", GetJavaVersion},
    };
    for (const VersionCheck& check : versions) {
        const std::wstring required = Text(check.versionKey, check.def);
        if (Flag(check.flag, false) && !IsVersionAtLeast(check.installed(), required)) {
            OfferRuntime(check.name + required, check.link);
            return false;
        }
    }
    const int compact = Config().ReadInteger(L"Setup", L"SQLVersion", 0);
    if (Flag(L"SQL", false) && GetSqlCompactLevel() < compact) {
        OfferRuntime(L"SQL Server Compact " + LevelNamed(SqlCompactNames, compact), L"LinkSQL");
        return false;
    }
    const int express = Config().ReadInteger(L"Setup", L"SQLEVersion", 0);
    if (Flag(L"SQLE", false) && GetSqlServerLevel() < express) {
        OfferRuntime(L"SQL Server Express " + LevelNamed(SqlServerNames, express), L"LinkSQLE");
        return false;
    }
    return true;
}

}  // namespace

std::wstring AllowedWindowsList() {
    std::wstring list;
    for (const AllowedVersion& version : kAllowedVersions)
        if (Config().ReadBool(L"Setup", version.key, false)) list += version.shortName;
    if (list.size() > 1 && list[list.size() - 2] == L',') list.resize(list.size() - 2);
    return list;
}

void CheckRequirements() {
    RunState& run = Run();
    if (run.Setup64Bit && !IsWindows64()) {
        ShowWarning(Message(2));
        AbortSetup();
    }
    if (!Config().ReadBool(L"Setup", run.WindowsName, true)) StopOrAsk(3, AllowedWindowsList());
    if (Flag(L"Admin", true) && !run.IsAdmin) {
        ShowWarning(Message(4));
        AbortSetup();
    }
    if (Flag(L"Internet", false) && !HasInternet()) StopOrAsk(5, L"");
    for (const std::wstring& key : Config().Keys(L"Prerequisites"))
        CheckPrerequisite(Config().ReadString(L"Prerequisites", key));
    for (bool repeated = false; !RuntimeCyclePasses(repeated); repeated = true) {
    }
}

}  // namespace qz
