#include "core/versions/RuntimeVersion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace qz {
namespace {

// The major number and the first digit of the minor one. A text without "." stays whole, so
// that "11" reads as 11 and not as 1.
std::wstring_view FirstTwoLevels(std::wstring_view version) {
    const size_t dot = version.find(L'.');
    return dot == std::wstring_view::npos ? version : version.substr(0, dot + 2);
}

}  // namespace

std::optional<double> ParseDecimal(std::wstring_view text) {
    // Read here rather than by from_chars, which would also take "inf", "nan" and hex, and which
    // brings 40 KB of floating-point parsing into the engine. Up to 19 significant digits are
    // kept; while they and the power of ten are exact in a double (up to 2^53 and 10^22), the one
    // multiplication or division below rounds correctly, as from_chars would.
    constexpr uint64_t kMantissaLimit = 1000000000000000000ull;  // 10^18: one more digit fits
    uint64_t mantissa = 0;
    int exponent = 0;
    size_t i = 0;
    auto digits = [&](bool afterPoint) {
        const size_t start = i;
        for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
            if (mantissa < kMantissaLimit) {
                mantissa = mantissa * 10 + static_cast<uint64_t>(text[i] - L'0');
                if (afterPoint) --exponent;
            } else if (!afterPoint) {
                ++exponent;  // a digit beyond the kept ones still counts for the magnitude
            }
        }
        return i - start;
    };
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    size_t mantissaDigits = digits(false);
    if (i < text.size() && text[i] == L'.') {
        ++i;
        mantissaDigits += digits(true);
    }
    if (mantissaDigits == 0) return std::nullopt;
    if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
        ++i;
        bool negativePower = false;
        if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negativePower = text[i++] == L'-';
        int power = 0;
        const size_t start = i;
        for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
            power = std::min(power * 10 + (text[i] - L'0'), 100000);
        if (i == start) return std::nullopt;
        exponent += negativePower ? -power : power;
    }
    if (i != text.size()) return std::nullopt;

    static constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    double value = static_cast<double>(mantissa);
    if (mantissa <= (uint64_t{1} << 53) && exponent >= -22 && exponent <= 22)
        value = exponent < 0 ? value / kExactPowers[-exponent] : value * kExactPowers[exponent];
    else if (mantissa != 0)
        value *= std::pow(10.0, exponent);
    // Out of a double's range, as from_chars reports it.
    if (!std::isfinite(value) || (mantissa != 0 && value == 0)) return std::nullopt;
    return negative ? -value : value;
}

bool IsVersionAtLeast(std::wstring_view installed, std::wstring_view required) {
    constexpr std::array<std::pair<std::wstring_view, std::wstring_view>, 4> kReaderNames{{
        {L"X (10.0)", L"10.0"}, {L"XI (11.0)", L"11.0"}, {L"XII (12.0)", L"12.0"}, {L"XIII (13.0)", L"13.0"}}};
    for (const auto& [name, number] : kReaderNames)
        if (required == name) required = number;
    const auto have = ParseDecimal(FirstTwoLevels(installed));
    const auto want = ParseDecimal(FirstTwoLevels(required));
    return have && want && *have >= *want;
}

}  // namespace qz
