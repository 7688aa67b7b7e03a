// INI documents read from files.
#pragma once
#include <string>

#include "core/ini/IniDocument.h"

namespace qz {

// The file decoded by its byte-order mark, else as `fallback`, and parsed. A missing or
// unreadable file gives an empty document in `fallback` encoding.
[[nodiscard]] IniDocument LoadIniFile(const std::wstring& path, TextEncoding fallback);

}  // namespace qz
