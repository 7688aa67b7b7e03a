// The one window of the engine: the wizard form TForm1.
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

#include "ui/WizardFields.h"

namespace qz {

inline constexpr wchar_t kApplicationTitle[] = L"Setup";

struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const { if (object) DeleteObject(object); }
};
using BitmapHandle = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;

class TForm1 : public WizardFields {
public:
    TForm1() = default;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;
    ~TForm1() override;

    // Prepares the form; FormCreate runs afterwards. The window itself is made when the form is
    // first shown (or its handle is asked for), so a silent run never pays for one.
    bool Create(HINSTANCE instance);
    HWND Handle();
    bool Show();
    void SetCaption(const std::wstring& caption);

    // The pictures of the welcome/finish pages and of the header band.
    bool LoadWizardBitmaps(const std::wstring& wizardBitmap, const std::wstring& headerBitmap);

    // WizardFields
    std::wstring InstallDir() const override { return edit1_; }
    void SetInstallDir(const std::wstring& v) override { edit1_ = v; }
    std::wstring ProgramGroup() const override { return comboBox1_; }
    std::wstring UserName() const override { return eUser_; }
    void SetUserName(const std::wstring& v) override { eUser_ = v; }
    std::wstring UserCompany() const override { return eCompany_; }
    void SetUserCompany(const std::wstring& v) override { eCompany_ = v; }
    std::wstring CustomUserInfo() const override { return eCustomInfo_; }
    std::wstring LanguageName() const override { return comboLng_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void FormActivate();
    bool FormCloseQuery();

    HINSTANCE instance_ = nullptr;
    HWND window_ = nullptr;
    std::wstring caption_{kApplicationTitle};
    BitmapHandle wizardBitmap_;
    BitmapHandle headerBitmap_;
    // Field texts until the pages give them controls of their own.
    std::wstring edit1_, comboBox1_, eUser_, eCompany_, eCustomInfo_, comboLng_;
};

// Lets the window process the messages that are waiting, then returns.
void ProcessMessages();

}  // namespace qz
