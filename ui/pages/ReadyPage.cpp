// The ready page: a summary of what will be done.
#include <vector>

#include "run/RunState.h"
#include "ui/ControlIds.h"
#include "ui/pages/PageTexts.h"
#include "ui/pages/Pages.h"

namespace qz {
namespace {

// Lists the user's choices as plain text in a read-only box. Create makes the controls, and each
// Show builds the summary afresh from the shared WizardValues, so that changes made on other pages
// appear. The page keeps no copy of the choices.
class ReadyPage final : public WizardPage {
public:
    void Create(PageHost& host) override {
        intro_ = host.Make(L"STATIC", control::kReadyIntro, Body(layout::kReadyIntro), SS_LEFT | SS_NOPREFIX);
        // Read-only still allows scrolling and selecting; the tab stop lets keyboard users reach
        // the box to do so.
        summary_ = host.Make(L"EDIT", control::kSummary, Body(layout::kSummary),
                             ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, FontRole::Normal,
                             WS_EX_CLIENTEDGE);
    }

    void Show(PageHost& host) override {
        const WizardValues& values = host.Values();
        host.SetHeader(pages::Expanded(L"ReadyToInstall", 0), pages::Expanded(L"ReadyToInstall", 1));
        SetWindowTextIfChanged(intro_, pages::Expanded(L"ReadyToInstall", 2));
        std::vector<std::wstring> lines{pages::Plain(L"DestinationFolder", 4) + L":", L"\t" + values.installDir.Text(), L""};
        // The program group is listed only with Start-menu shortcuts, although the value holds a
        // group name in either case.
        if (values.startMenu.State().checked) {
            lines.push_back(pages::Plain(L"AdditionalTasks", 7));
            lines.push_back(L"\t" + values.programGroup.Text());
        }
        const bool desktop = values.desktop.State().checked, quick = values.quickLaunch.State().checked,
                   associate = values.associate.State().checked;
        // The heading goes in only when at least one task follows it, so it never stands alone.
        if (desktop || quick || associate) {
            lines.push_back(L"");
            lines.push_back(pages::Plain(L"AdditionalTasks", 8));
            if (desktop) lines.push_back(L"\t" + pages::Expanded(L"AdditionalTasks", 4));
            if (quick) lines.push_back(L"\t" + pages::Expanded(L"AdditionalTasks", 5));
            // This caption comes from the value's state rather than the page texts, so the summary
            // repeats what the check box says.
            if (associate) lines.push_back(L"\t" + values.associate.State().caption);
        }
        std::wstring text;
        // A multiline edit control starts a new line at CR LF; a line feed alone would not break
        // the text.
        for (const auto& line : lines) text += line + L"\r\n";
        SetWindowTextIfChanged(summary_, text);
        ShowControl(intro_, true);
        ShowControl(summary_, true);
        host.FocusNext();
    }

    void Hide() override {
        ShowControl(intro_, false);
        ShowControl(summary_, false);
    }

private:
    HWND intro_ = nullptr, summary_ = nullptr;
};

}  // namespace

std::unique_ptr<WizardPage> MakeReadyPage() { return std::make_unique<ReadyPage>(); }

}  // namespace qz
