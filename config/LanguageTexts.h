// Reading the texts of a language document: by section and number, with the few English texts
// the engine has built in; the texts that the whole form takes from it on every language load;
// the list of extensions that the association check box names.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "core/ini/IniDocument.h"

namespace qz {

// The built-in English text of a key, empty for the many keys that have none.
std::wstring_view BuiltInText(std::wstring_view section, int number);

// The key's text (the number written in decimal is the key), else the built-in text.
std::wstring ReadLanguageText(const IniDocument& language, std::wstring_view section, int number);
// The key's text, else `def`.
std::wstring ReadLanguageText(const IniDocument& language, std::wstring_view section, int number,
                              std::wstring_view def);

using TextExpander = std::function<std::wstring(std::wstring_view)>;

// What a language load puts on the form. The caption and the language page's title and text
// are expanded; the publisher label and the button captions are not.
struct FormTexts {
    std::wstring caption;    // [Title] 0, also the application title
    std::wstring mainTitle;  // the big title: [Language] 0
    std::wstring mainText;   // the language page's text: [Language] 1
    std::wstring publisher;  // the welcome page's publisher line: [Welcome] 2
    std::wstring back;       // [Buttons] 0
    std::wstring next;       // [Buttons] 1
    std::wstring cancel;     // [Buttons] 2
};
FormTexts ReadFormTexts(const IniDocument& language, const TextExpander& expand);

// " .txt .log": for each [Extensions] entry in file order a blank, a dot and the entry's text
// before its first field separator.
std::wstring ExtensionList(const IniDocument& config);

}  // namespace qz
