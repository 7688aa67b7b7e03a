// The language files that a setup brings ("<Name>qz.lng" in its temporary folder): which ones
// there are, which one the run takes, and how one is read. Free of Win32, so that the choice is
// tested natively with the system's language as a parameter.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ini/IniDocument.h"

namespace qz {

inline constexpr std::wstring_view kLanguageFileSuffix = L"qz.lng";
// The [Info] id a language file without one stands for: English (United States).
inline constexpr int32_t kDefaultLanguageId = 1033;

// Names of the files (not folders) in `folder` whose names end with `suffix`, compared without
// regard to case, sorted the way NTFS lists them (by upper-case name), so that every file system
// and Wine give the same order.
std::vector<std::wstring> ListFilesWithSuffix(const std::wstring& folder, std::wstring_view suffix);

// The languages in `folder`: each "*qz.lng" file's name without the suffix, in listing order.
std::vector<std::wstring> ListLanguageNames(const std::wstring& folder);

// folder + separator + name + "qz.lng".
std::wstring LanguageFilePath(const std::wstring& folder, std::wstring_view name);

// A language file (or "font.ini"): encoding by byte-order mark (UTF-8, UTF-16 LE or BE), without
// one the system's ANSI code page. A missing file gives an empty document.
IniDocument LoadLanguageDocument(const std::wstring& path);

// The [Info] id of the language file at `path` (kDefaultLanguageId when it has none), or nullopt
// when the file cannot be read.
std::optional<int32_t> ReadLanguageId(const std::wstring& path);

// What the configuration asks for: [Setup] DefaultLanguage (default "English") and
// AutoDetectLanguage (on only when it is exactly 1).
struct LanguagePreference {
    std::wstring defaultLanguage;
    bool autoDetect = false;
};
LanguagePreference ReadLanguagePreference(const IniDocument& config);

// The index in `names` of the language the run takes, nullopt for none: the first name equal
// to the default language without regard to case; with automatic detection the first whose id
// (from `languageIdOf`, nullopt for an unreadable file, which is passed over) equals the
// system's language overrides that.
using LanguageIdReader = std::function<std::optional<int32_t>(const std::wstring& name)>;
std::optional<size_t> ChooseLanguage(const std::vector<std::wstring>& names,
                                     const LanguagePreference& preference, int32_t systemLanguageId,
                                     const LanguageIdReader& languageIdOf);

}  // namespace qz
