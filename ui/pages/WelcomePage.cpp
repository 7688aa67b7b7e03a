// The welcome page, with the publisher's name as a link to the web site.
#include <algorithm>

#include "platform/Shell.h"
#include "run/RunState.h"
#include "ui/ControlIds.h"
#include "ui/pages/PageTexts.h"
#include "ui/pages/Pages.h"

namespace qz {
namespace {

// Shows the welcome texts and, when the configuration asks for it, a publisher label with a
// clickable name. The link is an ordinary static control whose window procedure is replaced by
// LinkProc; the old procedure, the hover state and the two fonts travel with the window as
// properties, set by Create or LinkProc and removed at WM_NCDESTROY. A click arrives at the page's
// Command, which opens the configured web site.
constexpr wchar_t kOldProcProperty[] = L"QzLinkProc";
// Present only while the mouse is on the link; its presence is the whole state, and the stored 1
// merely makes it non-null.
constexpr wchar_t kHoverProperty[] = L"QzLinkHover";
constexpr wchar_t kTextFontProperty[] = L"QzTextFont";
constexpr wchar_t kLinkFontProperty[] = L"QzLinkFont";

// The label takes `font`; the picture beneath it is painted again, as it is transparent.
void SetLinkFont(HWND window, HANDLE font) {
    // FALSE asks the control not to redraw itself, as the parent's repaint below draws it together
    // with its background.
    SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    HWND parent = GetParent(window);
    RECT r;
    GetWindowRect(window, &r);
    // GetWindowRect gives screen coordinates, while RedrawWindow wants the parent's client
    // coordinates. The 2 is there because a RECT is mapped as two points.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    RedrawWindow(parent, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// The link label: a hand over it, and its text underlined while the mouse is on it.
LRESULT CALLBACK LinkProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Fetched before the switch, because WM_NCDESTROY removes the property and its message must
    // still reach the old procedure.
    const auto old = reinterpret_cast<WNDPROC>(GetPropW(window, kOldProcProperty));
    switch (message) {
        case WM_SETCURSOR:
            SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
            // Returned without calling the old procedure, which could set the class's own cursor
            // again.
            return TRUE;
        case WM_MOUSEMOVE:
            // Mouse moves come in a stream; only the first after entering changes the font, which
            // avoids a repaint at every move.
            if (!GetPropW(window, kHoverProperty)) {
                SetPropW(window, kHoverProperty, reinterpret_cast<HANDLE>(1));
                // One request yields a single WM_MOUSELEAVE, so it is made anew each time the
                // mouse enters.
                TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
                TrackMouseEvent(&track);
                SetLinkFont(window, GetPropW(window, kLinkFontProperty));
            }
            break;
        case WM_MOUSELEAVE:
            RemovePropW(window, kHoverProperty);
            SetLinkFont(window, GetPropW(window, kTextFontProperty));
            break;
        case WM_NCDESTROY:
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
            for (const wchar_t* property : {kOldProcProperty, kHoverProperty, kTextFontProperty, kLinkFontProperty})
                RemovePropW(window, property);
            break;
        default:
            break;
    }
    // Goes through CallWindowProcW because the value from SetWindowLongPtrW may be a special
    // handle instead of a plain function address.
    return CallWindowProcW(old, window, message, wParam, lParam);
}

// A label sized to its text, so that the link is only as wide as the name.
void FitToText(HWND label, int maxWidth) {
    HDC dc = GetDC(label);
    // A fresh device context has the system font selected; without the label's own font the
    // measured width would be wrong.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
    const std::wstring text = WindowText(label);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    RECT r;
    GetWindowRect(label, &r);
    // One pixel is added, then the limit applies: a text 80 wide gives 81, and one 300 wide with a
    // limit of 250 gives 250. Position and height stay.
    SetWindowPos(label, nullptr, 0, 0, std::min<int>(size.cx + 1, maxWidth), r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

class WelcomePage final : public WizardPage {
public:
    bool OnPicture() const override { return true; }

    void Create(PageHost& host) override {
        label_ = host.Make(L"STATIC", control::kPublisherLabel, layout::kPublisherLabel, SS_LEFT | SS_NOPREFIX);
        // Without SS_NOTIFY a static control sends no STN_CLICKED and lets the mouse through to
        // its parent.
        link_ = host.Make(L"STATIC", control::kPublisherLink, layout::kPublisherLink, SS_LEFT | SS_NOPREFIX | SS_NOTIFY);
        SetPropW(link_, kTextFontProperty, host.Fonts().Get(FontRole::Normal));
        SetPropW(link_, kLinkFontProperty, host.Fonts().Get(FontRole::Link));
        SetPropW(link_, kOldProcProperty,
                 reinterpret_cast<HANDLE>(SetWindowLongPtrW(link_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LinkProc))));
    }

    void Show(PageHost& host) override {
        const RunState& run = Run();
        // Title and text are controls of the host's window, found by id, so Hide leaves them
        // alone.
        SetWindowTextIfChanged(GetDlgItem(host.Window(), control::kMainTitle), pages::Expanded(L"Welcome", 0));
        SetWindowTextIfChanged(GetDlgItem(host.Window(), control::kMainText), pages::Expanded(L"Welcome", 1));
        if (run.SetupConfig.ReadBool(L"Setup", L"ShowPublisher", false)) {
            SetWindowTextIfChanged(label_, run.Look.publisher);
            SetWindowTextIfChanged(link_, run.SetupConfig.ReadString(L"Setup", L"CompanyName"));
            // The texts must be set before this, as the fitting measures what the window holds.
            // The label may reach no further than the start of the link.
            FitToText(label_, layout::kPublisherLink.x - layout::kPublisherLabel.x);
            FitToText(link_, layout::kPublisherLink.width);
            ShowControl(label_, true);
            ShowControl(link_, true);
        }
        host.FocusNext();
    }

    void Hide() override {
        ShowControl(label_, false);
        ShowControl(link_, false);
    }

    bool Command(PageHost& host, int id, int code) override {
        if (id != control::kPublisherLink) return false;
        // Opened for the user: its result is not ours to judge.
        if (code == STN_CLICKED) (void)ShellOpen(host.Window(), Run().SetupConfig.ReadString(L"Setup", L"WebSite"), {}, {}, SW_SHOWNORMAL);
        return true;
    }

private:
    HWND label_ = nullptr;
    HWND link_ = nullptr;
};

}  // namespace

std::unique_ptr<WizardPage> MakeWelcomePage() { return std::make_unique<WelcomePage>(); }

}  // namespace qz
