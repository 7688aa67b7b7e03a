// One page of the wizard: its controls, its filling step, its leave check and the events of
// its controls. The form keeps the page table and does the navigation; a page knows only
// itself and what the host offers it.
#pragma once
#include <windows.h>

#include <string>

#include "ui/WizardControls.h"

namespace qz {

// The wizard's pages, numbered as the navigation counts them.
enum PageNumber : int {
    kLanguagePage = 1,
    kWelcomePage = 2,
    kLicensePage = 3,
    kReadmePage = 4,
    kUserInfoPage = 5,
    kFolderPage = 6,
    kTasksPage = 7,
    kReadyPage = 8,
    kInstallingPage = 9,
    kFinishPage = 10,
};

// The wizard's values that outlive the pages' controls (see WizardControls.h).
struct WizardValues {
    TextField installDir;
    std::wstring derivedInstallDir;  // the default last derived, while the folder still holds it
    TextField userName, userCompany, customUserInfo;
    ComboField programGroup;
    CheckField startMenu, desktop, quickLaunch, associate;
};

// What a page may use of the form.
class PageHost {
public:
    virtual ~PageHost() = default;
    virtual HWND Window() const = 0;
    virtual const WizardFonts& Fonts() const = 0;
    virtual WizardValues& Values() = 0;
    // A control of the page at `box` (client coordinates; see Body for the header pages).
    virtual HWND Make(const wchar_t* windowClass, int id, const layout::Box& box, DWORD style,
                      FontRole font = FontRole::Normal, DWORD exStyle = 0) = 0;
    // The header band's title and subtitle.
    virtual void SetHeader(const std::wstring& title, const std::wstring& subtitle) = 0;
    virtual void SetNextCaption(const std::wstring& caption) = 0;
    virtual void EnableNext(bool enabled) = 0;
    virtual void FocusNext() = 0;
    // A text over the picture or the white band changed: what lies beneath is painted again.
    virtual void Repaint(HWND control) = 0;
    // The user chose the language `index` of Run().Languages.
    virtual void ChangeLanguage(int index) = 0;
    // A message box over the form with its caption (MessageBox flags and result).
    virtual int Ask(const std::wstring& text, unsigned flags) = 0;
};

// A box given inside the page body of the header pages, in client coordinates.
inline layout::Box Body(const layout::Box& box) { return box.Below(layout::kPageBodyTop); }

class WizardPage {
public:
    virtual ~WizardPage() = default;
    // Pages 1, 2 and 10 stand on the wizard picture, the others below the header band.
    virtual bool OnPicture() const { return false; }
    // Makes the page's controls, hidden.
    virtual void Create(PageHost& host) = 0;
    // The filling step: texts from the language, then the page's controls shown and the focus set.
    virtual void Show(PageHost& host) = 0;
    virtual void Hide() = 0;
    // The check on leaving forward; false keeps the wizard on the page.
    virtual bool Leave(PageHost&) { return true; }
    // WM_COMMAND from one of the page's controls; true when handled.
    virtual bool Command(PageHost&, int /*id*/, int /*code*/) { return false; }
    // WM_NOTIFY from one of the page's controls.
    virtual bool Notify(PageHost&, const NMHDR&) { return false; }
};

}  // namespace qz
