/*
 * Turns a folder's files into a sorted list of language names, chooses one of them and reads
 * language documents. Names travel without their suffix and LanguageFilePath puts it back, so both
 * directions depend on kLanguageFileSuffix. ChooseLanguage opens no file itself; it gets ids
 * through the callback it is given.
 */
#include "config/LanguageFiles.h"

#include <algorithm>

#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"
#include "platform/FileIO.h"
#include "platform/IniFile.h"

namespace qz {

std::vector<std::wstring> ListFilesWithSuffix(const std::wstring& folder, std::wstring_view suffix) {
    std::vector<std::pair<std::wstring, std::wstring>> found;  // upper-case name, name
    for (const auto& entry : ListDirectory(folder)) {
        // The length check has to come before the substr below, whose start would wrap for a name
        // shorter than the suffix.
        if (entry.isDirectory || entry.name.size() < suffix.size()) continue;
        if (!SameText(std::wstring_view(entry.name).substr(entry.name.size() - suffix.size()), suffix))
            continue;
        // The upper-case key decides the order: "ab.ttf" comes before "a_.ttf", because "B" sorts
        // before "_" while "b" would sort after it.
        found.emplace_back(UpperCase(entry.name), entry.name);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::wstring> names;
    names.reserve(found.size());
    for (auto& [key, name] : found) names.push_back(std::move(name));
    return names;
}

std::vector<std::wstring> ListLanguageNames(const std::wstring& folder) {
    std::vector<std::wstring> names = ListFilesWithSuffix(folder, kLanguageFileSuffix);
    // Each name ends with the suffix, so the size cannot wrap: "Germanqz.lng" becomes "German",
    // and a bare "qz.lng" becomes an empty name.
    for (auto& name : names) name.resize(name.size() - kLanguageFileSuffix.size());
    return names;
}

std::wstring LanguageFilePath(const std::wstring& folder, std::wstring_view name) {
    std::wstring path = folder;
    path += kPathSeparator;
    path += name;
    path += kLanguageFileSuffix;
    return path;
}

IniDocument LoadLanguageDocument(const std::wstring& path) {
    return LoadIniFile(path, TextEncoding::Ansi);
}

std::optional<int32_t> ReadLanguageId(const std::wstring& path) {
    auto bytes = ReadWholeFile(path);
    // Kept apart from a readable file without an id, which counts as 1033 and can match the
    // system's language.
    if (!bytes) return std::nullopt;
    return IniDocument::FromBytes(*bytes, TextEncoding::Ansi).ReadInteger(L"Info", L"id", kDefaultLanguageId);
}

LanguagePreference ReadLanguagePreference(const IniDocument& config) {
    return {config.ReadString(L"Setup", L"DefaultLanguage", L"English"),
            config.ReadInteger(L"Setup", L"AutoDetectLanguage", 0) == 1};
}

std::optional<size_t> ChooseLanguage(const std::vector<std::wstring>& names,
                                     const LanguagePreference& preference, int32_t systemLanguageId,
                                     const LanguageIdReader& languageIdOf) {
    std::optional<size_t> chosen;
    for (size_t i = 0; i < names.size() && !chosen; ++i)
        if (SameText(names[i], preference.defaultLanguage)) chosen = i;
    // Runs even when the default was found. With default "English" and system id 1031, the first
    // file with id 1031 wins; if there is none, "English" stays chosen.
    if (preference.autoDetect) {
        for (size_t i = 0; i < names.size(); ++i) {
            if (languageIdOf(names[i]) == systemLanguageId) return i;
        }
    }
    return chosen;
}

}  // namespace qz
