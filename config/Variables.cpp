/*
 * Supplies the values behind variable names in angle brackets from the run state, the wizard's
 * fields, the registry, the shell and the environment. ExpandVariables hands the text and a
 * RunValues to ExpandVariableText; a built-in variable is asked for by its index, and Compute runs
 * the resolver at that index of kRows. The rows therefore have to stand in the order of
 * kBuiltInVariables. A resolver answers nullopt when this run cannot know the value, which is not
 * the same as an empty text. Nothing is kept between calls except the lookup counter, so a result
 * depends on the state of Run() at that moment.
 */
#include "config/Variables.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <exception>
#include <iterator>

#include "core/versions/Calendar.h"
#include "platform/Clock.h"
#include "run/Clock.h"
#include "run/RunState.h"
#include "core/variables/VariableText.h"
#include "platform/RegistryKey.h"
#include "platform/ShellFolders.h"

namespace qz {
namespace {

using Value = std::optional<std::wstring>;

// Raised by RegistryString, Folder and Directory, before the lookup itself, so failed lookups
// count too. Environment reads and values taken from Run() do not count.
uint64_t systemLookups = 0;

constexpr wchar_t kVersionKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
// Read under HKEY_CURRENT_USER; the same path under HKEY_LOCAL_MACHINE, below, holds the folders
// shared by all users.
constexpr wchar_t kUserShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr wchar_t kCommonShellFolders[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// A string value in the view the setup's bitness asks for, expanded when it is stored as an
// expandable string (Windows keeps "%SystemDrive%\Program Files (x86)" so); nullopt when the
// key or value is missing or holds no string.
std::optional<std::wstring> RegistryString(HKEY root, const wchar_t* key, const wchar_t* name) {
    ++systemLookups;
    RegistryKey k;
    // The view follows Setup64Bit and not the bitness of this process, so a 32-bit process can
    // read the 64-bit keys.
    if (!k.Open(root, key, RegistryReadAccess(Run().Setup64Bit))) return std::nullopt;
    return k.ReadExpandedString(name);
}

std::wstring Folder(int csidl) {
    ++systemLookups;
    return WithoutTrailingBackslash(GetSpecialFolder(csidl));
}

// The first of the folders that is known.
template <class... Folders>
std::wstring FirstFolder(Folders... folders) {
    // The fold calls the folders from left to right and stops calling them once one has given a
    // text. A later, costlier lookup is thus neither made nor counted when an earlier one
    // succeeds; if all are empty, so is the result.
    std::wstring result;
    ((result.empty() ? void(result = folders()) : void()), ...);
    return result;
}

// A folder the registry names, from the first of `names` that holds a text; where none does
// (a 64-bit-only Wine has no 32-bit program folders at all), the folder the shell reports, so
// that a folder is never empty and the paths built on it never relative.
template <class Fallback>
std::wstring RegistryFolder(HKEY root, const wchar_t* key, std::initializer_list<const wchar_t*> names,
                            Fallback fallback) {
    // An empty value is treated like a missing one and the next name is tried. The order of the
    // names is their priority, and the fallback runs only after the last of them has failed.
    for (const wchar_t* name : names)
        if (auto value = RegistryString(root, key, name); value && !value->empty()) return *value;
    return fallback();
}

// The program folders as the shell knows them. A 32-bit process on 64-bit Windows is shown
// the 32-bit folders; the environment names the native ones for it.
std::wstring NativeProgramFiles() {
    return FirstFolder([] { return ReadEnvironmentVariable(L"ProgramW6432"); },
                       [] { return Folder(CSIDL_PROGRAM_FILES); });
}
std::wstring X86ProgramFiles() {
    // CSIDL_PROGRAM_FILESX86 can come back empty, as on a 32-bit system, where the plain program
    // folder is the 32-bit one already.
    return FirstFolder([] { return Folder(CSIDL_PROGRAM_FILESX86); }, [] { return Folder(CSIDL_PROGRAM_FILES); });
}
std::wstring NativeCommonFiles() {
    return FirstFolder([] { return ReadEnvironmentVariable(L"CommonProgramW6432"); },
                       [] { return Folder(CSIDL_PROGRAM_FILES_COMMON); });
}
std::wstring X86CommonFiles() {
    return FirstFolder([] { return Folder(CSIDL_PROGRAM_FILES_COMMONX86); },
                       [] { return Folder(CSIDL_PROGRAM_FILES_COMMON); });
}
// The program folders of the view the setup reads.
std::wstring ViewProgramFiles() {
    // Has to choose by the same flag as RegistryString; otherwise the fallback would name the
    // folder of the other bitness than the registry value it stands in for.
    return Run().Setup64Bit ? NativeProgramFiles() : X86ProgramFiles();
}
std::wstring ViewCommonFiles() {
    return Run().Setup64Bit ? NativeCommonFiles() : X86CommonFiles();
}

// The fallback is a plain function pointer and is called only when none of the names gives a text,
// so passing it costs no lookup.
std::wstring VersionFolder(std::initializer_list<const wchar_t*> names, std::wstring (*fallback)()) {
    return RegistryFolder(HKEY_LOCAL_MACHINE, kVersionKey, names, fallback);
}

// The registry text wins over the shell's answer; `csidl` has to name the same folder as `name`,
// since either may supply the value.
std::wstring UserShellFolder(const wchar_t* name, int csidl) {
    return RegistryFolder(HKEY_CURRENT_USER, kUserShellFolders, {name}, [csidl] { return Folder(csidl); });
}

std::wstring CommonShellFolder(const wchar_t* name, int csidl) {
    return RegistryFolder(HKEY_LOCAL_MACHINE, kCommonShellFolders, {name}, [csidl] { return Folder(csidl); });
}

// A directory call into a buffer of `size` characters; empty when it fails or does not fit.
template <class Call>
std::wstring Directory(Call call, UINT size) {
    // Counted once per call, whether or not the directory is then found.
    ++systemLookups;
    // Holds MAX_PATH + 1 characters, so `size` must not be larger than that; the callers here pass
    // MAX_PATH or 255.
    wchar_t buffer[MAX_PATH + 1] = {};
    const UINT n = call(buffer, size);
    // On success these Windows calls return the length without the closing NUL; when the buffer is
    // too small they return the size needed, NUL included. With a size of 260, a path of 259
    // characters returns 259 and is taken, while one of 260 returns 261 and gives an empty text.
    // Zero means that the call failed.
    return n > 0 && n < size ? WithoutTrailingBackslash(std::wstring(buffer, n)) : std::wstring();
}

// The row for "<SystemDrive>" takes the first two characters of this, "C:" from "C:\Windows"; an
// empty result stays empty there, because substr(0, 2) accepts an empty text.
std::wstring WindowsDir() {
    return Directory([](wchar_t* b, UINT n) { return GetWindowsDirectoryW(b, n); }, MAX_PATH);
}

// The size is the caller's limit on the path: with 255, a path of 255 or more characters gives an
// empty text.
std::wstring SystemDir(UINT size) {
    return Directory([](wchar_t* b, UINT n) { return GetSystemDirectoryW(b, n); }, size);
}

std::wstring TempDir() {
    // GetTempPathW takes the size before the buffer, the reverse of the two calls above, and ends
    // its path with a backslash, which Directory removes.
    return Directory([](wchar_t* b, UINT n) { return static_cast<UINT>(GetTempPathW(n, b)); }, MAX_PATH);
}

// Gives an empty text when the key is missing, so such a variable is replaced by nothing instead
// of being left standing as a name.
std::wstring SetupText(const wchar_t* key) {
    return Run().SetupConfig.ReadString(L"Setup", key);
}

// The wizard's fields; a run without them cannot say what the user entered.
const WizardFields* Fields() {
    return Run().Fields;
}

// Takes a pointer to the member function to read, so that the check for a run without fields
// stands in one place. Without fields the answer is nullopt and not an empty text, which would
// claim that the user had left the field blank.
Value FieldText(std::wstring (WizardFields::*read)() const) {
    const WizardFields* fields = Fields();
    if (!fields) return std::nullopt;
    return (fields->*read)();
}

std::wstring CommonDocuments() {
    return CommonShellFolder(L"Common Documents", CSIDL_COMMON_DOCUMENTS);
}

// A built-in variable's name and the function that computes it. The resolver is a plain function
// pointer so that the table can be constexpr; a row's lambda therefore cannot capture anything and
// gets its data from Run() or the system.
struct Row {
    std::wstring_view name;
    Value (*resolve)();
};

// In the order of kBuiltInVariables, which the static_assert below holds it to.
constexpr Row kRows[] = {
    {L"<ProgramFiles>", []() -> Value { return VersionFolder({L"ProgramFilesDir"}, ViewProgramFiles); }},
    {L"<CommonFiles>", []() -> Value { return VersionFolder({L"CommonFilesDir"}, ViewCommonFiles); }},
    {L"<WindowsDir>", []() -> Value { return WindowsDir(); }},
    {L"<SystemDir>", []() -> Value { return SystemDir(MAX_PATH); }},
    {L"<TempDir>", []() -> Value { return TempDir(); }},
    {L"<FontsDir>", []() -> Value { return Folder(CSIDL_FONTS); }},
    {L"<MyDocuments>", []() -> Value { return Folder(CSIDL_PERSONAL); }},
    {L"<SystemDrive>", []() -> Value { return WindowsDir().substr(0, 2); }},
    {L"<CurrentDir>", []() -> Value { return ParentFolderOf(Run().ExePath); }},
    {L"<InstallDir>", []() -> Value { return FieldText(&WizardFields::InstallDir); }},
    {L"<SentTo>", []() -> Value { return Folder(CSIDL_SENDTO); }},
    {L"<Favorites>", []() -> Value { return Folder(CSIDL_FAVORITES); }},
    {L"<CommonFavorites>", []() -> Value { return Folder(CSIDL_COMMON_FAVORITES); }},
    {L"<Templates>", []() -> Value { return Folder(CSIDL_TEMPLATES); }},
    {L"<AppData>", []() -> Value { return Folder(CSIDL_APPDATA); }},
    {L"<LocalSettings>", []() -> Value {
         // "Local Settings" is asked for first, and "Local AppData" stands in where it is missing
         // or empty.
         return RegistryFolder(HKEY_CURRENT_USER, kUserShellFolders, {L"Local Settings", L"Local AppData"},
                               [] { return Folder(CSIDL_LOCAL_APPDATA); });
     }},
    {L"<UserProfile>", []() -> Value { return ParentFolderOf(Folder(CSIDL_DESKTOP)); }},
    {L"<Desktop>", []() -> Value { return Folder(CSIDL_DESKTOP); }},
    {L"<StartMenu>", []() -> Value { return Folder(CSIDL_STARTMENU); }},
    {L"<ProgramsMenu>", []() -> Value { return Folder(CSIDL_PROGRAMS); }},
    {L"<StartUp>", []() -> Value { return Folder(CSIDL_STARTUP); }},
    {L"<CommonDesktop>", []() -> Value { return Folder(CSIDL_COMMON_DESKTOPDIRECTORY); }},
    {L"<CommonStartMenu>", []() -> Value { return Folder(CSIDL_COMMON_STARTMENU); }},
    {L"<CommonProgramsMenu>", []() -> Value { return Folder(CSIDL_COMMON_PROGRAMS); }},
    {L"<CommonStartUp>", []() -> Value { return Folder(CSIDL_COMMON_STARTUP); }},
    {L"<ProgramGroup>", []() -> Value {
         const WizardFields* fields = Fields();
         // Checked before the folder is looked up, so that a run without fields makes no shell
         // lookup for a value it cannot complete.
         if (!fields) return std::nullopt;
         // The group's parent follows the kind of installation: the user's own Programs menu for a
         // per-user one, the common menu otherwise.
         return Folder(Run().PerUserInstall ? CSIDL_PROGRAMS : CSIDL_COMMON_PROGRAMS) + L"\\" +
                fields->ProgramGroup();
     }},
    {L"<QuickLaunch>", []() -> Value { return Folder(CSIDL_APPDATA) + L"\\Microsoft\\Internet Explorer\\Quick Launch"; }},
    {L"<AppName>", []() -> Value { return SetupText(L"AppName"); }},
    {L"<AppVersion>", []() -> Value { return SetupText(L"AppVersion"); }},
    {L"<CompanyName>", []() -> Value { return SetupText(L"CompanyName"); }},
    {L"<WebSite>", []() -> Value { return SetupText(L"WebSite"); }},
    {L"<SupportLink>", []() -> Value { return SetupText(L"SupportLink"); }},
    {L"<UserName>", []() -> Value { return FieldText(&WizardFields::UserName); }},
    {L"<UserCompany>", []() -> Value { return FieldText(&WizardFields::UserCompany); }},
    {L"<Date>", []() -> Value { return ShortDateText(LocalNow()); }},
    {L"<LocalAppData>", []() -> Value { return Folder(CSIDL_LOCAL_APPDATA); }},
    {L"<CommonAppData>", []() -> Value { return Folder(CSIDL_COMMON_APPDATA); }},
    {L"<CommonMyDocuments>", []() -> Value { return CommonDocuments(); }},
    {L"<CommonTemplates>", []() -> Value { return CommonShellFolder(L"Common Templates", CSIDL_COMMON_TEMPLATES); }},
    {L"<AllUserProfile>", []() -> Value { return ParentFolderOf(Folder(CSIDL_COMMON_DESKTOPDIRECTORY)); }},
    {L"<CustomUserInfo>", []() -> Value { return FieldText(&WizardFields::CustomUserInfo); }},
    {L"<Language>", []() -> Value { return CurrentLanguageName(Run()); }},
    {L"<Lng>", []() -> Value { return Run().LanguageStrings.ReadString(L"Info", L"lng"); }},
    {L"<LngID>", []() -> Value { return Run().LanguageStrings.ReadString(L"Info", L"id"); }},
    {L"<SetupTempDir>", []() -> Value { return Run().SetupTempDir; }},
    {L"<SystemLngID>", []() -> Value { return std::to_wstring(static_cast<unsigned>(GetSystemDefaultLangID())); }},
    {L"<BuildDate>", []() -> Value { return SetupText(L"BuildDate"); }},
    {L"<SetupExe>", []() -> Value { return Run().ExePath; }},
    {L"<ProgramFiles64>", []() -> Value {
         // "ProgramW6432Dir" names the 64-bit folder in either registry view; "ProgramFilesDir"
         // depends on the view and is therefore asked second.
         return VersionFolder({L"ProgramW6432Dir", L"ProgramFilesDir"}, NativeProgramFiles);
     }},
    {L"<InstallDrive>", []() -> Value {
         const WizardFields* fields = Fields();
         if (!fields) return std::nullopt;
         return InstallDriveOf(fields->InstallDir());
     }},
    {L"<SystemDir64>", []() -> Value { return SystemDir(255); }},
    {L"<ProgramFiles86>", []() -> Value {
         // The value named "(x86)" exists on 64-bit Windows; on a 32-bit one "ProgramFilesDir"
         // already names the 32-bit folder.
         return VersionFolder({L"ProgramFilesDir (x86)", L"ProgramFilesDir"}, X86ProgramFiles);
     }},
    {L"<UserProfileName>", []() -> Value { return LastComponentOf(ParentFolderOf(Folder(CSIDL_DESKTOP))); }},
    {L"<GUID>", []() -> Value { return SetupText(L"GUID"); }},
    {L"<MyPictures>", []() -> Value { return UserShellFolder(L"My Pictures", CSIDL_MYPICTURES); }},
    {L"<MyMusic>", []() -> Value { return UserShellFolder(L"My Music", CSIDL_MYMUSIC); }},
    {L"<CommonPictures>", []() -> Value { return CommonShellFolder(L"CommonPictures", CSIDL_COMMON_PICTURES); }},
    {L"<CommonMusic>", []() -> Value { return CommonShellFolder(L"CommonMusic", CSIDL_COMMON_MUSIC); }},
    {L"<CommonDocuments>", []() -> Value { return CommonDocuments(); }},
    {L"<FormatDate>", []() -> Value { return DateText(LocalNow()); }},
    {L"<SetupFile>", []() -> Value { return LastComponentOf(Run().ExePath); }},
    {L"<MainExecutable>", []() -> Value { return Run().MainExecutable; }},
    {L"<Windows>", []() -> Value { return Run().WindowsName; }},
    {L"<WindowsVersion>", []() -> Value { return Run().WindowsVersion; }},
    {L"<AppNameVersion>", []() -> Value { return Run().AppNameVersion; }},
};

// Evaluated by the static_assert, so a row that is added, moved or misspelled stops the build. The
// sizes are compared first, so that the loop cannot index past the end of kRows.
constexpr bool RowsFollowTheTable() {
    if (std::size(kRows) != kBuiltInVariables.size()) return false;
    for (size_t i = 0; i < kBuiltInVariables.size(); ++i)
        if (kRows[i].name != kBuiltInVariables[i]) return false;
    return true;
}
static_assert(RowsFollowTheTable(), "one resolver per built-in variable, in table order");

// Runs one resolver. `index` is a position in kBuiltInVariables and is not checked here. A
// standard exception, such as a failed allocation, becomes nullopt, so one variable that cannot be
// computed does not end the expansion of the whole text.
Value Compute(size_t index) {
    try {
        return kRows[index].resolve();
    } catch (const std::exception&) {
        return std::nullopt;  // the name stays in the text
    }
}

// The run's side of VariableValues. It has no state of its own: each member reads Run() or the
// system when it is asked, so a fresh object per expansion costs nothing.
class RunValues final : public VariableValues {
public:
    const std::vector<std::wstring>& UserVariables() const override { return Run().UserVariables; }
    Value BuiltIn(size_t index) const override { return Compute(index); }
    std::wstring Environment(const std::wstring& name) const override { return ReadEnvironmentVariable(name); }
    std::wstring ExitCode() const override { return Run().LastExitCode; }
    void ExpansionStopped(std::wstring_view text, size_t length) const override {
        // Only the start of the text is logged, since a text whose expansion was stopped may be
        // very long; substr shortens the count itself when the text has fewer than 80 characters.
        constexpr size_t kShown = 80;
        Run().Log.AddLogLine(L"Variable expansion stopped at " + std::to_wstring(length) +
                             L" characters: " + std::wstring(text.substr(0, kShown)));
    }
};

}  // namespace

std::wstring ExpandVariables(std::wstring_view text) {
    return ExpandVariableText(text, RunValues());
}

std::wstring FormatAndExpand(std::wstring_view format, std::wstring_view argument) {
    // The argument is put in before the expansion, so a variable name inside the argument is
    // replaced as well. With the format "%s\data" and the argument "<InstallDir>", the text that
    // is expanded is "<InstallDir>\data".
    return ExpandVariables(FormatText(format, argument));
}

std::wstring FormatAndExpand(std::wstring_view format, std::initializer_list<std::wstring_view> arguments) {
    return ExpandVariables(FormatText(format, arguments));
}

// Looks only at the built-in variables; the user variables and the environment are not asked.
std::optional<std::wstring> ResolveBuiltInVariable(std::wstring_view name) {
    const auto index = BuiltInVariableIndex(name);
    if (!index) return std::nullopt;
    Value value = Compute(*index);
    // The value is moved out and back in only when there is one; nullopt passes through unchanged.
    if (value) *value = WithoutTrailingBackslash(std::move(*value));
    return value;
}

// The count only grows, so a caller learns what an expansion cost by comparing the readings before
// and after it.
uint64_t BuiltInSystemLookups() {
    return systemLookups;
}

}  // namespace qz
