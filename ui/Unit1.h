// The one window of the engine: the wizard form TForm1.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "ui/WizardFields.h"

namespace qz {

inline constexpr wchar_t kApplicationTitle[] = L"Setup";

struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const { if (object) DeleteObject(object); }
};
using BitmapHandle = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;

// A check box of the wizard until the pages give it a control of its own.
struct CheckBoxState {
    std::wstring caption;
    bool visible = false;
    bool checked = false;
};

// A label or button of the wizard until the pages give it a control of its own.
struct TextControlState {
    std::wstring caption;
};

// A font as the form and its labels take it.
struct FontSpec {
    std::wstring name = L"Tahoma";
    int32_t size = 8;                   // points
    int32_t charset = DEFAULT_CHARSET;  // Windows character set number
};

// A label with a font of its own (the big titles); the other controls take the form's font.
struct TitleLabelState {
    std::wstring caption;
    FontSpec font;
};

// A drop-down list: its entries and the selected one (-1: none).
struct ComboBoxState {
    std::vector<std::wstring> items;
    int itemIndex = -1;
    // The selected entry's text, empty without a selection.
    std::wstring Text() const {
        return itemIndex >= 0 && static_cast<size_t>(itemIndex) < items.size() ? items[itemIndex] : std::wstring();
    }
};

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
    const std::wstring& Caption() const { return caption_; }

    // The pictures of the welcome/finish pages and of the header band.
    bool LoadWizardBitmaps(const std::wstring& wizardBitmap, const std::wstring& headerBitmap);

    // WizardFields
    std::wstring InstallDir() const override { return edit1_; }
    void SetInstallDir(const std::wstring& v) override { edit1_ = v; }
    bool InstallDirEnabled() const override { return edit1Enabled_; }
    // An update locks the folder of the installed copy.
    void SetInstallDirEnabled(bool enabled) { edit1Enabled_ = enabled; }
    std::wstring ProgramGroup() const override { return comboBox1_; }
    std::wstring UserName() const override { return eUser_; }
    void SetUserName(const std::wstring& v) override { eUser_ = v; }
    std::wstring UserCompany() const override { return eCompany_; }
    void SetUserCompany(const std::wstring& v) override { eCompany_ = v; }
    std::wstring CustomUserInfo() const override { return eCustomInfo_; }
    void SetCustomUserInfo(const std::wstring& v) override { eCustomInfo_ = v; }
    std::wstring LanguageName() const override { return ComboLng.Text(); }

    // Task choices (additional tasks page).
    CheckBoxState CheckDesktop, CheckQuick, CheckAssociate;

    // The texts and fonts that a language load and the shipped font set.
    std::wstring ApplicationTitle{kApplicationTitle};  // the title the task bar shows
    FontSpec Font{L"Tahoma", 8, DEFAULT_CHARSET};      // the form font, taken by most controls
    TitleLabelState LMainTitle{{}, {L"Tahoma", 12, DEFAULT_CHARSET}};  // big title: welcome, language, finish
    TitleLabelState Text1{{}, {L"Tahoma", 8, DEFAULT_CHARSET}};        // page header title
    TextControlState LMainText, Label9, BtnBack, BtnNext, BtnCancel;

    // The language page's list of languages.
    ComboBoxState ComboLng;
    // Change event of ComboLng (its selection has changed): the texts follow the new language.
    void ComboLngChange();
    // Key event of ComboLng: Enter is swallowed (`key` becomes 0) and acts as a click on Next.
    void ComboLngKeyPress(wchar_t& key);
    // Click on Next: leaves the current page for the next enabled one.
    void BtnNextClick();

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
    std::wstring edit1_, comboBox1_, eUser_, eCompany_, eCustomInfo_;
    bool edit1Enabled_ = true;
};

// Lets the window process the messages that are waiting, then returns.
void ProcessMessages();

}  // namespace qz
