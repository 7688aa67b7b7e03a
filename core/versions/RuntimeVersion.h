// Runtime versions as the requirement checks compare them: decimal numbers read without regard
// to the user's locale, and the first two levels of a version text.
#pragma once
#include <optional>
#include <string_view>

namespace qz {

// A decimal number with "." as the separator whatever the user's locale: an optional sign,
// digits with at most one ".", an optional exponent; nothing else, no blanks.
[[nodiscard]] std::optional<double> ParseDecimal(std::wstring_view text);

// Whether `installed` is at least `required`, both read as a major number and the first digit
// of the minor one ("11.0.9600.17420" as 11.0); the Reader names "X (10.0)" to "XIII (13.0)"
// stand for their numbers. An empty or unreadable installed version satisfies nothing.
[[nodiscard]] bool IsVersionAtLeast(std::wstring_view installed, std::wstring_view required);

}  // namespace qz
