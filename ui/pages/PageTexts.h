// Texts of the pages: from the current language, expanded as the pages show them.
#pragma once
#include <string>
#include <string_view>

#include "config/Language.h"

namespace qz::pages {

inline std::wstring Expanded(std::wstring_view section, int number) { return ExpandedLanguageText(section, number); }
inline std::wstring Plain(std::wstring_view section, int number) { return LanguageText(section, number); }

}  // namespace qz::pages
