/*
 * Compares, searches and trims wide strings. Case is folded by arithmetic on the ASCII letters
 * alone, which no locale can change, or through UpperCase once a character beyond ASCII takes
 * part. Trimming copies nothing: the view it returns points into the caller's text and lives no
 * longer than that.
 */
#include "core/text/TextRules.h"

#include <algorithm>

namespace qz {
namespace {

wchar_t AsciiUpper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - 32) : c; }

}  // namespace

bool SameText(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    bool ascii = true;
    for (size_t i = 0; i < a.size(); ++i) {
        // The first character beyond ASCII on either side hands the whole comparison over to
        // UpperCase; until then no string is built.
        if (a[i] >= 0x80 || b[i] >= 0x80) {
            ascii = false;
            break;
        }
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    }
    return ascii || UpperCase(a) == UpperCase(b);
}

bool SameTextAscii(std::wstring_view a, std::wstring_view b) {
    return std::ranges::equal(a, b, [](wchar_t x, wchar_t y) { return AsciiUpper(x) == AsciiUpper(y); });
}

// An empty token is found at 0, even in an empty text.
size_t FindTextAscii(std::wstring_view text, std::wstring_view token) {
    if (token.size() > text.size()) return std::wstring_view::npos;
    for (size_t i = 0; i + token.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < token.size() && AsciiUpper(text[i + k]) == AsciiUpper(token[k])) ++k;
        if (k == token.size()) return i;
    }
    return std::wstring_view::npos;
}

std::wstring_view Trim(std::wstring_view text) {
    while (!text.empty() && text.front() <= L' ') text.remove_prefix(1);
    while (!text.empty() && text.back() <= L' ') text.remove_suffix(1);
    return text;
}

}  // namespace qz
