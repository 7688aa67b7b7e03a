// INI documents read from and written to files.
#pragma once
#include <string>

#include "core/ini/IniDocument.h"

namespace qz {

// The file decoded by its byte-order mark, else as `fallback`, and parsed. A missing or
// unreadable file gives an empty document in `fallback` encoding.
IniDocument LoadIniFile(const std::wstring& path, TextEncoding fallback);

// Writes the document whole, in its encoding; false when the file could not be written.
bool SaveIniFile(const IniDocument& document, const std::wstring& path);

}  // namespace qz
