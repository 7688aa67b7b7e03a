// What the wizard's window takes from the language file and the shipped font: the caption,
// the texts of the form-wide controls and the fonts. Start-up and language changes fill it;
// the form shows it.
#pragma once
#include <cstdint>
#include <string>

namespace qz {

inline constexpr wchar_t kApplicationTitle[] = L"Setup";
inline constexpr int32_t kDefaultCharset = 1;  // the system's character set

struct FontSpec {
    std::wstring name = L"Tahoma";
    int32_t size = 8;                   // points
    int32_t charset = kDefaultCharset;  // Windows character set number
};

struct WizardLook {
    std::wstring caption{kApplicationTitle};           // the form's caption
    std::wstring applicationTitle{kApplicationTitle};  // the title the task bar shows
    std::wstring mainTitle;   // big title of the welcome, language and finish pages
    std::wstring mainText;    // text under it on the language page
    std::wstring publisher;   // the publisher line of the welcome page
    std::wstring backButton, nextButton, cancelButton;
    FontSpec font{L"Tahoma", 8, kDefaultCharset};        // the form font, taken by most controls
    FontSpec mainTitleFont{L"Tahoma", 10, kDefaultCharset};  // bold
    FontSpec pageTitleFont{L"Tahoma", 8, kDefaultCharset};  // the header band's title, bold
};

}  // namespace qz
