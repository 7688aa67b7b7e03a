// Version arithmetic of the engine: version texts read as four numbers and compared.
#pragma once
#include <compare>
#include <cstdint>
#include <string_view>

namespace qz {

// Major, minor, release, build; missing parts are 0. Compares part by part from the major.
struct Version {
    int32_t Major = 0;
    int32_t Minor = 0;
    int32_t Release = 0;
    int32_t Build = 0;
    friend auto operator<=>(const Version&, const Version&) = default;
};

// Reads the digits and dots of a version text; "," and "_" count as dots when the text holds
// one of them or a blank. A part that is empty or beyond 32 bits is 0; a fifth part is ignored.
[[nodiscard]] Version ParseVersion(std::wstring_view text);

// True when `a` is greater than `b`, or, with `orEqual`, when they are equal.
[[nodiscard]] bool CompareVersions(const Version& a, const Version& b, bool orEqual);
[[nodiscard]] bool CompareVersions(std::wstring_view a, std::wstring_view b, bool orEqual);

}  // namespace qz
