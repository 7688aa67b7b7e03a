/*
 * Hosts a rich-edit control, fills it from a file and opens the links pressed in it. Create loads
 * the DLL, makes the window and puts SubclassProc in front of the control's own procedure, so the
 * view learns when the window dies, whoever destroys it. LoadFile picks RTF or decoded plain text
 * and streams it through ReadStream. The parent has to pass its WM_NOTIFY messages to
 * HandleNotify, or link presses have no effect.
 */
#include "ui/RichTextView.h"

#include <richedit.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/text/TextCodec.h"
#include "platform/FileIO.h"
#include "platform/Shell.h"
#include "platform/SystemLibrary.h"

namespace qz {

// The DLL and the window class it registers belong together, so both are set for whichever version
// loads.
struct RichEditLibrary {
    ModuleHandle module;
    const wchar_t* className = nullptr;
};

namespace {

constexpr wchar_t kViewProperty[] = L"QzRichTextView";
// The default limit (64K characters) would cut a long licence short.
constexpr LPARAM kTextLimit = 0x7FFFFFFE;

// Loaded with the first view and freed after the last one: its window class lives in the DLL.
std::shared_ptr<RichEditLibrary> SharedLibrary() {
    // Only a weak reference is kept here, so the views alone decide how long the DLL stays loaded.
    static std::weak_ptr<RichEditLibrary> shared;
    if (auto library = shared.lock()) return library;
    auto library = std::make_shared<RichEditLibrary>();
    // Rich Edit 4.1 and later, else the 2.0/3.0 of older Windows.
    library->module = LoadSystemLibrary(L"msftedit.dll");
    library->className = L"RICHEDIT50W";
    if (!library->module) {
        library->module = LoadSystemLibrary(L"riched20.dll");
        library->className = L"RichEdit20W";
    }
    if (!library->module) return nullptr;
    shared = library;
    return library;
}

// The bytes to stream and how many have been handed over. It does not own them: their buffer must
// outlive the EM_STREAMIN call.
struct StreamSource {
    std::string_view bytes;
    size_t offset = 0;
};

// The control calls this again and again during EM_STREAMIN until it gets no more bytes. With 10
// bytes left and room for 4096 it hands over 10, and the next call hands over 0, which ends the
// stream. The return value 0 means no error.
DWORD CALLBACK ReadStream(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* read) {
    auto* source = reinterpret_cast<StreamSource*>(cookie);
    const size_t n = std::min(static_cast<size_t>(size > 0 ? size : 0), source->bytes.size() - source->offset);
    std::memcpy(buffer, source->bytes.data() + source->offset, n);
    source->offset += n;
    *read = static_cast<LONG>(n);
    return 0;
}

}  // namespace

// The window goes here in the body, before the member library_ is released, so the DLL with its
// window procedure is still loaded while the window is destroyed.
RichTextView::~RichTextView() { Destroy(); }

void RichTextView::Destroy() {
    // The subclass forgets the window when it goes.
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
}

LRESULT CALLBACK RichTextView::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* view = static_cast<RichTextView*>(GetPropW(window, kViewProperty));
    if (!view) return DefWindowProcW(window, message, wParam, lParam);
    // Copied now because the branch below clears controlProc_, and WM_NCDESTROY must still reach
    // the control's own procedure.
    const WNDPROC control = view->controlProc_;
    if (message == WM_NCDESTROY) {
        // Whoever destroys the window (the view, or its parent first): the view lets go of it.
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(control));
        RemovePropW(window, kViewProperty);
        view->window_ = nullptr;
        view->controlProc_ = nullptr;
    }
    return CallWindowProcW(control, window, message, wParam, lParam);
}

bool RichTextView::Create(HWND parent, const RECT& rect, int id, HFONT font) {
    // The old window goes while library_ still holds the DLL that its class lives in.
    Destroy();
    std::shared_ptr<RichEditLibrary> library = SharedLibrary();
    if (!library) return false;
    const HWND window = CreateWindowExW(
        WS_EX_CLIENTEDGE, library->className, L"",
        WS_CHILD | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, rect.left, rect.top,
        rect.right - rect.left, rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
    if (!window) return false;
    // The property must be in place before the procedure is swapped: without it SubclassProc sends
    // messages to DefWindowProcW and the control would not work.
    if (!SetPropW(window, kViewProperty, this)) {
        DestroyWindow(window);
        return false;
    }
    library_ = std::move(library);
    window_ = window;
    controlProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RichTextView::SubclassProc)));

    if (font) SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageW(window, EM_EXLIMITTEXT, 0, kTextLimit);
    SendMessageW(window, EM_AUTOURLDETECT, TRUE, 0);
    const LRESULT mask = SendMessageW(window, EM_GETEVENTMASK, 0, 0);
    // Automatic detection only marks the links. Without ENM_LINK the parent gets no EN_LINK and
    // HandleNotify has nothing to act on. The other bits of the mask are kept.
    SendMessageW(window, EM_SETEVENTMASK, 0, mask | ENM_LINK);
    return true;
}

bool RichTextView::LoadFile(const std::wstring& path) {
    if (!window_) return false;
    const std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) return false;

    // The byte-order mark is skipped only for the RTF test and the RTF stream. The plain-text
    // branch decodes the whole of bytes, so DecodeText still sees the mark.
    std::string_view rtf(*bytes);
    if (rtf.starts_with("\xEF\xBB\xBF")) rtf.remove_prefix(3);
    // Declared outside the branch because source.bytes points into it until the streaming is done.
    std::wstring text;
    StreamSource source;
    WPARAM format = SF_RTF;
    if (rtf.starts_with("{\\rtf")) {
        source.bytes = rtf;
    } else {
        text = DecodeText(*bytes, TextEncoding::Ansi).text;
        // The stream counts bytes, not characters: 3 UTF-16 characters make 6 bytes.
        source.bytes = std::string_view(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
        format = SF_TEXT | SF_UNICODE;
    }
    EDITSTREAM stream{};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
    stream.pfnCallback = ReadStream;
    SendMessageW(window_, EM_STREAMIN, format, reinterpret_cast<LPARAM>(&stream));
    // ReadStream reports no errors of its own, so an error here comes from the control.
    if (stream.dwError != 0) return false;
    // From the top, as a freshly shown text.
    SendMessageW(window_, EM_SETSEL, 0, 0);
    SendMessageW(window_, EM_SCROLLCARET, 0, 0);
    return true;
}

bool RichTextView::HandleNotify(const NMHDR& header) {
    if (!window_ || header.hwndFrom != window_ || header.code != EN_LINK) return false;
    // EN_LINK's header is the first member of ENLINK.
    const auto& link = reinterpret_cast<const ENLINK&>(header);
    // EN_LINK also arrives for other mouse messages over a link, such as moves.
    if (link.msg != WM_LBUTTONDOWN) return false;

    CHARRANGE range = link.chrg;
    SendMessageW(window_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    // The selection is read back because EM_GETSELTEXT copies what is really selected, and its
    // size decides the buffer.
    CHARRANGE selected{};
    SendMessageW(window_, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selected));
    if (selected.cpMax > selected.cpMin) {
        // Room for line ends given as two characters.
        std::wstring text(2 * static_cast<size_t>(selected.cpMax - selected.cpMin) + 1, L'\0');
        const LRESULT length = SendMessageW(window_, EM_GETSELTEXT, 0, reinterpret_cast<LPARAM>(text.data()));
        // The returned length leaves out the terminator, so this cuts the spare room: a
        // 20-character link gets a buffer of 41 and ends up as 20.
        text.resize(static_cast<size_t>(std::clamp<LRESULT>(length, 0, static_cast<LRESULT>(text.size()))));
        // The shell's result is not reported: a link that opens nothing does nothing.
        if (!text.empty()) (void)ShellOpen(window_, text, {}, {}, SW_SHOWNORMAL);  // for the user: not ours to judge
    }
    return true;
}

}  // namespace qz
