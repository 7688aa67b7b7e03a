/*
 * Makes the wizard's fonts and child controls, and holds field values that can be used before
 * their controls exist. A field keeps its value itself until Attach gives it a window and copies
 * the value there. From then on text, enabled state and tick are read from the control, so the
 * user's input counts, while the setters write both the stored copy and the control. ComboField
 * adds a list of items to TextField's handling of the text.
 */
#include "ui/WizardControls.h"

#include <commctrl.h>

namespace qz {
namespace {

// Layout and fonts are given at 96 dots per inch.
int PixelHeight(int points) { return -MulDiv(points, 96, 72); }

FontHandle MakeFont(const FontSpec& face, int weight, bool underline) {
    LOGFONTW font{};
    // The negative height asks for the height of the characters without internal leading: 8 points
    // give -11 pixels, 10.67 rounded.
    font.lfHeight = PixelHeight(face.size);
    font.lfWeight = weight;
    font.lfUnderline = underline;
    font.lfCharSet = static_cast<BYTE>(face.charset);
    font.lfQuality = DEFAULT_QUALITY;
    // Cuts a longer name to LF_FACESIZE - 1 characters and always ends it with a null.
    lstrcpynW(font.lfFaceName, face.name.c_str(), LF_FACESIZE);
    return FontHandle(CreateFontIndirectW(&font));
}

}  // namespace

void WizardFonts::Make(const WizardLook& look) {
    normal_ = MakeFont(look.font, FW_NORMAL, false);
    mainTitle_ = MakeFont(look.mainTitleFont, FW_BOLD, false);
    pageTitle_ = MakeFont(look.pageTitleFont, FW_BOLD, false);
    link_ = MakeFont(look.font, FW_NORMAL, true);
}

HFONT WizardFonts::Get(FontRole role) const {
    switch (role) {
        case FontRole::MainTitle: return mainTitle_.get();
        case FontRole::PageTitle: return pageTitle_.get();
        case FontRole::Link: return link_.get();
        case FontRole::Normal: break;
    }
    // Normal and any value outside the listed roles end here.
    return normal_.get();
}

HWND MakeControl(HWND parent, const wchar_t* windowClass, int id, const layout::Box& box, DWORD style,
                 HFONT font, DWORD exStyle) {
    // For a child window the menu parameter carries the control id. WS_VISIBLE is not added, so
    // the control starts hidden unless style brings it.
    HWND control = CreateWindowExW(exStyle, windowClass, L"", WS_CHILD | style, box.x, box.y, box.width,
                                   box.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
    // The control only borrows the font, so the handle must stay valid as long as the control uses
    // it.
    if (control && font) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return control;
}

std::wstring WindowText(HWND window) {
    // One character more for the terminator that GetWindowTextW writes. Its result leaves the
    // terminator out, so the resize drops it again; an empty window goes from 1 to 0.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

void SetWindowTextIfChanged(HWND window, const std::wstring& text) {
    // Writing the same text again would repaint the control and, in an edit box, lose the caret
    // position.
    if (window && WindowText(window) != text) SetWindowTextW(window, text.c_str());
}

void ShowControl(HWND window, bool shown) {
    // SW_SHOWNA shows the control without activating it.
    if (window) ShowWindow(window, shown ? SW_SHOWNA : SW_HIDE);
}

bool FocusIfPossible(HWND window) {
    // IsWindowVisible also checks the parents, so a control in a hidden form is refused.
    if (!window || !IsWindowVisible(window) || !IsWindowEnabled(window)) return false;
    SetFocus(window);
    return true;
}

bool IsChecked(HWND button) {
    return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetChecked(HWND button, bool checked) {
    SendMessageW(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

std::wstring TextField::Text() const {
    return control_ ? WindowText(control_) : text_;
}

void TextField::SetText(const std::wstring& text) {
    text_ = text;
    if (!control_) return;
    // The control can send its change notification before SetWindowTextW returns. While the flag
    // is up Changed ignores it, so text set by the program does not count as the user's.
    settingText_ = true;
    SetWindowTextIfChanged(control_, text);
    settingText_ = false;
}

bool TextField::Enabled() const {
    return control_ ? IsWindowEnabled(control_) != FALSE : enabled_;
}

void TextField::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (control_) EnableWindow(control_, enabled);
}

void TextField::Attach(HWND control) {
    // Must come first: SetText writes to the window only when control_ is set.
    control_ = control;
    SetText(text_);
    EnableWindow(control_, enabled_);
}

void TextField::Changed() {
    if (!settingText_) modifiedByUser_ = true;
}

void ComboField::SetItems(const std::vector<std::wstring>& items) {
    items_ = items;
    if (HWND combo = Control()) {
        SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        for (const auto& item : items_) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    // The first item replaces whatever text was there, also text the user typed; an empty list
    // empties it.
    SetText(items_.empty() ? std::wstring() : items_.front());
    if (HWND combo = Control(); combo && !items_.empty()) SendMessageW(combo, CB_SETCURSEL, 0, 0);
}

void ComboField::Attach(HWND control) {
    // Taken before the base class sets control_, after which Text would ask the new control. The
    // items are appended without a reset, so the control should arrive with an empty list.
    const std::wstring text = Text();
    TextField::Attach(control);
    for (const auto& item : items_) SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    SetText(text);
}

CheckBoxState CheckField::State() const {
    CheckBoxState state = state_;
    // The tick is the part the user can change, so only it is read back; the rest is what SetState
    // was last given.
    if (control_) state.checked = IsChecked(control_);
    return state;
}

void CheckField::SetState(const CheckBoxState& state) {
    state_ = state;
    if (!control_) return;
    SetWindowTextIfChanged(control_, state.caption);
    SetChecked(control_, state.checked);
    EnableWindow(control_, state.enabled);
}

void CheckField::Attach(HWND control) {
    control_ = control;
    // Assigns state_ to itself, which leaves it unchanged, and then copies it to the new control.
    SetState(state_);
}

}  // namespace qz
