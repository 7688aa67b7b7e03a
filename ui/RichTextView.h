// The read-only rich-text view of the licence and readme pages: the system's rich-edit control,
// with web addresses recognised as links that open in the shell when pressed.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

namespace qz {

struct RichEditLibrary;

class RichTextView {
public:
    RichTextView() = default;
    ~RichTextView();
    // Not movable: the window knows its view.
    RichTextView(const RichTextView&) = delete;
    RichTextView& operator=(const RichTextView&) = delete;

    // Creates the view, hidden, as a child of `parent` at `rect` (client coordinates) with control
    // id `id` and `font` for plain text: read-only, vertical scroll bar, automatic link detection
    // on, link notifications (EN_LINK) sent to the parent. Replaces a view made before. False
    // when no rich-edit library or window could be had.
    bool Create(HWND parent, const RECT& rect, int id, HFONT font);
    // Null before Create and once the window is gone (also when its parent destroyed it).
    HWND Handle() const { return window_; }

    // Replaces the content by the file: RTF when it starts with "{\rtf", else plain text (UTF-8
    // or UTF-16 with a byte-order mark, else ANSI). False, and the content kept, when the file
    // cannot be read or there is no view.
    bool LoadFile(const std::wstring& path);

    // For the parent's WM_NOTIFY: on EN_LINK from this view with WM_LBUTTONDOWN, selects the
    // link's range and opens the selected text with the shell (verb "open", owner the view),
    // without waiting. True when it handled such a link press; other notifications are left to
    // the parent.
    bool HandleNotify(const NMHDR& header);

private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Destroy();

    // The rich-edit DLL, shared by all views and freed after the last one.
    std::shared_ptr<RichEditLibrary> library_;
    HWND window_ = nullptr;
    WNDPROC controlProc_ = nullptr;
};

}  // namespace qz
