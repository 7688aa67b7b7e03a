// The licence page: the agreement as rich text, accepted by the button or by a check box.
#include "ui/ControlIds.h"
#include "ui/pages/PageTexts.h"
#include "ui/pages/Pages.h"
#include "ui/pages/RichTextPage.h"

namespace qz {
namespace {

// AcceptAgreement selects between two ways of accepting: with it, a check box has to be ticked
// before Next is enabled; without it, a note is shown and pressing the recaptioned Next button is
// the acceptance. Show sets up one of the two on each visit, and Command keeps Next in step with
// the check box.
class LicensePage final : public WizardPage {
public:
    void Create(PageHost& host) override {
        intro_ = host.Make(L"STATIC", control::kLicenseIntro, Body(layout::kLicenseIntro), SS_LEFT | SS_NOPREFIX);
        pages::MakeRichTextView(host, view_, layout::kLicenseText, control::kLicenseText);
        note_ = host.Make(L"STATIC", control::kLicenseNote, Body(layout::kLicenseNote), SS_LEFT | SS_NOPREFIX);
        accepted_ = host.Make(L"BUTTON", control::kLicenseAccepted, Body(layout::kLicenseAccepted),
                              BS_AUTOCHECKBOX | WS_TABSTOP);
    }

    void Show(PageHost& host) override {
        host.SetHeader(pages::Expanded(L"LicenseAgreement", 0), pages::Expanded(L"LicenseAgreement", 1));
        SetWindowTextIfChanged(intro_, pages::Expanded(L"LicenseAgreement", 2));
        SetWindowTextIfChanged(note_, pages::Expanded(L"LicenseAgreement", 3));
        SetWindowTextIfChanged(accepted_, pages::Expanded(L"LicenseAgreement", 4));
        // The note (213 to 239 in the page body) and the check box (220 to 238) share the same
        // place, so both are hidden before the branch below shows one of them.
        ShowControl(note_, false);
        ShowControl(accepted_, false);
        ShowControl(intro_, true);
        ShowControl(view_.Handle(), true);
        if (Run().SetupConfig.ReadBool(L"Setup", L"AcceptAgreement", false)) {
            // Accepted anew every time the page is shown.
            SetChecked(accepted_, false);
            ShowControl(accepted_, true);
            host.EnableNext(false);
            FocusIfPossible(accepted_);
        } else {
            // The box is ticked although it stays hidden, so its state reads as accepted in this
            // mode too.
            SetChecked(accepted_, true);
            ShowControl(note_, true);
            host.SetNextCaption(pages::Plain(L"Buttons", 11));
            host.EnableNext(true);
            host.FocusNext();
        }
        view_.LoadFile(pages::RichTextFile(L"L"));
    }

    void Hide() override {
        for (HWND control : {intro_, view_.Handle(), note_, accepted_}) ShowControl(control, false);
    }

    bool Command(PageHost& host, int id, int code) override {
        if (id != control::kLicenseAccepted) return false;
        if (code == BN_CLICKED) {
            const bool ticked = IsChecked(accepted_);
            // Clearing the tick disables Next again. The focus moves only after ticking, because a
            // disabled button cannot take it.
            host.EnableNext(ticked);
            if (ticked) host.FocusNext();
        }
        return true;
    }

    bool Notify(PageHost&, const NMHDR& header) override {
        // The sender is compared first, so the view is handed only its own notifications; those of
        // other controls are reported as not handled.
        return header.hwndFrom == view_.Handle() && view_.HandleNotify(header);
    }

private:
    HWND intro_ = nullptr, note_ = nullptr, accepted_ = nullptr;
    RichTextView view_;
};

}  // namespace

std::unique_ptr<WizardPage> MakeLicensePage() { return std::make_unique<LicensePage>(); }

}  // namespace qz
