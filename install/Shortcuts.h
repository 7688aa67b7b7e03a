// The [Shortcuts] entries: one shell link each, made only when the additional-tasks page asks
// for its kind, with the folders it needs, recorded for the uninstaller.
#pragma once
#include <string_view>

namespace qz {

// Makes the link of one entry (link file, target, description, arguments, working folder, icon
// file, icon index, window; "*?" between them). An entry of another length, or one whose kind
// (Start menu, desktop, Quick Launch) is not ticked on the tasks page, is passed over silently.
// A failure is logged, reported (unless silent) and passed over.
void CreateShortcutEntry(std::wstring_view entry);

}  // namespace qz
