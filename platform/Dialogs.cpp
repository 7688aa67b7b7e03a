/*
 * Copies both views to null-terminated strings for MessageBoxW; a caption without data becomes
 * null.
 */
#include "platform/Dialogs.h"

namespace qz {

int ShowMessageBox(HWND owner, std::wstring_view text, std::wstring_view caption, UINT flags) {
    std::wstring t(text), c(caption);
    return MessageBoxW(owner, t.c_str(), caption.data() ? c.c_str() : nullptr, flags);
}

}  // namespace qz
