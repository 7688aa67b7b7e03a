// The rules by which the engine compares and cuts texts: upper case, comparison without regard
// to case, trimming. The configuration's names, keywords and paths are compared this way.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace qz {

// Upper case by the user's locale rules (plain ASCII/Latin rules where there is no Windows);
// one character for one, so positions stay.
std::wstring UpperCase(std::wstring_view text);
// Equal without regard to case, by UpperCase.
bool SameText(std::wstring_view a, std::wstring_view b);
// Equal when they differ at most in the case of ASCII letters.
bool SameTextAscii(std::wstring_view a, std::wstring_view b);
// Position of the first `token` in `text`, ASCII letters compared without regard to case.
size_t FindTextAscii(std::wstring_view text, std::wstring_view token);

// Without leading and trailing blanks and control characters (everything up to U+0020).
std::wstring_view Trim(std::wstring_view text);

}  // namespace qz
