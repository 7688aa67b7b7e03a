/*
 * Looks up texts by section and number and falls back to a small built-in table. The
 * ReadLanguageText overload without a default asks BuiltInText for one and hands it to the other
 * overload, which reads the document. ReadFormTexts collects its texts the same way and receives
 * the expander as a parameter, so nothing here touches the run state. ExtensionList reads the
 * configuration, not a language document.
 */
#include "config/LanguageTexts.h"

#include "core/lists/EntryList.h"
#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"

namespace qz {
namespace {

// One fallback text. Its views point at string literals, so BuiltInText can return one without
// copying and it stays valid for the whole run.
struct BuiltIn {
    std::wstring_view section;
    int number;
    std::wstring_view text;
};

// Only these keys have a text of their own when the language file lacks them; every other
// missing key reads as empty.
constexpr BuiltIn kBuiltInTexts[] = {
    {L"Buttons", 0, L"< Back"},
    {L"Buttons", 1, L"Next >"},
    {L"Buttons", 2, L"Cancel"},
    {L"Buttons", 3, L"Install"},
    {L"Welcome", 2, L"Publisher:"},
    {L"Install", 2, L"Installing files..."},
    {L"Install", 3, L"Creating shortcuts..."},
    {L"Install", 4, L"Creating registry entries..."},
    {L"Install", 5, L"Modifying INI files..."},
    {L"Install", 6, L"Creating associations..."},
    {L"Install", 10, L"Finishing setup..."},
    {L"Messages", 14, L"Error creating file:"},
};

}  // namespace

std::wstring_view BuiltInText(std::wstring_view section, int number) {
    for (const auto& b : kBuiltInTexts)
        if (b.number == number && SameText(b.section, section)) return b.text;
    return {};
}

std::wstring ReadLanguageText(const IniDocument& language, std::wstring_view section, int number) {
    // If the file lacks both keys, [Install] 10 gives "Finishing setup..." and [Install] 7 gives
    // an empty text.
    return ReadLanguageText(language, section, number, BuiltInText(section, number));
}

std::wstring ReadLanguageText(const IniDocument& language, std::wstring_view section, int number,
                              std::wstring_view def) {
    return language.ReadString(section, std::to_wstring(number), def);
}

FormTexts ReadFormTexts(const IniDocument& language, const TextExpander& expand) {
    FormTexts t;
    t.caption = expand(ReadLanguageText(language, L"Title", 0));
    t.mainTitle = expand(ReadLanguageText(language, L"Language", 0));
    t.mainText = expand(ReadLanguageText(language, L"Language", 1));
    t.publisher = ReadLanguageText(language, L"Welcome", 2);
    t.back = ReadLanguageText(language, L"Buttons", 0);
    t.next = ReadLanguageText(language, L"Buttons", 1);
    t.cancel = ReadLanguageText(language, L"Buttons", 2);
    return t;
}

std::wstring ExtensionList(const IniDocument& config) {
    std::wstring list;
    for (const auto& key : config.Keys(L"Extensions")) {
        std::wstring entry = config.ReadString(L"Extensions", key);
        list += L" .";
        // Without a separator find returns npos, and substr then takes the whole entry.
        list += std::wstring_view(entry).substr(0, entry.find(kEntrySeparator));
    }
    return list;
}

}  // namespace qz
