/*
 * Keeps an INI text as a list of sections, each with its list of keys, in file order. FromBytes
 * decodes and hands over to Parse, which fills the list from ForEachIniLine; the typed readers all
 * go through Find and then convert the text. Repeated sections and keys stay in the list, but
 * lookups, writes and deletions act on the first match. WriteString refuses what the line reader
 * would not give back, so that Serialize and Parse agree on what was written.
 */
#include "core/ini/IniDocument.h"

#include "core/ini/IniLines.h"
#include "core/text/TextRules.h"

namespace qz {

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// The prefix counts only with a digit after it: "0x" alone is read as decimal and fails at the
// "x", as does "-0x10", because a sign rules out the hexadecimal form.
std::optional<int32_t> ParseInt32(std::wstring_view text) {
    if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
        std::wstring_view digits = text.substr(2);
        // Eight digits fill 32 bits, so the shift below cannot lose any; leading zeros count
        // towards the eight.
        if (digits.size() > 8) return std::nullopt;
        uint32_t v = 0;
        for (wchar_t c : digits) {
            int d = HexDigit(c);
            if (d < 0) return std::nullopt;
            v = (v << 4) | static_cast<uint32_t>(d);
        }
        // The bits are taken as they are, so "0xFFFFFFFF" gives -1.
        return static_cast<int32_t>(v);
    }
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    // An empty text or a sign alone is not a number.
    if (i == text.size()) return std::nullopt;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9') return std::nullopt;
        v = v * 10 + (text[i] - L'0');
        // One more than INT32_MAX is let through for now, since "-2147483648" is valid; the check
        // after the sign rejects it without the minus. Checking after each digit also keeps `v`
        // far below the 64-bit limit, however long the text is.
        if (v > 2147483648LL) return std::nullopt;
    }
    if (negative) v = -v;
    if (v > 2147483647LL) return std::nullopt;
    return static_cast<int32_t>(v);
}

std::optional<int64_t> ParseInt64(std::wstring_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    if (i == text.size()) return std::nullopt;
    uint64_t v = 0;
    constexpr uint64_t kLimit = uint64_t{1} << 63;  // |INT64_MIN|
    for (; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9') return std::nullopt;
        const uint64_t digit = static_cast<uint64_t>(text[i] - L'0');
        // Tested before multiplying, so that `v` never exceeds 2^63. With v = 922337203685477580
        // the digit 8 still passes and gives exactly 2^63; for the digit 9 the bound drops to
        // 922337203685477579 and the text is rejected.
        if (v > (kLimit - digit) / 10) return std::nullopt;
        v = v * 10 + digit;
    }
    // 2^63 has no positive int64_t to negate, so the smallest value is returned directly.
    if (negative) return v == kLimit ? INT64_MIN : -static_cast<int64_t>(v);
    if (v == kLimit) return std::nullopt;
    return static_cast<int64_t>(v);
}

// Keys go to the section opened last. A second section of the same name becomes an entry of its
// own, and its keys are not merged into the first.
IniDocument IniDocument::Parse(std::wstring_view text, TextEncoding encoding) {
    IniDocument doc(encoding);
    ForEachIniLine(text, [&doc](const IniLine& line) {
        if (line.kind == IniLine::Kind::Section)
            doc.sections_.push_back({std::wstring(line.name), {}});
        else if (!doc.sections_.empty())
            doc.sections_.back().keys.emplace_back(line.name, line.value);
    });
    return doc;
}

IniDocument IniDocument::FromBytes(std::string_view bytes, TextEncoding fallback) {
    DecodedText decoded = DecodeText(bytes, fallback);
    // The encoding that was found is kept, so that ToBytes writes the document back in it.
    return Parse(decoded.text, decoded.encoding);
}

const IniDocument::Section* IniDocument::FindSection(std::wstring_view name) const {
    for (const auto& s : sections_)
        if (SameText(s.name, name)) return &s;
    return nullptr;
}

// The pointer leads into sections_ and is no longer valid once a section is added.
IniDocument::Section* IniDocument::FindSection(std::wstring_view name) {
    for (auto& s : sections_)
        if (SameText(s.name, name)) return &s;
    return nullptr;
}

bool IniDocument::SectionExists(std::wstring_view section) const {
    return FindSection(section) != nullptr;
}

// Searches only the first section of that name: with [A] x=1 followed by another [A] y=2, asking
// for y in A gives nullopt.
std::optional<std::wstring> IniDocument::Find(std::wstring_view section, std::wstring_view key) const {
    const Section* s = FindSection(section);
    if (!s) return std::nullopt;
    for (const auto& [k, v] : s->keys)
        if (SameText(k, key)) return v;
    return std::nullopt;
}

bool IniDocument::KeyExists(std::wstring_view section, std::wstring_view key) const {
    return Find(section, key).has_value();
}

// The default stands in for a missing key only; a key with an empty value gives the empty text.
std::wstring IniDocument::ReadString(std::wstring_view section, std::wstring_view key,
                                     std::wstring_view def) const {
    auto v = Find(section, key);
    return v ? *v : std::wstring(def);
}

int32_t IniDocument::ReadInteger(std::wstring_view section, std::wstring_view key, int32_t def) const {
    auto v = Find(section, key);
    if (!v) return def;
    // A value that is no number, or does not fit, gives the default, just as a missing key does.
    return ParseInt32(*v).value_or(def);
}

int64_t IniDocument::ReadInt64(std::wstring_view section, std::wstring_view key, int64_t def) const {
    auto v = Find(section, key);
    if (!v) return def;
    return ParseInt64(*v).value_or(def);
}

// Reads a number, not a word: "2" is true, "0" is false, and "true" gives the default.
bool IniDocument::ReadBool(std::wstring_view section, std::wstring_view key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

std::vector<std::wstring> IniDocument::Keys(std::wstring_view section) const {
    std::vector<std::wstring> keys;
    const Section* s = FindSection(section);
    if (!s) return keys;
    for (const auto& [k, v] : s->keys) {
        bool seen = false;
        for (const auto& earlier : keys)
            if (SameText(earlier, k)) { seen = true; break; }
        // A name is kept in the spelling of its first occurrence.
        if (!seen) keys.push_back(k);
    }
    return keys;
}

std::vector<std::wstring> IniDocument::Sections() const {
    std::vector<std::wstring> names;
    for (const auto& s : sections_) {
        bool seen = false;
        for (const auto& earlier : names)
            if (SameText(earlier, s.name)) { seen = true; break; }
        if (!seen) names.push_back(s.name);
    }
    return names;
}

bool IniDocument::WriteString(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
    // Checked before anything is changed, so a refusal does not leave a new empty section behind.
    if (!ReadsBackAsIniLines(section, key, value)) return false;
    Section* s = FindSection(section);
    if (!s) {
        sections_.push_back({std::wstring(section), {}});
        // Fetched again after the insertion, which may have moved the sections.
        s = &sections_.back();
    }
    for (auto& [k, v] : s->keys) {
        if (SameText(k, key)) {
            // Changes the first occurrence, the one Find returns; the key keeps its old spelling
            // and place.
            v = value;
            return true;
        }
    }
    s->keys.emplace_back(std::wstring(key), std::wstring(value));
    return true;
}

bool IniDocument::WriteInteger(std::wstring_view section, std::wstring_view key, int64_t value) {
    return WriteString(section, key, Widen(std::to_string(value)));
}

// Removes one occurrence only: after "k=1" and "k=2", deleting k leaves 2 as the value found.
bool IniDocument::DeleteKey(std::wstring_view section, std::wstring_view key) {
    Section* s = FindSection(section);
    if (!s) return false;
    for (auto it = s->keys.begin(); it != s->keys.end(); ++it) {
        if (SameText(it->first, key)) {
            s->keys.erase(it);
            return true;
        }
    }
    return false;
}

// Built from the stored sections and keys alone, so comments and lines that Parse passed over do
// not appear. A section without keys is still written.
std::wstring IniDocument::Serialize() const {
    std::wstring out;
    for (const auto& s : sections_) {
        out += L"[" + s.name + L"]\r\n";
        for (const auto& [k, v] : s.keys) out += k + L"=" + v + L"\r\n";
        out += L"\r\n";
    }
    return out;
}

}  // namespace qz
