// The one in-memory INI document behind the setup configuration, the language files,
// "font.ini", the install record and every INI file that an installation edits.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text/TextCodec.h"

namespace qz {

class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(TextEncoding encoding) : encoding_(encoding) {}

    // Parses decoded text: lines end with CR LF, LF or CR; lines are trimmed of blanks and
    // control characters; ";" starts a comment; lines before the first section are dropped.
    [[nodiscard]] static IniDocument Parse(std::wstring_view text,
                                           TextEncoding encoding = TextEncoding::Utf8);
    // Decodes by byte-order mark, else as `fallback`, then parses.
    [[nodiscard]] static IniDocument FromBytes(std::string_view bytes, TextEncoding fallback);

    [[nodiscard]] bool SectionExists(std::wstring_view section) const;
    // Names are compared without regard to case; the first occurrence wins.
    [[nodiscard]] std::optional<std::wstring> Find(std::wstring_view section, std::wstring_view key) const;
    [[nodiscard]] bool KeyExists(std::wstring_view section, std::wstring_view key) const;
    [[nodiscard]] std::wstring ReadString(std::wstring_view section, std::wstring_view key,
                                          std::wstring_view def = {}) const;
    [[nodiscard]] int32_t ReadInteger(std::wstring_view section, std::wstring_view key, int32_t def) const;
    // A decimal number of up to 64 bits (sizes beyond 2 GiB); anything else gives `def`.
    [[nodiscard]] int64_t ReadInt64(std::wstring_view section, std::wstring_view key, int64_t def) const;
    [[nodiscard]] bool ReadBool(std::wstring_view section, std::wstring_view key, bool def) const;
    // Keys of the section's first occurrence in file order, each name once.
    [[nodiscard]] std::vector<std::wstring> Keys(std::wstring_view section) const;
    [[nodiscard]] std::vector<std::wstring> Sections() const;

    // Replaces an existing value in place, else appends the key (and the section). False, and
    // nothing written, for a section, key or value that would not stay in its line when the
    // document is saved and read again (ReadsBackAsIniLines).
    [[nodiscard]] bool WriteString(std::wstring_view section, std::wstring_view key, std::wstring_view value);
    // As WriteString, the number in decimal.
    [[nodiscard]] bool WriteInteger(std::wstring_view section, std::wstring_view key, int64_t value);
    [[nodiscard]] bool DeleteKey(std::wstring_view section, std::wstring_view key);

    // "[Section]" lines, "key=value" lines, an empty line after each section, CR LF.
    [[nodiscard]] std::wstring Serialize() const;
    [[nodiscard]] std::string ToBytes() const { return EncodeText(Serialize(), encoding_); }

    TextEncoding Encoding() const { return encoding_; }
    void SetEncoding(TextEncoding e) { encoding_ = e; }

private:
    struct Section {
        std::wstring name;
        std::vector<std::pair<std::wstring, std::wstring>> keys;
    };
    const Section* FindSection(std::wstring_view name) const;
    Section* FindSection(std::wstring_view name);

    std::vector<Section> sections_;
    TextEncoding encoding_ = TextEncoding::Utf8;
};

// Reads a signed 32-bit integer the way every INI value is read: optional sign and decimal
// digits, or "0x"/"0X" and up to eight hexadecimal digits; anything else is not a number.
[[nodiscard]] std::optional<int32_t> ParseInt32(std::wstring_view text);
// The value of one hexadecimal digit (either case), -1 for any other character.
[[nodiscard]] int HexDigit(wchar_t c);
// An optional sign and decimal digits that fit into 64 bits.
[[nodiscard]] std::optional<int64_t> ParseInt64(std::wstring_view text);

}  // namespace qz
