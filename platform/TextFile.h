// A text file read whole and written back whole in its own encoding, for edits of a user's
// files (an INI value set by the installation, taken back by the uninstaller) that must keep
// everything they do not change.
#pragma once
#include <optional>
#include <string>

#include "core/text/TextCodec.h"

namespace qz {

// The file's text and encoding: by its byte-order mark (UTF-8, UTF-16 LE or BE), else decoded
// as the ANSI code page. Nullopt when the file cannot be read.
std::optional<DecodedText> ReadTextFile(const std::wstring& path);

// Puts `file`'s text, encoded in `file`'s encoding (with its byte-order mark), in place of
// `path`: written beside it and renamed over it (ReplaceFileContents). False when it failed;
// the file is then as it was.
[[nodiscard]] bool ReplaceTextFile(const std::wstring& path, const DecodedText& file);

}  // namespace qz
