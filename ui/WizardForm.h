// The one window of the engine: the wizard form. It holds the wizard's values (the fields the
// installation reads), answers the run's questions over its window, keeps the page table and
// does the navigation between the pages; each page is a unit of its own (ui/pages).
#pragma once
#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "run/InstallProgress.h"
#include "run/UserPrompts.h"
#include "run/WizardFields.h"
#include "ui/WizardControls.h"
#include "ui/WizardPage.h"

namespace qz {

class InstallingPageBase;
class FinishPageBase;

class WizardForm final : public WizardFields, public UserPrompts, private PageHost {
public:
    WizardForm();
    WizardForm(const WizardForm&) = delete;
    WizardForm& operator=(const WizardForm&) = delete;
    ~WizardForm() override;

    // Prepares the form; the start-up sequence runs afterwards. The window itself is made when
    // the form is first shown (or its handle is asked for), so a silent run never pays for one.
    bool Create(HINSTANCE instance);
    HWND Handle();
    bool Show();
    // The caption of Run().Look, on the window once there is one.
    std::wstring Caption() const;

    // The pictures of the welcome/finish pages and of the header band.
    bool LoadWizardBitmaps(const std::wstring& wizardBitmap, const std::wstring& headerBitmap);

    // WizardFields
    std::wstring InstallDir() const override { return values_.installDir.Text(); }
    void SetInstallDir(const std::wstring& v) override { values_.installDir.SetText(v); }
    void SetDefaultInstallDir(const std::wstring& v) override;
    bool InstallDirEnabled() const override { return values_.installDir.Enabled(); }
    void SetInstallDirEnabled(bool enabled) override { values_.installDir.SetEnabled(enabled); }
    std::wstring ProgramGroup() const override { return values_.programGroup.Text(); }
    bool ProgramGroupEnabled() const override { return values_.programGroup.Enabled(); }
    void SetProgramGroupEnabled(bool enabled) override { values_.programGroup.SetEnabled(enabled); }
    void SetProgramGroups(const std::vector<std::wstring>& groups) override { values_.programGroup.SetItems(groups); }
    std::wstring UserName() const override { return values_.userName.Text(); }
    void SetUserName(const std::wstring& v) override { values_.userName.SetText(v); }
    std::wstring UserCompany() const override { return values_.userCompany.Text(); }
    void SetUserCompany(const std::wstring& v) override { values_.userCompany.SetText(v); }
    std::wstring CustomUserInfo() const override { return values_.customUserInfo.Text(); }
    void SetCustomUserInfo(const std::wstring& v) override { values_.customUserInfo.SetText(v); }
    CheckBoxState TaskCheck(TaskCheckBox box) const override;
    void SetTaskCheck(TaskCheckBox box, const CheckBoxState& state) override;

    // UserPrompts: boxes over the window while it is on screen.
    int ShowMessage(std::wstring_view text, std::wstring_view caption, unsigned flags, bool ownerless) override;
    OverwriteAnswer AskOverwrite(std::wstring_view text, std::wstring_view caption) override;
    bool ConfirmAbortInstallation() override;

    // The language list's selection changed to `index` of Run().Languages: every text of the
    // form and of the page shown follows.
    void ComboLngChange(int index);
    // A key typed into the language list, the folder box or the program-group box: Enter is
    // swallowed (`key` becomes 0) and acts as Next.
    void ComboLngKeyPress(wchar_t& key);

    // The page shown, 0 before the first.
    int CurrentPage() const { return currentPage_; }
    // Displays page `page`, skipping disabled pages in the direction `forward` gives.
    void ShowPage(int page, bool forward);
    void BtnNextClick();
    void BtnBackClick();
    void BtnCancelClick();

    // The message loop's part: the keys a dialog handles (Tab, Enter, Escape, arrows).
    bool PreTranslateMessage(MSG& message);

    // How the form shows its own boxes (the exit question, the pages' warnings): message boxes
    // over the window unless a test puts in its own.
    using MessageBoxFunction = std::function<int(HWND owner, const std::wstring& text, const std::wstring& caption,
                                                 unsigned flags)>;
    void SetMessageBoxes(MessageBoxFunction boxes) { boxes_ = std::move(boxes); }

private:
    // PageHost
    HWND Window() const override { return window_; }
    const WizardFonts& Fonts() const override { return fonts_; }
    WizardValues& Values() override { return values_; }
    HWND Make(const wchar_t* windowClass, int id, const layout::Box& box, DWORD style, FontRole font,
              DWORD exStyle) override;
    void SetHeader(const std::wstring& title, const std::wstring& subtitle) override;
    void SetNextCaption(const std::wstring& caption) override;
    void EnableNext(bool enabled) override;
    void FocusNext() override;
    void Repaint(HWND control) override;
    void ChangeLanguage(int index) override { ComboLngChange(index); }
    int Ask(const std::wstring& text, unsigned flags) override;

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void MakeControls();
    void ApplyLook();
    void Paint(HDC dc);
    LRESULT ControlColor(HDC dc, HWND control);
    void Command(int id, int code, HWND control);
    void FormActivate();
    bool FormCloseQuery();
    // "Are you sure you want to abort the installation?"
    int AskToExit();
    void FinishSetup();
    WizardPage* Page(int page) const;
    // The owner of the run's boxes: the window while it is on screen.
    HWND BoxOwner() const;

    HINSTANCE instance_ = nullptr;
    HWND window_ = nullptr;
    BitmapHandle wizardBitmap_;
    BitmapHandle headerBitmap_;
    BrushHandle whiteBrush_;
    WizardFonts fonts_;
    WizardValues values_;
    std::array<std::unique_ptr<WizardPage>, kFinishPage + 1> pages_;  // index = page number
    InstallingPageBase* installingPage_ = nullptr;
    FinishPageBase* finishPage_ = nullptr;
    int currentPage_ = 0;
    // Cancel was confirmed while installing: the run ends once the installation returns.
    bool closeWhenInstalled_ = false;
    bool closed_ = false;
    MessageBoxFunction boxes_;
    HWND back_ = nullptr, next_ = nullptr, cancel_ = nullptr;
    HWND pageTitle_ = nullptr, pageSubtitle_ = nullptr, headerLine_ = nullptr, separator_ = nullptr;
};

}  // namespace qz
