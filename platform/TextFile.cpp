/*
 * Reads and replaces whole text files; DecodedText carries the encoding from the read to the
 * write, so an edited text goes back in it.
 */
#include "platform/TextFile.h"

#include "platform/FileIO.h"
#include "platform/FreshFiles.h"

namespace qz {

std::optional<DecodedText> ReadTextFile(const std::wstring& path) {
    const std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) return std::nullopt;
    return DecodeText(*bytes, TextEncoding::Ansi);
}

bool ReplaceTextFile(const std::wstring& path, const DecodedText& file) {
    return ReplaceFileContents(path, EncodeText(file.text, file.encoding));
}

}  // namespace qz
