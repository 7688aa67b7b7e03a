// What the licence and readme pages share: a rich-text view loaded from the language's own file
// or the default one.
#pragma once
#include <string>

#include "platform/FileIO.h"
#include "run/RunState.h"
#include "ui/RichTextView.h"
#include "ui/WizardPage.h"

namespace qz::pages {

// SetupTempDir\<prefix><language>.rtf when it exists, else SetupTempDir\<prefix>(Default).rtf.
inline std::wstring RichTextFile(const wchar_t* prefix) {
    const RunState& run = Run();
    const std::wstring own = JoinPath(run.SetupTempDir, prefix + CurrentLanguageName(run) + L".rtf");
    return FileExists(own) ? own : JoinPath(run.SetupTempDir, std::wstring(prefix) + L"(Default).rtf");
}

// The page's rich-text view, hidden, at `box` of the page body.
inline void MakeRichTextView(PageHost& host, RichTextView& view, const layout::Box& box, int id) {
    const layout::Box at = Body(box);
    view.Create(host.Window(), RECT{at.x, at.y, at.x + at.width, at.y + at.height}, id,
                host.Fonts().Get(FontRole::Normal));
}

}  // namespace qz::pages
