/*
 * Drives a setup wizard in one top-level window, from its creation through the numbered pages and
 * the installation to its close. Messages enter at WindowProc, go on to HandleMessage, and from
 * there reach the navigation, the painting or the pages. ShowPage is the centre: it skips disabled
 * pages, swaps the visible controls and, on reaching the installing page, runs the installation
 * before it returns. Shared state is Run() for the whole run, plus currentPage_ and
 * closeWhenInstalled_, which decide what a close request means. Create has to succeed before
 * Handle or Show can make the window.
 */
#include "ui/WizardForm.h"

#include "config/Language.h"
#include "config/LanguageFiles.h"
#include "install/Installation.h"
#include "platform/CommonControls.h"
#include "platform/Dialogs.h"
#include "run/MessagePump.h"
#include "run/RunEnd.h"
#include "run/RunState.h"
#include "ui/ControlIds.h"
#include "ui/pages/Pages.h"

namespace qz {
namespace {

// The window class that tools and tests look for.
constexpr wchar_t kFormClass[] = L"TForm1";
// Not clipping its children: the labels over the pictures are transparent, so the form paints
// what lies beneath them.
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// The texts over the pictures: the page title and subtitle, and the picture pages' labels.
bool IsOverPicture(int id) {
    // ControlColor gives these labels a transparent background. A label placed over a picture but
    // not listed here gets the default background and covers the picture with a plain rectangle.
    switch (id) {
        case control::kPageTitle:
        case control::kPageSubtitle:
        case control::kMainTitle:
        case control::kMainText:
        case control::kPublisherLabel:
        case control::kPublisherLink:
            return true;
        default:
            return false;
    }
}

// White controls of the finish page.
bool IsOnWhite(int id) {
    // A range test, so the ids from kLaunch to kRestartLater must stay consecutive, with no
    // control in between that belongs on another background.
    return id >= control::kLaunch && id <= control::kRestartLater;
}

// The hot-light colour of links, unless it is too pale to read on white (as some desktops set
// it): then the usual link blue.
COLORREF LinkColor() {
    const COLORREF hot = GetSysColor(COLOR_HOTLIGHT);
    // The weights add up to 1000, so the result runs from 0 to 255. Cyan, RGB(0, 255, 255), gives
    // (149685 + 29070) / 1000 = 178 and is replaced; the fallback blue itself comes to 83.
    const int brightness = (GetRValue(hot) * 299 + GetGValue(hot) * 587 + GetBValue(hot) * 114) / 1000;
    return brightness > 160 ? RGB(0, 102, 204) : hot;
}

// Where the window goes: centred on the screen's work area.
POINT CentredOrigin(int width, int height) {
    // The full primary screen is the starting value, so the window is still centred if the work
    // area cannot be read. With a work area of 1920 by 1040 at the origin, a window of 500 by 400
    // goes to (710, 320).
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return {area.left + ((area.right - area.left) - width) / 2, area.top + ((area.bottom - area.top) - height) / 2};
}

// Both ends are included, and page numbers outside 1 to kPageCount count as disabled. An empty
// range, such as 1 to 0 when asking what lies before page 1, gives false.
bool AnyPageEnabled(int from, int to) {
    const RunState& run = Run();
    for (int page = from; page <= to; ++page)
        if (page >= 1 && page <= kPageCount && run.PageEnabled[page]) return true;
    return false;
}

}  // namespace

WizardForm::WizardForm() {
    // The Start-menu box is offered and ticked from the start.
    values_.startMenu.SetState({{}, true, true});
    // Every slot from kLanguagePage to kFinishPage must be filled here: the loops over pages_ call
    // through the pointers without a null check.
    pages_[kLanguagePage] = MakeLanguagePage();
    pages_[kWelcomePage] = MakeWelcomePage();
    pages_[kLicensePage] = MakeLicensePage();
    pages_[kReadmePage] = MakeReadmePage();
    pages_[kUserInfoPage] = MakeUserInfoPage();
    pages_[kFolderPage] = MakeFolderPage();
    pages_[kTasksPage] = MakeTasksPage();
    pages_[kReadyPage] = MakeReadyPage();
    auto installing = MakeInstallingPage();
    // The plain pointer is taken before the move, while `installing` still holds the page. pages_
    // owns the object and never replaces it, so the pointer is good for the form's lifetime;
    // finishPage_ works the same way.
    installingPage_ = installing.get();
    pages_[kInstallingPage] = std::move(installing);
    auto finish = MakeFinishPage();
    finishPage_ = finish.get();
    pages_[kFinishPage] = std::move(finish);
}

WizardForm::~WizardForm() {
    // An exception out of RunInstallation skips the reset in ShowPage, so Progress could still
    // point at a page that is about to be deleted with the form.
    if (Run().Progress == installingPage_) Run().Progress = nullptr;
    // Destroyed here, while the members still exist: WindowProc handles the closing messages on
    // this object, and the controls go before the fonts and the brush they use.
    if (window_) DestroyWindow(window_);
}

bool WizardForm::Create(HINSTANCE instance) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &WizardForm::WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kFormClass;
    // A class that is already registered is accepted, so a second form in the same process can be
    // created. instance_ is set only on success, and Handle makes no window without it.
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    instance_ = instance;
    return true;
}

HWND WizardForm::Handle() {
    // Made once: a window that has closed stays closed.
    if (window_ || !instance_ || closed_) return window_;
    (void)InitCommonControlsOnce();  // without them only the common controls are missing
    // The layout constants measure the client area; this enlarges them by the caption and borders,
    // so that the controls fit exactly.
    RECT r{0, 0, layout::kClientWidth, layout::kClientHeight};
    AdjustWindowRectEx(&r, kFormStyle, FALSE, 0);
    const int width = r.right - r.left, height = r.bottom - r.top;
    const POINT origin = CentredOrigin(width, height);
    // window_ is set at WM_NCCREATE; a creation that fails after it has destroyed the window.
    if (!CreateWindowExW(WS_EX_CONTROLPARENT, kFormClass, Run().Look.caption.c_str(), kFormStyle, origin.x,
                         origin.y, width, height, nullptr, nullptr, instance_, this)) {
        window_ = nullptr;
        return nullptr;
    }
    // The brush and the fonts come before MakeControls, since each control is given its font as it
    // is made.
    whiteBrush_.reset(CreateSolidBrush(RGB(255, 255, 255)));
    fonts_.Make(Run().Look);
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.Get(FontRole::Normal)), FALSE);
    MakeControls();
    ApplyLook();
    return window_;
}

bool WizardForm::Show() {
    if (!Handle()) return false;
    // No page is shown here. Activating the window posts WM_APP, and FormActivate then opens the
    // first page from the message loop.
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
    return true;
}

std::wstring WizardForm::Caption() const {
    return Run().Look.caption;
}

bool WizardForm::LoadWizardBitmaps(const std::wstring& wizardBitmap, const std::wstring& headerBitmap) {
    auto load = [](const std::wstring& path) {
        return BitmapHandle(static_cast<HBITMAP>(
            LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
    };
    // Width and height 0 keep the file's own size; Paint does the scaling. If this picture fails,
    // the header picture is not tried and keeps its earlier value. Paint copes with a missing
    // picture by leaving the band white.
    wizardBitmap_ = load(wizardBitmap);
    if (!wizardBitmap_) return false;
    headerBitmap_ = load(headerBitmap);
    return headerBitmap_ != nullptr;
}

void WizardForm::SetDefaultInstallDir(const std::wstring& folder) {
    // SetInstallDir changes the field alone; this one also records the folder in
    // derivedInstallDir.
    values_.installDir.SetText(folder);
    values_.derivedInstallDir = folder;
}

CheckBoxState WizardForm::TaskCheck(TaskCheckBox box) const {
    switch (box) {
        case TaskCheckBox::StartMenu: return values_.startMenu.State();
        case TaskCheckBox::Desktop: return values_.desktop.State();
        case TaskCheckBox::QuickLaunch: return values_.quickLaunch.State();
        // Associate leaves the switch to share the return below, which also gives a value for any
        // number outside the enumeration.
        case TaskCheckBox::Associate: break;
    }
    return values_.associate.State();
}

void WizardForm::SetTaskCheck(TaskCheckBox box, const CheckBoxState& state) {
    switch (box) {
        case TaskCheckBox::StartMenu: values_.startMenu.SetState(state); return;
        case TaskCheckBox::Desktop: values_.desktop.SetState(state); return;
        case TaskCheckBox::QuickLaunch: values_.quickLaunch.SetState(state); return;
        case TaskCheckBox::Associate: values_.associate.SetState(state); return;
    }
}

int WizardForm::Ask(const std::wstring& text, unsigned flags) {
    const std::wstring& caption = Run().Look.caption;
    // The owner is window_ whether or not it is visible, unlike the run's own boxes, which go
    // through BoxOwner.
    return boxes_ ? boxes_(window_, text, caption, flags) : ShowMessageBox(window_, text, caption, flags);
}

HWND WizardForm::BoxOwner() const {
    // Reads window_ rather than calling Handle, so that a question during a silent run does not
    // create the wizard window.
    return window_ && IsWindowVisible(window_) ? window_ : nullptr;
}

int WizardForm::ShowMessage(std::wstring_view text, std::wstring_view caption, unsigned flags, bool ownerless) {
    HWND owner = ownerless ? nullptr : BoxOwner();
    return boxes_ ? boxes_(owner, std::wstring(text), std::wstring(caption), flags)
                  : ShowMessageBox(owner, text, caption, flags);
}

OverwriteAnswer WizardForm::AskOverwrite(std::wstring_view text, std::wstring_view caption) {
    return AskOverwriteQuestion(BoxOwner(), std::wstring(text), std::wstring(caption));
}

bool WizardForm::ConfirmAbortInstallation() {
    if (AskToExit() != IDYES) return false;
    // Set before the messages are processed, so that whatever runs during them already sees the
    // request.
    Run().AbortRequested = true;
    ProcessMessages();
    return true;
}

int WizardForm::AskToExit() {
    const std::wstring text = ExpandedLanguageText(L"Messages", 1), caption = ExpandedLanguageText(L"Messages", 0);
    // No is the default button, so a stray Enter does not end the run. Callers go on only with
    // IDYES; any other result, including 0 from a box that failed, counts as No.
    const unsigned flags = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
    HWND owner = BoxOwner();
    return boxes_ ? boxes_(owner, text, caption, flags) : ShowMessageBox(owner, text, caption, flags);
}

void WizardForm::ComboLngChange(int index) {
    RunState& run = Run();
    // The index must be stored first, because CurrentLanguageName reads the language from the run
    // state.
    run.LanguageIndex = index;
    LoadLanguage(LanguageFilePath(run.SetupTempDir, CurrentLanguageName(run)));
    if (!window_) return;
    // ApplyLook comes before ShowPage: it puts the look's own caption on Next, which ShowPage then
    // replaces with the one that suits the page.
    ApplyLook();
    if (currentPage_ >= 1) ShowPage(currentPage_, true);
    // The focus stays with the list, where the user is choosing.
    FocusIfPossible(GetDlgItem(window_, control::kLanguageList));
}

void WizardForm::ComboLngKeyPress(wchar_t& key) {
    if (key != L'\r') return;
    // Zero tells the caller that the key is used up. BtnNextClick still does nothing if Next is
    // hidden or disabled.
    key = 0;
    BtnNextClick();
}

// ---- the window and its controls ------------------------------------------------------------

HWND WizardForm::Make(const wchar_t* windowClass, int id, const layout::Box& box, DWORD style, FontRole font,
                      DWORD exStyle) {
    return MakeControl(window_, windowClass, id, box, style, fonts_.Get(font), exStyle);
}

void WizardForm::MakeControls() {
    using namespace layout;
    pageTitle_ = Make(L"STATIC", control::kPageTitle, kPageTitle, SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE,
                      FontRole::PageTitle, 0);
    pageSubtitle_ = Make(L"STATIC", control::kPageSubtitle, kPageSubtitle, SS_LEFT | SS_NOPREFIX, FontRole::Normal, 0);
    headerLine_ = Make(L"STATIC", control::kHeaderLine, kHeaderLine, SS_ETCHEDHORZ, FontRole::Normal, 0);
    separator_ = Make(L"STATIC", control::kSeparator, kSeparator, SS_ETCHEDHORZ | WS_VISIBLE, FontRole::Normal, 0);
    // No handle is kept for this label and the next; ShowPage finds them by id.
    Make(L"STATIC", control::kMainTitle, kMainTitle, SS_LEFT | SS_NOPREFIX, FontRole::MainTitle, 0);
    Make(L"STATIC", control::kMainText, kMainText, SS_LEFT | SS_NOPREFIX, FontRole::Normal, 0);
    back_ = Make(L"BUTTON", control::kBack, kBack, BS_PUSHBUTTON | WS_TABSTOP, FontRole::Normal, 0);
    next_ = Make(L"BUTTON", control::kNext, kNext, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE, FontRole::Normal, 0);
    cancel_ = Make(L"BUTTON", control::kCancel, kCancel, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE, FontRole::Normal, 0);
    // The controls of every page are made once, up front. Later page changes only show and hide
    // them.
    for (int page = kLanguagePage; page <= kFinishPage; ++page) pages_[page]->Create(*this);
}

void WizardForm::ApplyLook() {
    const WizardLook& look = Run().Look;
    SetWindowTextIfChanged(window_, look.caption);
    SetWindowTextIfChanged(back_, look.backButton);
    SetWindowTextIfChanged(next_, look.nextButton);
    SetWindowTextIfChanged(cancel_, look.cancelButton);
}

void WizardForm::SetHeader(const std::wstring& title, const std::wstring& subtitle) {
    SetWindowTextIfChanged(pageTitle_, title);
    SetWindowTextIfChanged(pageSubtitle_, subtitle);
    // The labels have no background of their own, so without this the new text would be drawn over
    // the old.
    Repaint(pageTitle_);
    Repaint(pageSubtitle_);
}

void WizardForm::SetNextCaption(const std::wstring& caption) {
    SetWindowTextIfChanged(next_, caption);
}

void WizardForm::EnableNext(bool enabled) {
    EnableWindow(next_, enabled);
}

void WizardForm::FocusNext() {
    FocusIfPossible(next_);
}

void WizardForm::Repaint(HWND control) {
    if (!control || !window_) return;
    RECT r;
    GetWindowRect(control, &r);
    // Two points, because the rectangle is converted from screen to client coordinates as its two
    // corners.
    MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&r), 2);
    // The label paints only its text: the picture beneath must be painted first.
    RedrawWindow(window_, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void WizardForm::Paint(HDC dc) {
    // Before the first page currentPage_ is 0 and Page gives null; the form is then painted like a
    // picture page.
    const WizardPage* page = Page(currentPage_);
    const bool picture = !page || page->OnPicture();
    RECT band{0, 0, layout::kClientWidth, picture ? layout::kPicture.height : layout::kHeaderBand.height};
    FillRect(dc, &band, whiteBrush_.get());
    HBITMAP bitmap = picture ? wizardBitmap_.get() : headerBitmap_.get();
    if (!bitmap) return;
    const layout::Box& box = picture ? layout::kPicture : layout::kHeaderPicture;
    BITMAP info{};
    GetObjectW(bitmap, sizeof info, &info);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap);
    SetStretchBltMode(dc, HALFTONE);
    StretchBlt(dc, box.x, box.y, box.width, box.height, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    // The bitmap must be out of the device context before that is deleted: it belongs to the form
    // and is selected again at the next paint.
    SelectObject(source, old);
    DeleteDC(source);
}

LRESULT WizardForm::ControlColor(HDC dc, HWND control) {
    const int id = GetDlgCtrlID(control);
    if (IsOverPicture(id)) {
        SetBkMode(dc, TRANSPARENT);
        if (id == control::kPublisherLink) SetTextColor(dc, LinkColor());
        // An empty brush leaves the background alone, so the picture painted by the form shows
        // through.
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    }
    if (IsOnWhite(id)) {
        SetBkColor(dc, RGB(255, 255, 255));
        return reinterpret_cast<LRESULT>(whiteBrush_.get());
    }
    // Button colour messages come here as well and are answered like those of static controls.
    return DefWindowProcW(window_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
}

WizardPage* WizardForm::Page(int page) const {
    return page >= kLanguagePage && page <= kFinishPage ? pages_[page].get() : nullptr;
}

// ---- navigation ------------------------------------------------------------------------------

void WizardForm::ShowPage(int page, bool forward) {
    RunState& run = Run();
    // Set before the check for disabled pages; each skipped page is current for a moment, until
    // the nested call stores the next number.
    currentPage_ = page;
    // Undoes what an earlier page left behind, such as a Next button it had disabled.
    ShowControl(back_, true);
    ShowControl(next_, true);
    EnableWindow(next_, TRUE);
    if (page < kInstallingPage) {
        // The range stops at kReadyPage, so the installing page does not count as a further step.
        // On the last enabled page before it the range holds nothing enabled, and the other
        // caption is used.
        SetNextCaption(AnyPageEnabled(page + 1, kReadyPage) ? LanguageText(L"Buttons", 1)
                                                            : LanguageText(L"Buttons", 3));
        // Hiding Back on the first enabled page also keeps a backward skip from running past page
        // 1.
        if (!AnyPageEnabled(1, page - 1)) ShowControl(back_, false);
        if (!run.PageEnabled[page]) {
            // With pages 3 and 4 disabled, going forward from 2 calls ShowPage for 3, 4 and 5, and
            // only 5 is drawn. A forward skip ends at kInstallingPage at the latest, which is not
            // tested here.
            ShowPage(forward ? page + 1 : page - 1, forward);
            return;
        }
    }

    WizardPage* shown = Page(page);
    for (int other = kLanguagePage; other <= kFinishPage; ++other)
        if (pages_[other].get() != shown) pages_[other]->Hide();
    const bool picture = shown->OnPicture();
    for (HWND header : {pageTitle_, pageSubtitle_, headerLine_}) ShowControl(header, !picture);
    for (int id : {control::kMainTitle, control::kMainText}) ShowControl(GetDlgItem(window_, id), picture);
    shown->Show(*this);
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);

    if (page == kInstallingPage) {
        // The focus moves to Cancel before Next is hidden; otherwise it could stay on an invisible
        // button and the keyboard would be dead.
        FocusIfPossible(cancel_);
        ShowControl(back_, false);
        ShowControl(next_, false);
        run.Progress = installingPage_;
        // Returns only when the installation is over. A Cancel confirmed meanwhile arrives through
        // FormCloseQuery and is seen below in closeWhenInstalled_.
        RunInstallation();
        run.Progress = nullptr;
        if (closeWhenInstalled_) {
            // Cancel was confirmed while the installation could no longer be stopped.
            DestroyWindow(window_);
            return;
        }
        ShowPage(kFinishPage, true);
        return;
    }
    if (page == kFinishPage) {
        ShowControl(back_, false);
        ShowControl(cancel_, false);
        SetNextCaption(LanguageText(L"Buttons", 8));
        FocusNext();
        // Without a finish page to wait on, the preset finish actions run at once.
        if (!run.PageEnabled[kFinishPage]) BtnNextClick();
    }
}

void WizardForm::BtnNextClick() {
    // Enter in a list or box gets here without a click on the button, so its state has to be
    // checked again.
    if (!IsWindowVisible(next_) || !IsWindowEnabled(next_)) return;
    if (currentPage_ == kFinishPage) {
        SendMessageW(window_, WM_CLOSE, 0, 0);
        return;
    }
    WizardPage* page = Page(currentPage_);
    // A page refuses the move by returning false from Leave; the wizard then stays where it is.
    if (page && !page->Leave(*this)) return;
    // A command of the page may have gone Back: the move on starts from where that led.
    if (currentPage_ < kInstallingPage) ShowPage(currentPage_ + 1, true);
}

void WizardForm::BtnBackClick() {
    if (currentPage_ > 1) ShowPage(currentPage_ - 1, false);
}

void WizardForm::BtnCancelClick() {
    // Sent, not posted: when this returns the window may already be destroyed and window_ null.
    SendMessageW(window_, WM_CLOSE, 0, 0);
}

void WizardForm::FormActivate() {
    RunState& run = Run();
    if (!run.FirstActivation) return;
    // Every activation posts WM_APP, so this flag is what limits the start to one. It is cleared
    // before ShowPage, which with all early pages disabled runs the whole installation and may see
    // further activations.
    run.FirstActivation = false;
    ShowPage(kLanguagePage, true);
}

bool WizardForm::FormCloseQuery() {
    RunState& run = Run();
    if (currentPage_ == kFinishPage) {
        FinishSetup();
        return true;
    }
    // The exit was already confirmed and the installation has yet to return, so the question is
    // not asked twice.
    if (closeWhenInstalled_) return false;
    if (AskToExit() != IDYES) return false;
    if (currentPage_ == kInstallingPage) {
        // The installation acts on the request where it can; the window goes once it returns.
        run.AbortRequested = true;
        // Returning false keeps the window alive while RunInstallation is still on the call stack;
        // ShowPage destroys it afterwards.
        closeWhenInstalled_ = true;
        ProcessMessages();
        return false;
    }
    FinishSetup();
    return true;
}

void WizardForm::FinishSetup() {
    // The finish options count on the finish page only; releasing the documents and cleaning up
    // is what every end of the run does at the program's end.
    if (currentPage_ == kFinishPage) finishPage_->RunFinishActions();
}

// ---- messages ---------------------------------------------------------------------------------

bool WizardForm::PreTranslateMessage(MSG& message) {
    // True means the message has been fully handled and must not be dispatched again. Enter and
    // Escape come back from here as IDOK and IDCANCEL in Command.
    if (!window_ || !IsDialogMessageW(window_, &message)) return false;
    return true;
}

void WizardForm::Command(int id, int code, HWND control) {
    switch (id) {
        case IDOK: {
            // Enter: on a button it presses the button; in the language list, the folder box or
            // the program-group box it means Next; elsewhere nothing.
            HWND focus = GetFocus();
            // In an editable combo box the focus is on its inner edit control. That control's
            // parent is the combo box, not the form, so the parent's id is the one to compare.
            const int focusId = GetDlgCtrlID(GetParent(focus) == window_ ? focus : GetParent(focus));
            if (focusId == control::kLanguageList || focusId == control::kFolder || focusId == control::kProgramGroup) {
                BtnNextClick();
            } else if (focus && (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
                SendMessageW(focus, BM_CLICK, 0, 0);
            }
            return;
        }
        case IDCANCEL:
            // Escape stands for Cancel where Cancel is offered.
            if (IsWindowVisible(cancel_)) BtnCancelClick();
            return;
        case control::kNext:
            if (code == BN_CLICKED) BtnNextClick();
            return;
        case control::kBack:
            if (code == BN_CLICKED) BtnBackClick();
            return;
        case control::kCancel:
            if (code == BN_CLICKED) BtnCancelClick();
            return;
        default:
            break;
    }
    // All pages are asked, not just the visible one, and the first to return true ends the search.
    for (int page = kLanguagePage; page <= kFinishPage; ++page)
        if (pages_[page]->Command(*this, id, code)) return;
    (void)control;
}

LRESULT CALLBACK WizardForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        auto* creating = static_cast<WizardForm*>(create->lpCreateParams);
        // Stored this early because more messages arrive before CreateWindowExW returns, and their
        // handlers use window_.
        creating->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creating));
    }
    auto* form = reinterpret_cast<WizardForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Catches messages that come before WM_NCCREATE or after WM_NCDESTROY, when no form is tied to
    // the window.
    if (!form || form->window_ != window) return DefWindowProcW(window, message, wParam, lParam);
    // No exception may cross the system's code that called this procedure: a run that ends
    // inside a message ends once the message has been handled.
    try {
        return form->HandleMessage(message, wParam, lParam);
    } catch (const RunEnd& end) {
        DeferRunEnd(end.exitCode);
        return 0;
    }
}

LRESULT WizardForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) {
                // After the message, so that the window is on screen when the first page runs.
                PostMessageW(window_, WM_APP, 0, 0);
            }
            break;
        case WM_APP:
            FormActivate();
            return 0;
        case WM_ERASEBKGND: {
            RECT client;
            GetClientRect(window_, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_BTNFACE));
            // Drawn on top of the plain background. Returning 1 says that the erasing is done, so
            // the class brush is not used.
            Paint(reinterpret_cast<HDC>(wParam));
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // BeginPaint sends WM_ERASEBKGND when the background needs it, and all the form's
            // drawing happens there. The pair is still needed to mark the area as painted, or
            // WM_PAINT would keep coming.
            BeginPaint(window_, &ps);
            EndPaint(window_, &ps);
            return 0;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            return ControlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
        case WM_COMMAND:
            Command(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_NOTIFY: {
            const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
            // Handled (a link opened): non-zero, so that the control keeps the link selected.
            for (int page = kLanguagePage; page <= kFinishPage; ++page)
                if (pages_[page]->Notify(*this, header)) return 1;
            break;
        }
        case DM_GETDEFID:
            // No default button: Enter is decided where the focus is (see Command).
            return 0;
        case WM_CLOSE:
            if (FormCloseQuery()) DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY: {
            // The default handling needs the valid handle, so window_ is cleared only afterwards.
            // closed_ then stops Handle from making a new window.
            const LRESULT result = DefWindowProcW(window_, message, wParam, lParam);
            window_ = nullptr;
            closed_ = true;
            return result;
        }
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

}  // namespace qz
