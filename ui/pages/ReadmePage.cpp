// The readme page: information as rich text.
#include "ui/ControlIds.h"
#include "ui/pages/PageTexts.h"
#include "ui/pages/Pages.h"
#include "ui/pages/RichTextPage.h"

namespace qz {
namespace {

// Shows an intro text and a rich-text view filled from a file in the setup's temporary folder.
// Create makes both controls, Show sets the texts, reveals the controls and loads the file, and
// Notify hands the view its own notifications.
class ReadmePage final : public WizardPage {
public:
    void Create(PageHost& host) override {
        intro_ = host.Make(L"STATIC", control::kReadmeIntro, Body(layout::kReadmeIntro), SS_LEFT | SS_NOPREFIX);
        pages::MakeRichTextView(host, view_, layout::kReadmeText, control::kReadmeText);
    }

    void Show(PageHost& host) override {
        host.SetHeader(pages::Expanded(L"Readme", 0), pages::Expanded(L"Readme", 1));
        SetWindowTextIfChanged(intro_, pages::Expanded(L"Readme", 2));
        ShowControl(intro_, true);
        ShowControl(view_.Handle(), true);
        host.FocusNext();
        // The file name is worked out at each showing, so the text follows the language that is
        // current then.
        view_.LoadFile(pages::RichTextFile(L"R"));
    }

    void Hide() override {
        ShowControl(intro_, false);
        ShowControl(view_.Handle(), false);
    }

    bool Notify(PageHost&, const NMHDR& header) override {
        // The sender is compared first, so another control's notification never reaches the view
        // and is reported as not handled.
        return header.hwndFrom == view_.Handle() && view_.HandleNotify(header);
    }

private:
    HWND intro_ = nullptr;
    RichTextView view_;
};

}  // namespace

std::unique_ptr<WizardPage> MakeReadmePage() { return std::make_unique<ReadmePage>(); }

}  // namespace qz
