// The language page: the languages the setup brings, the texts following the choice at once.
#include "run/RunState.h"
#include "ui/ControlIds.h"
#include "ui/pages/PageTexts.h"
#include "ui/pages/Pages.h"

namespace qz {
namespace {

// The list is filled once in Create, while the texts are fetched anew on each Show. A new choice
// is handed to the host through ChangeLanguage; the page does not change the run's language
// itself.
class LanguagePage final : public WizardPage {
public:
    bool OnPicture() const override { return true; }

    void Create(PageHost& host) override {
        // The list's height includes its drop-down part.
        layout::Box box = layout::kLanguageList;
        box.height = 200;
        list_ = host.Make(L"COMBOBOX", control::kLanguageList, box, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
        const RunState& run = Run();
        // The list is not sorted, so an entry's position equals its index in run.Languages.
        // Command depends on this when it passes the selected position to ChangeLanguage.
        for (const auto& name : run.Languages)
            SendMessageW(list_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        // Setting the selection by message sends no CBN_SELCHANGE, so this does not trigger a
        // language change.
        SendMessageW(list_, CB_SETCURSEL, static_cast<WPARAM>(run.LanguageIndex), 0);
    }

    void Show(PageHost& host) override {
        SetWindowTextIfChanged(GetDlgItem(host.Window(), control::kMainTitle), pages::Expanded(L"Language", 0));
        SetWindowTextIfChanged(GetDlgItem(host.Window(), control::kMainText), pages::Expanded(L"Language", 1));
        ShowControl(list_, true);
        host.FocusNext();
    }

    void Hide() override { ShowControl(list_, false); }

    bool Command(PageHost& host, int id, int code) override {
        if (id != control::kLanguageList) return false;
        if (code == CBN_SELCHANGE) {
            const auto index = static_cast<int>(SendMessageW(list_, CB_GETCURSEL, 0, 0));
            // Picking the current language again is ignored, which spares a needless change.
            if (index != Run().LanguageIndex) host.ChangeLanguage(index);
        }
        return true;
    }

private:
    HWND list_ = nullptr;
};

}  // namespace

std::unique_ptr<WizardPage> MakeLanguagePage() { return std::make_unique<LanguagePage>(); }

}  // namespace qz
