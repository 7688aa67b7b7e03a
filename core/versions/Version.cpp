#include "core/versions/Version.h"

#include <limits>
#include <string>

namespace qz {

namespace {

constexpr int32_t Version::*kParts[] = {&Version::Major, &Version::Minor, &Version::Release,
                                         &Version::Build};

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Digits only (ParseVersion filtered the rest); empty or too large gives 0.
int32_t PartValue(std::wstring_view digits) {
    int64_t value = 0;
    for (wchar_t c : digits) {
        value = value * 10 + (c - L'0');
        // Tested after each digit, so value stays small enough for the next multiplication to fit
        // 64 bits.
        if (value > std::numeric_limits<int32_t>::max()) return 0;
    }
    return static_cast<int32_t>(value);
}

// Separators become dots and blanks vanish; then each ".." becomes "." in one left-to-right
// pass, so "..." keeps two dots.
std::wstring NormaliseSeparators(std::wstring_view text) {
    std::wstring dotted;
    for (wchar_t c : text) {
        if (c == L' ') continue;
        dotted.push_back(c == L',' || c == L'_' ? L'.' : c);
    }
    std::wstring result;
    for (size_t i = 0; i < dotted.size(); ++i) {
        result.push_back(dotted[i]);
        if (dotted[i] == L'.' && i + 1 < dotted.size() && dotted[i + 1] == L'.') ++i;
    }
    return result;
}

}  // namespace

Version ParseVersion(std::wstring_view text) {
    Version version;
    std::wstring source(text);
    if (source.find_first_of(L",_ ") != std::wstring::npos) source = NormaliseSeparators(source);

    std::wstring kept;
    for (wchar_t c : source)
        if (IsDigit(c) || c == L'.') kept.push_back(c);
    if (kept.empty()) return version;
    // Closes the last part, as the loop takes only parts that end in a dot: "1.2" becomes "1.2."
    // and Release and Build stay 0.
    kept.push_back(L'.');

    std::wstring_view rest = kept;
    for (auto part : kParts) {
        size_t dot = rest.find(L'.');
        if (dot == std::wstring_view::npos) break;
        version.*part = PartValue(rest.substr(0, dot));
        rest.remove_prefix(dot + 1);
    }
    return version;
}

bool CompareVersions(const Version& a, const Version& b, bool orEqual) {
    return orEqual ? a >= b : a > b;
}

bool CompareVersions(std::wstring_view a, std::wstring_view b, bool orEqual) {
    return CompareVersions(ParseVersion(a), ParseVersion(b), orEqual);
}

}  // namespace qz
