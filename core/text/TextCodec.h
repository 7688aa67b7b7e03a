// Text encodings of the engine's files: UTF-8, UTF-16 and the system's ANSI code page.
#pragma once
#include <string>
#include <string_view>

namespace qz {

enum class TextEncoding { Ansi, Utf8, Utf8Bom, Utf16LE, Utf16BE };

// Invalid UTF-8 sequences become U+FFFD; never throws. The encoder writes a lone surrogate as
// U+FFFD too, so that it writes valid UTF-8 only.
[[nodiscard]] std::wstring DecodeUtf8(std::string_view bytes);
[[nodiscard]] std::string EncodeUtf8(std::wstring_view text);

// UTF-16 little-endian without byte-order mark, as the registry stores its strings. An odd last
// byte is no character.
[[nodiscard]] std::wstring DecodeUtf16LE(std::string_view bytes);
[[nodiscard]] std::string EncodeUtf16LE(std::wstring_view text);

// The system's ANSI code page (Windows-1252 where there is no Windows). A character the code
// page lacks is written as "?", never as a look-alike.
[[nodiscard]] std::wstring DecodeAnsi(std::string_view bytes);
[[nodiscard]] std::string EncodeAnsi(std::wstring_view text);

struct DecodedText {
    std::wstring text;
    TextEncoding encoding;
};

// Takes the encoding from a byte-order mark (UTF-8, UTF-16 LE or BE); without one the
// bytes are decoded as `fallback` (Ansi or Utf8).
[[nodiscard]] DecodedText DecodeText(std::string_view bytes, TextEncoding fallback);

// Encodes `text`, with the byte-order mark that the encoding calls for.
[[nodiscard]] std::string EncodeText(std::wstring_view text, TextEncoding encoding);

// Narrow/wide helpers for ASCII-only texts such as numbers and fixed names.
[[nodiscard]] std::wstring Widen(std::string_view ascii);

}  // namespace qz
