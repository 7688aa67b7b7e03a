// The question whether an existing file may be replaced: a warning box with the buttons Yes,
// No, No to All and Yes to All, which a plain message box cannot offer.
#pragma once
#include <windows.h>

#include <string>

namespace qz {

enum class OverwriteAnswer { Yes, No, NoToAll, YesToAll, Closed };

// Shows the box modally over `owner` (may be null). Closed: the box was closed or escaped
// without an answer.
OverwriteAnswer AskOverwriteQuestion(HWND owner, const std::wstring& text, const std::wstring& caption);

}  // namespace qz
