/*
 * Asks a modal question with four buttons through a dialog built in memory, without a resource.
 * The entry point makes a template without items and passes the text along as the dialog's
 * creation parameter; at WM_INITDIALOG the dialog procedure hands that text to the layout step,
 * which measures it, creates the controls and sizes the window. A click ends the dialog with the
 * button's id, which comes back as the result of the modal call and is mapped to an answer there.
 */
#include "platform/OverwriteDialog.h"

#include <algorithm>
#include <vector>

namespace qz {
namespace {

// Like a message box, so that tools and tests that read boxes read this one too: the dialog
// class "#32770", the text in a static control with the id 0xFFFF, the standard button ids.
constexpr int kTextId = 0xFFFF;
constexpr int kIconId = 0x0014;
// A click is told apart by its id alone, so these two must differ from each other and from the
// standard ids handled beside them (IDCANCEL, IDYES, IDNO).
constexpr int kNoToAllId = 0x0100;
constexpr int kYesToAllId = 0x0101;

struct ButtonSpec {
    int id;
    const wchar_t* caption;
};
// Laid out from left to right in this order. A further button also needs a case in DialogProc, or
// its click does nothing, and one in AskOverwriteQuestion, or it counts as Closed.
constexpr ButtonSpec kButtons[] = {
    {IDYES, L"&Yes"}, {IDNO, L"&No"}, {kNoToAllId, L"N&o to All"}, {kYesToAllId, L"Yes to &All"}};

// Borrows the caller's string: the modal call returns only when the dialog is gone, so the pointer
// outlives its use.
struct DialogData {
    const std::wstring* text;
};

// An empty dialog template with the message-box font; the controls are made at WM_INITDIALOG,
// when the text's size is known.
std::vector<DWORD> EmptyTemplate(const std::wstring& caption) {
    static constexpr wchar_t kFont[] = L"MS Shell Dlg";
    // The 4 words are the menu, the class, the caption's terminator and the point size; the font's
    // size counts its own terminator. A caption of 5 characters takes 18 + (4 + 5 + 13) * 2 = 62
    // bytes, so 62 / 4 + 1 = 16 DWORDs are allocated.
    const size_t bytes = sizeof(DLGTEMPLATE) + (4 + caption.size() + std::size(kFont)) * sizeof(WORD);
    std::vector<DWORD> storage(bytes / sizeof(DWORD) + 1, 0);  // DWORD-aligned, as Windows asks
    auto* header = reinterpret_cast<DLGTEMPLATE*>(storage.data());
    // DS_SETFONT makes Windows read the point size and font name after the caption. WS_VISIBLE is
    // not needed: a modal dialog is shown after WM_INITDIALOG, so the user does not see the
    // controls being placed.
    header->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    // No items, no menu, the standard dialog class "#32770"; position and size are set later.
    auto* words = reinterpret_cast<WORD*>(reinterpret_cast<char*>(storage.data()) + sizeof(DLGTEMPLATE));
    *words++ = 0;
    *words++ = 0;
    for (wchar_t c : caption) *words++ = static_cast<WORD>(c);
    *words++ = 0;
    *words++ = 8;  // point size
    for (wchar_t c : kFont) *words++ = static_cast<WORD>(c);  // with its terminating zero
    return storage;
}

// DT_CALCRECT only measures and draws nothing. With DT_WORDBREAK the text wraps at `maxWidth` and
// the rectangle grows downwards.
SIZE TextSize(HDC dc, const std::wstring& text, int maxWidth, UINT format) {
    RECT r{0, 0, maxWidth, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_CALCRECT);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

HWND AddChild(HWND dialog, const wchar_t* cls, const wchar_t* text, DWORD style, int id, RECT r, HFONT font) {
    HWND child = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                                 r.right - r.left, r.bottom - r.top, dialog,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE)),
                                 nullptr);
    if (child) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
}

// The dialog's device context with its font selected, for measuring texts.
class DialogFontDC {
public:
    // The members are initialised in the order of their declaration, so `dc_` must stay declared
    // before `old_`, whose initialiser selects the font into it.
    DialogFontDC(HWND window, HFONT font) : window_(window), dc_(GetDC(window)), old_(SelectObject(dc_, font)) {}
    ~DialogFontDC() {
        // The font belongs to the dialog, so it is deselected before the context is given back,
        // and not deleted.
        SelectObject(dc_, old_);
        ReleaseDC(window_, dc_);
    }
    DialogFontDC(const DialogFontDC&) = delete;
    DialogFontDC& operator=(const DialogFontDC&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
    HGDIOBJ old_;
};

void Layout(HWND dialog, const std::wstring& text) {
    auto font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    RECT units{7, 7, 50, 14};  // margin, gap, button width, button height in dialog units
    // Dialog units follow the dialog's font. Left and right are scaled horizontally, top and
    // bottom vertically, so `gap` is a vertical measure that is also used between the buttons.
    MapDialogRect(dialog, &units);
    const int margin = units.left, gap = units.top, minButton = units.right, buttonHeight = units.bottom;
    const int icon = GetSystemMetrics(SM_CXICON);

    SIZE textSize;
    int buttonWidth = minButton;
    {
        const DialogFontDC dc(dialog, font);
        // Long texts, such as deep paths, wrap at half the screen's width, but not below 300
        // pixels.
        const int maxTextWidth = std::max(300, GetSystemMetrics(SM_CXSCREEN) / 2);
        const UINT textFormat = DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS | DT_LEFT;
        textSize = TextSize(dc.Get(), text, maxTextWidth, textFormat);
        // All buttons get the width of the widest caption plus a gap on either side. DT_NOPREFIX
        // is left out here, so that the "&" of a caption is not measured as a character.
        for (const auto& b : kButtons)
            buttonWidth = std::max<int>(buttonWidth, TextSize(dc.Get(), b.caption, 1000, DT_SINGLELINE).cx + 2 * gap);
    }

    const int count = static_cast<int>(std::size(kButtons));
    // Four buttons of 80 pixels with gaps of 12 take 4 * 80 + 3 * 12 = 356 pixels.
    const int buttonsWidth = count * buttonWidth + (count - 1) * gap;
    const int textLeft = margin + icon + 2 * gap;
    const int clientWidth = std::max<int>(textLeft + textSize.cx + margin, buttonsWidth + 2 * margin);
    const int topHeight = std::max<int>(icon, static_cast<int>(textSize.cy));
    const int buttonsTop = margin + topHeight + 2 * gap;
    const int clientHeight = buttonsTop + buttonHeight + margin;

    AddChild(dialog, L"STATIC", nullptr, SS_ICON, kIconId, RECT{margin, margin, margin + icon, margin + icon},
             font);
    // A system icon loaded this way is shared, so nobody has to destroy it.
    SendDlgItemMessageW(dialog, kIconId, STM_SETICON,
                        reinterpret_cast<WPARAM>(LoadIconW(nullptr, IDI_WARNING)), 0);
    // Centres a short text on the icon: 16 pixels of text beside a 32-pixel icon start 8 below the
    // margin. A text taller than the icon starts at the margin.
    const int textTop = margin + (topHeight - textSize.cy) / 2;
    AddChild(dialog, L"STATIC", text.c_str(), SS_LEFT | SS_NOPREFIX, kTextId,
             RECT{textLeft, textTop, textLeft + textSize.cx, textTop + textSize.cy}, font);
    int x = (clientWidth - buttonsWidth) / 2;
    for (const auto& b : kButtons) {
        DWORD style = WS_TABSTOP | (b.id == IDNO ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        AddChild(dialog, L"BUTTON", b.caption, style, b.id,
                 RECT{x, buttonsTop, x + buttonWidth, buttonsTop + buttonHeight}, font);
        x += buttonWidth + gap;
    }

    // The layout above is in client pixels; the caption and borders are added here, because
    // SetWindowPos takes the outer size.
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Centred in the primary monitor's work area, which leaves out the taskbar: an area from 0 to
    // 1920 and a width of 500 give x = 710.
    SetWindowPos(dialog, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG: {
            const auto* data = reinterpret_cast<const DialogData*>(lParam);
            Layout(dialog, *data->text);
            MessageBeep(MB_ICONWARNING);
            // Like every question of the setup: No is the default, so that a key pressed by
            // mistake replaces nothing.
            SendMessageW(dialog, DM_SETDEFID, IDNO, 0);
            SetFocus(GetDlgItem(dialog, IDNO));
            return FALSE;  // the focus is set
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDYES:
                case IDNO:
                case kNoToAllId:
                case kYesToAllId:
                case IDCANCEL:  // Escape or the close box
                    // The id becomes the return value of DialogBoxIndirectParamW.
                    EndDialog(dialog, LOWORD(wParam));
                    return TRUE;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return FALSE;
}

}  // namespace

OverwriteAnswer AskOverwriteQuestion(HWND owner, const std::wstring& text, const std::wstring& caption) {
    std::vector<DWORD> dialogTemplate = EmptyTemplate(caption);
    DialogData data{&text};
    const INT_PTR result = DialogBoxIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(dialogTemplate.data()), owner,
        DialogProc, reinterpret_cast<LPARAM>(&data));
    switch (result) {
        case IDYES: return OverwriteAnswer::Yes;
        case IDNO: return OverwriteAnswer::No;
        case kNoToAllId: return OverwriteAnswer::NoToAll;
        case kYesToAllId: return OverwriteAnswer::YesToAll;
        // Takes in IDCANCEL and also 0 or -1, which the call returns when the dialog could not be
        // shown.
        default: return OverwriteAnswer::Closed;
    }
}

}  // namespace qz
