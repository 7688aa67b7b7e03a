// The INI document read from bytes in every encoding: its lookups agree with its listing, and
// writing it out and reading it back gives the same document in the same encoding.
#include <string>
#include <vector>

#include "core/ini/IniDocument.h"
#include "core/text/TextRules.h"
#include "harness/Harness.h"

namespace qzfuzz {
namespace {

void CheckLookups(const qz::IniDocument& doc) {
    const std::vector<std::wstring> sections = doc.Sections();
    for (size_t i = 0; i < sections.size(); ++i) {
        QZ_FUZZ_CHECK(doc.SectionExists(sections[i]));
        for (size_t j = 0; j < i; ++j) QZ_FUZZ_CHECK(!qz::SameText(sections[i], sections[j]));
        const std::vector<std::wstring> keys = doc.Keys(sections[i]);
        for (size_t k = 0; k < keys.size(); ++k) {
            for (size_t j = 0; j < k; ++j) QZ_FUZZ_CHECK(!qz::SameText(keys[k], keys[j]));
            const std::optional<std::wstring> value = doc.Find(sections[i], keys[k]);
            QZ_FUZZ_CHECK(value.has_value());
            QZ_FUZZ_CHECK(doc.ReadString(sections[i], keys[k], L"\x1") == *value);
            // Names in another case find the same value.
            QZ_FUZZ_CHECK(doc.Find(qz::UpperCase(sections[i]), qz::UpperCase(keys[k])) == value);
            // What the reading rules trimmed cannot stand around a name or value.
            QZ_FUZZ_CHECK(qz::Trim(keys[k]) == keys[k] && qz::Trim(*value) == *value);
        }
    }
}

}  // namespace

void FuzzIniDocument(std::string_view input) {
    for (qz::TextEncoding fallback : {qz::TextEncoding::Ansi, qz::TextEncoding::Utf8}) {
        const qz::IniDocument doc = qz::IniDocument::FromBytes(input, fallback);
        CheckLookups(doc);

        const std::wstring text = doc.Serialize();
        QZ_FUZZ_CHECK(qz::IniDocument::Parse(text, doc.Encoding()).Serialize() == text);
        const qz::IniDocument again = qz::IniDocument::FromBytes(doc.ToBytes(), fallback);
        QZ_FUZZ_CHECK(again.Encoding() == doc.Encoding());
        QZ_FUZZ_CHECK(again.Serialize() == text);
    }
}

}  // namespace qzfuzz
