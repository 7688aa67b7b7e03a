// Shell special folders and environment variables as texts.
#pragma once
#include <string>

namespace qz {

// The file-system path of the shell special folder `csidl` (CSIDL_APPDATA, ...); empty when the
// shell does not know the folder or it has no file-system path.
[[nodiscard]] std::wstring GetSpecialFolder(int csidl);

// The value of an environment variable of this process; empty when it is not set.
[[nodiscard]] std::wstring ReadEnvironmentVariable(const std::wstring& name);

// `text` with its "%NAME%" references to set environment variables replaced; references to
// unset variables stay as they are.
[[nodiscard]] std::wstring ExpandEnvironmentText(const std::wstring& text);

}  // namespace qz
