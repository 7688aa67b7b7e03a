// Version texts: parsing, and comparison as an order; the requirement checks' comparison of
// runtime versions, an order too, and the version order where it looks at the same numbers.
#include <string>
#include <tuple>
#include <vector>

#include "core/versions/RuntimeVersion.h"
#include "core/versions/Version.h"
#include "harness/Harness.h"

namespace qzfuzz {
namespace {

std::wstring Dotted(const qz::Version& v) {
    return std::to_wstring(v.Major) + L"." + std::to_wstring(v.Minor) + L"." + std::to_wstring(v.Release) +
           L"." + std::to_wstring(v.Build);
}

// The major number and the minor one's first digit, which a runtime comparison looks at.
std::tuple<int32_t, int> RuntimeLevels(const qz::Version& v) {
    // Minor 10 and minor 1 both give 1, so 11.10 and 11.1 are the same level. Minor must not be
    // negative, or the first character would be a minus sign; FuzzVersion checks that before it
    // calls CheckRuntimeVersions.
    return {v.Major, std::to_wstring(v.Minor).front() - L'0'};
}

// Both vectors must hold three elements, with v[i] parsed from texts[i].
void CheckRuntimeVersions(const std::vector<std::wstring>& texts, const std::vector<qz::Version>& v) {
    for (size_t i = 0; i < 3; ++i) {
        // A text that is not at least itself counts as unreadable, and the totality check below
        // leaves it out.
        const bool readable = qz::IsVersionAtLeast(texts[i], texts[i]);
        QZ_FUZZ_CHECK(qz::IsVersionAtLeast(texts[i], L"XI (11.0)") == qz::IsVersionAtLeast(texts[i], L"11.0"));
        for (size_t j = 0; j < 3; ++j) {
            const bool atLeast = qz::IsVersionAtLeast(texts[i], texts[j]);
            if (readable && qz::IsVersionAtLeast(texts[j], texts[j]))
                QZ_FUZZ_CHECK(atLeast || qz::IsVersionAtLeast(texts[j], texts[i]));  // total
            for (size_t k = 0; k < 3; ++k)
                if (atLeast && qz::IsVersionAtLeast(texts[j], texts[k]))
                    QZ_FUZZ_CHECK(qz::IsVersionAtLeast(texts[i], texts[k]));  // transitive
            // The dotted forms are compared here, not the raw texts, so both sides start from the
            // same parsed numbers.
            QZ_FUZZ_CHECK(qz::IsVersionAtLeast(Dotted(v[i]), Dotted(v[j])) == (RuntimeLevels(v[i]) >= RuntimeLevels(v[j])));
        }
    }
}

}  // namespace

// Input: up to three version texts, one per line.
void FuzzVersion(std::string_view input) {
    const std::wstring all = InputText(input);
    std::vector<std::wstring> texts;
    // Text after the third line is ignored. Even empty input yields one empty text, so there is a
    // last one to repeat: "a\nb" becomes a, b, b.
    for (size_t start = 0; texts.size() < 3;) {
        const size_t end = all.find(L'\n', start);
        texts.push_back(all.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    while (texts.size() < 3) texts.push_back(texts.back());

    std::vector<qz::Version> v;
    for (const std::wstring& t : texts) {
        const qz::Version parsed = qz::ParseVersion(t);
        QZ_FUZZ_CHECK(parsed.Major >= 0 && parsed.Minor >= 0 && parsed.Release >= 0 && parsed.Build >= 0);
        // Parsing must lose nothing that its own dotted form can carry.
        QZ_FUZZ_CHECK(qz::ParseVersion(Dotted(parsed)) == parsed);
        v.push_back(parsed);
    }
    const auto greater = [](const qz::Version& a, const qz::Version& b) { return qz::CompareVersions(a, b, false); };
    const auto atLeast = [](const qz::Version& a, const qz::Version& b) { return qz::CompareVersions(a, b, true); };
    for (size_t i = 0; i < 3; ++i) {
        QZ_FUZZ_CHECK(!greater(v[i], v[i]) && atLeast(v[i], v[i]));
        for (size_t j = 0; j < 3; ++j) {
            QZ_FUZZ_CHECK(!(greater(v[i], v[j]) && greater(v[j], v[i])));          // antisymmetric
            QZ_FUZZ_CHECK(atLeast(v[i], v[j]) == !greater(v[j], v[i]));           // orEqual: not less
            // Two versions of which neither is greater must also be equal by ==, so the order
            // ignores no field that == looks at.
            QZ_FUZZ_CHECK(atLeast(v[i], v[j]) == (greater(v[i], v[j]) || v[i] == v[j]));
            // The overload for texts must agree with parsing first and comparing then.
            QZ_FUZZ_CHECK(qz::CompareVersions(texts[i], texts[j], false) == greater(v[i], v[j]));
            for (size_t k = 0; k < 3; ++k)
                if (greater(v[i], v[j]) && greater(v[j], v[k])) QZ_FUZZ_CHECK(greater(v[i], v[k]));  // transitive
        }
    }
    CheckRuntimeVersions(texts, v);
}

}  // namespace qzfuzz
