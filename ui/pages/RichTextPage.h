// What the licence and readme pages share: a rich-text view loaded from the language's own file
// or the default one.
#pragma once
#include <string>

#include "platform/FileIO.h"
#include "run/RunState.h"

namespace qz::pages {

// SetupTempDir\<prefix><language>.rtf when it exists, else SetupTempDir\<prefix>(Default).rtf.
inline std::wstring RichTextFile(const wchar_t* prefix) {
    const RunState& run = Run();
    const std::wstring own = JoinPath(run.SetupTempDir, prefix + CurrentLanguageName(run) + L".rtf");
    return FileExists(own) ? own : JoinPath(run.SetupTempDir, std::wstring(prefix) + L"(Default).rtf");
}

}  // namespace qz::pages
