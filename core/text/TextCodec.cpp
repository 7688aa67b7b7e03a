/*
 * Converts wide strings to and from the bytes of UTF-8 and UTF-16, with U+FFFD for input that is
 * no character. Encoding first walks the wide string as code points, so a surrogate pair held in
 * 16-bit units reaches the UTF-8 writer as one value; decoding splits such a value again where
 * wchar_t has two bytes. DecodeText picks the decoder by the leading bytes and reports the
 * encoding it used, and EncodeText, given that same value, puts the same mark back in front. No
 * state is kept between calls.
 */
#include "core/text/TextCodec.h"

#include <cstdint>

namespace qz {
namespace {

// Where wchar_t has 16 bits, a value from U+10000 up becomes a surrogate pair: U+1F600 less
// 0x10000 is 0xF600, whose upper ten bits give 0xD83D and whose lower ten give 0xDE00. The caller
// must keep out values past U+10FFFF, whose upper part would run beyond the high surrogates.
void AppendCodePoint(std::wstring& out, char32_t cp) {
    if constexpr (sizeof(wchar_t) == 2) {
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
            return;
        }
    }
    out.push_back(static_cast<wchar_t>(cp));
}

// A surrogate without its partner, or a value beyond Unicode, is no character: U+FFFD.
bool IsCharacter(char32_t cp) { return cp < 0xD800 || (cp >= 0xE000 && cp <= 0x10FFFF); }

void AppendUtf8(std::string& out, char32_t cp) {
    // UTF-8 cannot hold a lone surrogate; written as its three bytes it would not read back.
    if (!IsCharacter(cp)) cp = 0xFFFD;
    // The range decides the length, and each byte after the first carries six bits under the
    // marker 0x80. U+20AC takes the three-byte branch and becomes E2 82 AC.
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Walks a wide string as code points (pairs surrogates where wchar_t is 16 bits).
template <typename F>
void ForEachCodePoint(std::wstring_view text, F&& f) {
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        if constexpr (sizeof(wchar_t) == 2) {
            // The mask drops the upper bits that sign extension adds if the 16-bit wchar_t is
            // signed; the range tests below need the bare unit.
            c &= 0xFFFF;
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
                char32_t low = static_cast<char32_t>(text[i + 1]) & 0xFFFF;
                if (low >= 0xDC00 && low < 0xE000) {
                    // 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. A high surrogate
                    // with no low one after it skips this and goes to `f` as it is, so the
                    // callback has to deal with it.
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
        }
        f(c);
    }
}

std::wstring DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::wstring out;
    out.reserve(bytes.size() / 2);
    // Testing i + 1 against the size leaves out an odd last byte and also holds for empty input,
    // where size() - 1 would wrap around.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        auto b0 = static_cast<unsigned char>(bytes[i]);
        auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        char16_t unit = bigEndian ? static_cast<char16_t>((b0 << 8) | b1)
                                  : static_cast<char16_t>((b1 << 8) | b0);
        if constexpr (sizeof(wchar_t) == 2) {
            // Units are copied one for one here, so even a lone surrogate survives and EncodeUtf16
            // can write it back unchanged.
            out.push_back(static_cast<wchar_t>(unit));
        } else if (unit >= 0xD800 && unit < 0xE000) {
            // A pair is one character. A surrogate without its partner, wherever it stands, is
            // none: U+FFFD, as for invalid UTF-8, so that the text encodes and decodes the same.
            if (unit < 0xDC00 && i + 3 < bytes.size()) {
                auto c0 = static_cast<unsigned char>(bytes[i + 2]);
                auto c1 = static_cast<unsigned char>(bytes[i + 3]);
                char16_t low = bigEndian ? static_cast<char16_t>((c0 << 8) | c1)
                                         : static_cast<char16_t>((c1 << 8) | c0);
                if (low >= 0xDC00 && low < 0xE000) {
                    out.push_back(static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)));
                    // Two bytes here and two from the loop's own step take the reading past the
                    // whole pair.
                    i += 2;
                    continue;
                }
            }
            // Only this one unit is used up; whatever follows a lone high surrogate is read again
            // as a unit of its own.
            out.push_back(static_cast<wchar_t>(0xFFFD));
        } else {
            out.push_back(static_cast<wchar_t>(unit));
        }
    }
    return out;
}

std::string EncodeUtf16(std::wstring_view text, bool bigEndian) {
    std::string out;
    out.reserve(text.size() * 2 + 2);
    auto put = [&](char16_t unit) {
        char hi = static_cast<char>(unit >> 8), lo = static_cast<char>(unit & 0xFF);
        if (bigEndian) { out.push_back(hi); out.push_back(lo); }
        else { out.push_back(lo); out.push_back(hi); }
    };
    ForEachCodePoint(text, [&](char32_t cp) {
        // Where wide strings are UTF-16 (Windows), a lone surrogate is kept as the unit it is;
        // elsewhere it is no character, and neither is a value beyond Unicode.
        if (sizeof(wchar_t) > 2 && !IsCharacter(cp)) cp = 0xFFFD;
        // A pair that the walk has joined is split into the same two units again, so text in
        // 16-bit units comes out as it went in.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put(static_cast<char16_t>(0xD800 + (cp >> 10)));
            put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            put(static_cast<char16_t>(cp));
        }
    });
    return out;
}

}  // namespace

// An invalid sequence gives one U+FFFD and moves on by a single byte, so that the bytes after it
// are read afresh. E2 82 41 gives U+FFFD for E2, another for 82, which cannot lead, and then "A".
std::wstring DecodeUtf8(std::string_view bytes) {
    std::wstring out;
    // No sequence gives more wide characters than it has bytes, since four bytes make at most two
    // units, so this room is always enough.
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out.push_back(static_cast<wchar_t>(b));
            ++i;
            continue;
        }
        // The bytes 80 to BF only continue a sequence, C0 and C1 could only begin overlong forms,
        // and from F5 up the value would pass U+10FFFF. All of these give -1, which makes `ok`
        // false before a second byte is read.
        int extra = b >= 0xF5 ? -1 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 ? 1 : -1;
        char32_t cp = extra == 3 ? (b & 0x07) : extra == 2 ? (b & 0x0F) : (b & 0x1F);
        bool ok = extra > 0;
        for (int k = 1; ok && k <= extra; ++k) {
            // A sequence cut off by the end of the input is invalid too, and each of its bytes
            // then gives its own U+FFFD.
            if (i + k >= bytes.size()) { ok = false; break; }
            auto c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80) { ok = false; break; }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (ok) {
            // Overlong forms, surrogates and values past U+10FFFF are invalid.
            if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                (cp >= 0xD800 && cp < 0xE000))
                ok = false;
        }
        if (!ok) {
            out.push_back(static_cast<wchar_t>(0xFFFD));
            ++i;
            continue;
        }
        AppendCodePoint(out, cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

std::string EncodeUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t cp) { AppendUtf8(out, cp); });
    return out;
}

std::wstring DecodeUtf16LE(std::string_view bytes) { return DecodeUtf16(bytes, false); }

std::string EncodeUtf16LE(std::wstring_view text) { return EncodeUtf16(text, false); }

// A byte-order mark wins over `fallback` and is cut off before decoding, so it never shows up in
// the text. Without a mark every fallback other than Ansi is read as UTF-8, and the result names
// the encoding really used, not the one passed in.
DecodedText DecodeText(std::string_view bytes, TextEncoding fallback) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return {DecodeUtf8(bytes.substr(3)), TextEncoding::Utf8Bom};
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE")
        return {DecodeUtf16(bytes.substr(2), false), TextEncoding::Utf16LE};
    if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF")
        return {DecodeUtf16(bytes.substr(2), true), TextEncoding::Utf16BE};
    if (fallback == TextEncoding::Ansi) return {DecodeAnsi(bytes), TextEncoding::Ansi};
    return {DecodeUtf8(bytes), TextEncoding::Utf8};
}

std::string EncodeText(std::wstring_view text, TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Ansi: return EncodeAnsi(text);
        case TextEncoding::Utf8: return EncodeUtf8(text);
        case TextEncoding::Utf8Bom: return "\xEF\xBB\xBF" + EncodeUtf8(text);
        case TextEncoding::Utf16LE: return "\xFF\xFE" + EncodeUtf16(text, false);
        case TextEncoding::Utf16BE: return "\xFE\xFF" + EncodeUtf16(text, true);
    }
    // Reached only by a value that is none of the enumerators; it is written as UTF-8 without a
    // mark.
    return EncodeUtf8(text);
}

// Each char is converted by itself, without decoding. The text must be ASCII: where char is
// signed, a byte from 0x80 up would turn into a large or negative wide value.
std::wstring Widen(std::string_view ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

}  // namespace qz
