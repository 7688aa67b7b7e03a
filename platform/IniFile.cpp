/*
 * Turns a file's raw bytes into an INI document, leaving decoding and parsing to IniDocument.
 */
#include "platform/IniFile.h"

#include "platform/FileIO.h"

namespace qz {

IniDocument LoadIniFile(const std::wstring& path, TextEncoding fallback) {
    const auto bytes = ReadWholeFile(path);
    if (!bytes) return IniDocument(fallback);
    return IniDocument::FromBytes(*bytes, fallback);
}

}  // namespace qz
