// The one window of the engine: the wizard form. It holds the wizard's fields and answers the
// run's questions over its window; what it shows of the language and font is Run().Look.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

#include "run/UserPrompts.h"
#include "run/WizardFields.h"

namespace qz {

struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const { if (object) DeleteObject(object); }
};
using BitmapHandle = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;

class WizardForm final : public WizardFields, public UserPrompts {
public:
    WizardForm() = default;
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
    std::wstring InstallDir() const override { return installDir_; }
    void SetInstallDir(const std::wstring& v) override { installDir_ = v; }
    bool InstallDirEnabled() const override { return installDirEnabled_; }
    // An update locks the folder of the installed copy.
    void SetInstallDirEnabled(bool enabled) { installDirEnabled_ = enabled; }
    std::wstring ProgramGroup() const override { return programGroup_; }
    std::wstring UserName() const override { return userName_; }
    void SetUserName(const std::wstring& v) override { userName_ = v; }
    std::wstring UserCompany() const override { return userCompany_; }
    void SetUserCompany(const std::wstring& v) override { userCompany_ = v; }
    std::wstring CustomUserInfo() const override { return customUserInfo_; }
    void SetCustomUserInfo(const std::wstring& v) override { customUserInfo_ = v; }
    CheckBoxState TaskCheck(TaskCheckBox box) const override { return taskChecks_[Slot(box)]; }
    void SetTaskCheck(TaskCheckBox box, const CheckBoxState& state) override { taskChecks_[Slot(box)] = state; }

    // UserPrompts: boxes over the window while it is on screen.
    int ShowMessage(std::wstring_view text, std::wstring_view caption, unsigned flags, bool ownerless) override;
    OverwriteAnswer AskOverwrite(std::wstring_view text, std::wstring_view caption) override;
    bool ConfirmAbortInstallation() override;

    // The language list's selection changed to `index` of Run().Languages: the texts follow.
    void ComboLngChange(int index);
    // Key event of the language list: Enter is swallowed (`key` becomes 0) and acts as Next.
    void ComboLngKeyPress(wchar_t& key);
    // Click on Next: leaves the current page for the next enabled one.
    void BtnNextClick();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void FormActivate();
    bool FormCloseQuery();
    // The owner of the run's boxes: the window while it is on screen.
    HWND BoxOwner() const;
    static size_t Slot(TaskCheckBox box) { return static_cast<size_t>(box); }

    HINSTANCE instance_ = nullptr;
    HWND window_ = nullptr;
    BitmapHandle wizardBitmap_;
    BitmapHandle headerBitmap_;
    // Field values until the pages give them controls of their own.
    std::wstring installDir_, programGroup_, userName_, userCompany_, customUserInfo_;
    bool installDirEnabled_ = true;
    CheckBoxState taskChecks_[3];
};

}  // namespace qz
