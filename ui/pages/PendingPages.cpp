// TEMPORARY: stand-ins until the rich text, folder and finish parts land.
#include "ui/ControlIds.h"
#include "ui/pages/PageTexts.h"
#include "ui/pages/Pages.h"
namespace qz {
namespace {
// Supplies wizard pages that create no controls and run no actions, so that the wizard can step
// through them; showing one only moves the focus on. One class serves all four factories, since a
// FinishPageBase is also a WizardPage, and its constructor flag becomes the answer of OnPicture.
class Pending final : public FinishPageBase {
public:
    explicit Pending(bool picture) : picture_(picture) {}
    bool OnPicture() const override { return picture_; }
    void Create(PageHost&) override {}
    void Show(PageHost& host) override { host.FocusNext(); }
    void Hide() override {}
    void RunFinishActions() override {}
private:
    bool picture_;
};
}  // namespace
std::unique_ptr<WizardPage> MakeLicensePage() { return std::make_unique<Pending>(false); }
std::unique_ptr<WizardPage> MakeReadmePage() { return std::make_unique<Pending>(false); }
std::unique_ptr<WizardPage> MakeFolderPage() { return std::make_unique<Pending>(false); }
std::unique_ptr<FinishPageBase> MakeFinishPage() { return std::make_unique<Pending>(true); }
}  // namespace qz
