// The installing page: what the installation is doing, the file it is at, and the progress.
#include <windows.h>

#include <commctrl.h>

#include "ui/ControlIds.h"
#include "ui/pages/PageTexts.h"
#include "ui/pages/Pages.h"

namespace qz {
namespace {

// One object serves as wizard page and as receiver of the installation's reports: the
// InstallProgress methods write straight into the page's controls. Create must have run before any
// report arrives, since it makes the windows they write to.
class InstallingPage final : public InstallingPageBase {
public:
    void Create(PageHost& host) override {
        task_ = host.Make(L"STATIC", control::kTask, Body(layout::kTask), SS_LEFT | SS_NOPREFIX);
        file_ = host.Make(L"STATIC", control::kCurrentFile, Body(layout::kCurrentFile), SS_LEFT | SS_NOPREFIX);
        progress_ = host.Make(PROGRESS_CLASSW, control::kProgress, Body(layout::kProgress), 0);
        // With a range of 0 to 100, SetPosition can pass its percentage on unscaled: 42 fills 42
        // percent of the bar.
        SendMessageW(progress_, PBM_SETRANGE32, 0, 100);
    }

    void Show(PageHost& host) override {
        host.SetHeader(pages::Expanded(L"Install", 0), pages::Expanded(L"Install", 1));
        // This text stands until the installation reports its first task. The file line and the
        // bar are not reset here, so showing the page again keeps their last state.
        SetTask(pages::Expanded(L"Install", 2));
        for (HWND control : {task_, file_, progress_}) ShowControl(control, true);
    }

    void Hide() override {
        for (HWND control : {task_, file_, progress_}) ShowControl(control, false);
    }

    // InstallProgress
    void SetTask(const std::wstring& text) override { SetWindowTextIfChanged(task_, text); }
    void SetFile(const std::wstring& text) override { SetWindowTextIfChanged(file_, text); }
    void SetPosition(int percent) override { SendMessageW(progress_, PBM_SETPOS, static_cast<WPARAM>(percent), 0); }

private:
    HWND task_ = nullptr, file_ = nullptr, progress_ = nullptr;
};

}  // namespace

std::unique_ptr<InstallingPageBase> MakeInstallingPage() { return std::make_unique<InstallingPage>(); }

}  // namespace qz
