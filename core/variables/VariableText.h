// The text side of variable expansion: case-insensitive search and replace, the environment
// reference, "%s" formatting, and the order in which variables are replaced. The values come
// through VariableValues, so the order and its consequences hold whatever supplies them.
#pragma once
#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz {

// The built-in variables in the order of replacement. A value inserted by one row is expanded
// by the rows after it only.
inline constexpr std::array<std::wstring_view, 65> kBuiltInVariables = {
    L"<ProgramFiles>", L"<CommonFiles>", L"<WindowsDir>", L"<SystemDir>", L"<TempDir>",
    L"<FontsDir>", L"<MyDocuments>", L"<SystemDrive>", L"<CurrentDir>", L"<InstallDir>",
    L"<SentTo>", L"<Favorites>", L"<CommonFavorites>", L"<Templates>", L"<AppData>",
    L"<LocalSettings>", L"<UserProfile>", L"<Desktop>", L"<StartMenu>", L"<ProgramsMenu>",
    L"<StartUp>", L"<CommonDesktop>", L"<CommonStartMenu>", L"<CommonProgramsMenu>",
    L"<CommonStartUp>", L"<ProgramGroup>", L"<QuickLaunch>", L"<AppName>", L"<AppVersion>",
    L"<CompanyName>", L"<WebSite>", L"<SupportLink>", L"<UserName>", L"<UserCompany>",
    L"<Date>", L"<LocalAppData>", L"<CommonAppData>", L"<CommonMyDocuments>",
    L"<CommonTemplates>", L"<AllUserProfile>", L"<CustomUserInfo>", L"<Language>", L"<Lng>",
    L"<LngID>", L"<SetupTempDir>", L"<SystemLngID>", L"<BuildDate>", L"<SetupExe>",
    L"<ProgramFiles64>", L"<InstallDrive>", L"<SystemDir64>", L"<ProgramFiles86>",
    L"<UserProfileName>", L"<GUID>", L"<MyPictures>", L"<MyMusic>", L"<CommonPictures>",
    L"<CommonMusic>", L"<CommonDocuments>", L"<FormatDate>", L"<SetupFile>",
    L"<MainExecutable>", L"<Windows>", L"<WindowsVersion>", L"<AppNameVersion>"};

// The row of `name` (any case) in kBuiltInVariables, or nullopt.
[[nodiscard]] std::optional<size_t> BuiltInVariableIndex(std::wstring_view name);

// A text together with its upper-case twin, so that a series of case-insensitive searches and
// replacements upper-cases the text once and then only what each replacement inserts. Upper
// case maps character by character, so the twin stays aligned with the text.
class FoldedText {
public:
    explicit FoldedText(std::wstring text);

    const std::wstring& Text() const { return text_; }
    std::wstring Take() { return std::move(text_); }

    // `upperNeedle` must be in upper case already.
    [[nodiscard]] bool Contains(std::wstring_view upperNeedle) const {
        return upper_.find(upperNeedle) != std::wstring::npos;
    }
    // Replaces every occurrence of `upperName` (in upper case), left to right; an inserted value
    // is not searched again. False, with the text left as it was, when the result would be
    // longer than `limit` characters and longer than the text is now.
    bool ReplaceAll(std::wstring_view upperName, std::wstring_view value,
                    size_t limit = std::wstring::npos);

private:
    std::wstring text_;
    std::wstring upper_;
};

// Every occurrence of `name`, compared without regard to case, replaced by `value`.
[[nodiscard]] std::wstring ReplaceNoCase(std::wstring_view text, std::wstring_view name,
                                        std::wstring_view value);

// The name of the one environment reference a text is expanded for: the text after the first
// "<%", cut before its first "%>" (empty when no "%>" follows). nullopt when the text lacks
// "<%" or "%>".
[[nodiscard]] std::optional<std::wstring> EnvironmentReferenceName(std::wstring_view text);

// "%s" (either case) stands for the argument and "%%" for a percent sign; any other "%" is kept.
[[nodiscard]] std::wstring FormatText(std::wstring_view format, std::wstring_view argument);
// The same with one argument per "%s", in order; a "%s" beyond the last argument stays empty.
[[nodiscard]] std::wstring FormatText(std::wstring_view format,
                                     std::initializer_list<std::wstring_view> arguments);

// `value` without one trailing backslash.
[[nodiscard]] std::wstring WithoutTrailingBackslash(std::wstring value);

// The installation folder's drive: its text before the first "\" ("C:" for "C:\App", empty for
// "\\server\share"), "C:" for an empty folder, empty when the text holds no "\".
[[nodiscard]] std::wstring InstallDriveOf(std::wstring_view installDir);
// The folder above a Windows path (the text before its last "\"), and its last component.
[[nodiscard]] std::wstring ParentFolderOf(std::wstring_view path);
[[nodiscard]] std::wstring LastComponentOf(std::wstring_view path);

// How long an expanded text may grow, in characters: far beyond any real path or text. Only
// user variables whose values hold their own names come near it (each such entry can double
// the text), and growing on would exhaust memory and time.
inline constexpr size_t kMaxExpandedTextLength = size_t{1} << 20;

// Where the values come from when a text is expanded.
class VariableValues {
public:
    virtual ~VariableValues() = default;
    // The user variables, "name?value" each, in list order.
    virtual const std::vector<std::wstring>& UserVariables() const = 0;
    // The value of row `index` of kBuiltInVariables, as computed; nullopt when computing it
    // failed (the name then stays in the text). Asked only for names that occur in the text.
    virtual std::optional<std::wstring> BuiltIn(size_t index) const = 0;
    virtual std::wstring Environment(const std::wstring& name) const = 0;
    virtual std::wstring ExitCode() const = 0;
    // Told when the expansion of `text` stopped at `length` characters, because the next
    // replacement would have grown it past the limit.
    virtual void ExpansionStopped(std::wstring_view /*text*/, size_t /*length*/) const {}
};

// Replaces, in this order: the user variables in list order, the built-in variables in table
// order (each value without its trailing backslash), one environment reference, "<ExitCode>",
// and "<#>" by CR LF. Names are compared without regard to case. A replacement that would make
// the text longer than `limit` characters (and longer than it is) is not made and ends the
// expansion: the text is returned as it stood, and `values` is told.
[[nodiscard]] std::wstring ExpandVariableText(std::wstring_view text, const VariableValues& values,
                                              size_t limit = kMaxExpandedTextLength);

}  // namespace qz
