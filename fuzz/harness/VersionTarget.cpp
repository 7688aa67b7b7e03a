// Version texts: parsing, and comparison as an order.
#include <string>
#include <vector>

#include "core/versions/Version.h"
#include "harness/Harness.h"

namespace qzfuzz {
namespace {

std::wstring Dotted(const qz::Version& v) {
    return std::to_wstring(v.Major) + L"." + std::to_wstring(v.Minor) + L"." + std::to_wstring(v.Release) +
           L"." + std::to_wstring(v.Build);
}

}  // namespace

// Input: up to three version texts, one per line.
void FuzzVersion(std::string_view input) {
    const std::wstring all = InputText(input);
    std::vector<std::wstring> texts;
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
            QZ_FUZZ_CHECK(atLeast(v[i], v[j]) == (greater(v[i], v[j]) || v[i] == v[j]));
            QZ_FUZZ_CHECK(qz::CompareVersions(texts[i], texts[j], false) == greater(v[i], v[j]));
            for (size_t k = 0; k < 3; ++k)
                if (greater(v[i], v[j]) && greater(v[j], v[k])) QZ_FUZZ_CHECK(greater(v[i], v[k]));  // transitive
        }
    }
}

}  // namespace qzfuzz
