// The text codecs from the writing side: any text encoded and decoded again is the same text
// where the encoding can hold it (a lone surrogate, which no encoding of Unicode holds, one
// U+FFFD; a character beyond the ANSI code page one "?"), the byte-order mark names the
// encoding again, what the encoders write is what their decoders read, and a registry string
// reads back as the text it stores.
#include <string>

#include "core/lists/RegistryText.h"
#include "core/text/TextCodec.h"
#include "harness/Harness.h"

namespace qzfuzz {
namespace {

bool IsSurrogate(wchar_t c) { return c >= 0xD800 && c < 0xE000; }

// The input as UTF-16 units, as a Windows text would hold them: pairs of surrogates are one
// character, a surrogate without its partner stays alone.
std::wstring UnitsText(std::string_view input) {
    std::wstring text;
    for (size_t i = 0; i + 1 < input.size(); i += 2) {
        const auto unit = static_cast<wchar_t>(static_cast<unsigned char>(input[i]) |
                                               static_cast<unsigned char>(input[i + 1]) << 8);
        if constexpr (sizeof(wchar_t) > 2) {
            if (unit >= 0xDC00 && unit < 0xE000 && !text.empty() && text.back() >= 0xD800 && text.back() < 0xDC00) {
                text.back() = static_cast<wchar_t>(0x10000 + ((text.back() - 0xD800) << 10) + (unit - 0xDC00));
                continue;
            }
        }
        text.push_back(unit);
    }
    return text;
}

// What a Unicode encoding gives back: every lone surrogate one U+FFFD.
std::wstring WithoutLoneSurrogates(std::wstring_view text) {
    std::wstring out(text);
    if constexpr (sizeof(wchar_t) > 2) {
        for (wchar_t& c : out)
            if (IsSurrogate(c)) c = 0xFFFD;
    } else {
        for (size_t i = 0; i < out.size(); ++i) {
            const bool high = out[i] >= 0xD800 && out[i] < 0xDC00;
            if (high && i + 1 < out.size() && out[i + 1] >= 0xDC00 && out[i + 1] < 0xE000) {
                ++i;
            } else if (IsSurrogate(out[i])) {
                out[i] = 0xFFFD;
            }
        }
    }
    return out;
}

// What the ANSI code page gives back: a character it lacks as "?", the others as they are.
std::wstring InAnsi(std::wstring_view text) {
    std::wstring out;
    for (const wchar_t c : text) {
        const std::wstring one = qz::DecodeAnsi(qz::EncodeAnsi(std::wstring(1, c)));
        out += one == std::wstring(1, c) ? one : L"?";
    }
    return out;
}

void CheckUnicodeEncodings(std::wstring_view text) {
    for (const qz::TextEncoding encoding : {qz::TextEncoding::Utf8Bom, qz::TextEncoding::Utf16LE, qz::TextEncoding::Utf16BE}) {
        // UTF-16 units hold a lone surrogate where a text is made of them (Windows).
        const bool units = encoding != qz::TextEncoding::Utf8Bom && sizeof(wchar_t) == 2;
        const std::wstring held = units ? std::wstring(text) : WithoutLoneSurrogates(text);
        const std::string bytes = qz::EncodeText(text, encoding);
        for (const qz::TextEncoding fallback : {qz::TextEncoding::Ansi, qz::TextEncoding::Utf8}) {
            const qz::DecodedText back = qz::DecodeText(bytes, fallback);
            QZ_FUZZ_CHECK(back.encoding == encoding);
            QZ_FUZZ_CHECK(back.text == held);
        }
        // What an encoder writes, its decoder reads: written again, the same bytes.
        QZ_FUZZ_CHECK(qz::EncodeText(held, encoding) == bytes);
    }
    // Without a byte-order mark, UTF-8 cannot tell a text that starts with U+FEFF.
    const std::wstring held = WithoutLoneSurrogates(text);
    const std::string utf8 = qz::EncodeUtf8(text);
    QZ_FUZZ_CHECK(qz::DecodeUtf8(utf8) == held);
    QZ_FUZZ_CHECK(qz::EncodeUtf8(qz::DecodeUtf8(utf8)) == utf8);
    if (held.empty() || held.front() != 0xFEFF) {
        const qz::DecodedText back = qz::DecodeText(utf8, qz::TextEncoding::Utf8);
        QZ_FUZZ_CHECK(back.encoding == qz::TextEncoding::Utf8 && back.text == held);
    }
}

void CheckAnsi(std::wstring_view text, std::string_view bytes) {
    const std::string encoded = qz::EncodeAnsi(text);
    QZ_FUZZ_CHECK(encoded.size() == text.size());
    QZ_FUZZ_CHECK(qz::DecodeAnsi(encoded) == InAnsi(text));
    // Every byte is a character of the code page, and stands for it again.
    QZ_FUZZ_CHECK(qz::EncodeAnsi(qz::DecodeAnsi(bytes)) == bytes);
}

void CheckRegistryStrings(std::wstring_view text, std::string_view bytes) {
    const std::wstring held = WithoutLoneSurrogates(text);
    const std::wstring untilTerminator = held.substr(0, held.find(L'\0'));
    for (const uint32_t type : {qz::kRegistryString, qz::kRegistryExpandableString})
        QZ_FUZZ_CHECK(qz::RegistryStringText(type, qz::RegistryStringData(text)) == untilTerminator);
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    const uint32_t otherType = 3u + (bytes.empty() ? 0u : static_cast<unsigned char>(bytes[0]));
    QZ_FUZZ_CHECK(!qz::RegistryStringText(otherType, data));
    const std::optional<std::wstring> read = qz::RegistryStringText(qz::kRegistryString, data);
    QZ_FUZZ_CHECK(read && read->find(L'\0') == std::wstring::npos);
    QZ_FUZZ_CHECK(qz::RegistryStringText(qz::kRegistryString, qz::RegistryStringData(*read)) == *read);
}

}  // namespace

// Input: the text as UTF-16 units (little-endian pairs of bytes); the bytes themselves also
// stand for an ANSI text and a registry value's data.
void FuzzTextCodec(std::string_view input) {
    const std::wstring text = UnitsText(input);
    CheckUnicodeEncodings(text);
    CheckAnsi(text, input);
    CheckRegistryStrings(text, input);
}

}  // namespace qzfuzz
