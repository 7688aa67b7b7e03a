// The finish page: how the installation went, and what to do now.
#include "config/Variables.h"
#include "run/RunState.h"
#include "system/Programs.h"
#include "system/Restart.h"
#include "ui/ControlIds.h"
#include "ui/pages/PageTexts.h"
#include "ui/pages/Pages.h"

namespace qz {
namespace {

// Create builds all the controls hidden, and Show reveals just those the [Setup] section offers.
// From then on a control's visibility is the record that its option was offered: RunFinishActions
// reads visibility and ticks from the controls, not from the configuration. It therefore has to
// run while the page is still on screen, because IsWindowVisible is false after Hide and also when
// the parent window is hidden.
class FinishPage final : public FinishPageBase {
public:
    bool OnPicture() const override { return true; }

    void Create(PageHost& host) override {
        launch_ = host.Make(L"BUTTON", control::kLaunch, layout::kLaunch, BS_AUTOCHECKBOX | WS_TABSTOP);
        readme_ = host.Make(L"BUTTON", control::kViewReadme, layout::kViewReadme, BS_AUTOCHECKBOX | WS_TABSTOP);
        custom_ = host.Make(L"BUTTON", control::kCustomRun, layout::kCustomRun, BS_AUTOCHECKBOX | WS_TABSTOP);
        restart_ = host.Make(L"BUTTON", control::kRestartGroup, layout::kRestartGroup, BS_GROUPBOX);
        const layout::Box group = layout::kRestartGroup;
        // The radio buttons are placed in client coordinates derived from the group box: with the
        // group at 178,184 and 308 wide, this one lands at 186,204 and is 292 wide, the next at
        // 186,228. WS_GROUP stands on the first button alone, so both form one group and ticking
        // one clears the other.
        restartNow_ = host.Make(L"BUTTON", control::kRestartNow, {group.x + 8, group.y + 20, group.width - 16, 17},
                                BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP);
        restartLater_ = host.Make(L"BUTTON", control::kRestartLater, {group.x + 8, group.y + 44, group.width - 16, 17},
                                  BS_AUTORADIOBUTTON);
        SetChecked(restartNow_, true);
    }

    void Show(PageHost& host) override {
        const RunState& run = Run();
        const IniDocument& config = run.SetupConfig;
        auto setup = [&](const wchar_t* key) { return config.ReadBool(L"Setup", key, false); };
        // The title and the main text are controls of the form, which the language page fills by
        // the same ids, so they are looked up here and not kept as members.
        SetWindowTextIfChanged(GetDlgItem(host.Window(), control::kMainTitle), pages::Expanded(L"SetupComplete", 0));
        // The parts are joined unexpanded, since the whole text goes through ExpandVariables once
        // at the end of Show. Text 2 is taken after errors, text 3 otherwise.
        std::wstring text = pages::Plain(L"SetupComplete", 1) + L"<#><#>" +
                            pages::Plain(L"SetupComplete", run.ErrorsOccurred ? 2 : 3);
        struct Option {
            HWND box;
            const wchar_t *offeredKey, *tickedKey;
            std::wstring caption;
        };
        const Option options[] = {
            {launch_, L"LaunchFile", L"LaunchFileChecked", pages::Expanded(L"SetupComplete", 4)},
            {readme_, L"ViewReadme", L"ViewReadmeChecked", pages::Expanded(L"SetupComplete", 5)},
            {custom_, L"CustomAction", L"CustomActionChecked",
             ExpandVariables(config.ReadString(L"Setup", L"CustomActionName"))},
        };
        for (const Option& option : options) {
            // An option that is not offered stays hidden, which is also what keeps
            // RunFinishActions from carrying it out.
            if (!setup(option.offeredKey)) continue;
            SetWindowTextIfChanged(option.box, option.caption);
            ShowControl(option.box, true);
            // These keys only tick; the user's choice is never taken back here.
            if (setup(option.tickedKey)) SetChecked(option.box, true);
        }
        if (setup(L"RestartComputer")) {
            // The restart sentence replaces the completion text, a warning about errors included.
            text = pages::Plain(L"SetupComplete", 1) + L"<#><#>" + pages::Plain(L"SetupComplete", 6);
            SetWindowTextIfChanged(restart_, pages::Expanded(L"SetupComplete", 7));
            SetWindowTextIfChanged(restartNow_, pages::Expanded(L"SetupComplete", 8));
            SetWindowTextIfChanged(restartLater_, pages::Expanded(L"SetupComplete", 9));
            for (HWND control : {restart_, restartNow_, restartLater_}) ShowControl(control, true);
        }
        SetWindowTextIfChanged(GetDlgItem(host.Window(), control::kMainText), ExpandVariables(text));
    }

    void Hide() override {
        for (HWND control : {launch_, readme_, custom_, restart_, restartNow_, restartLater_}) ShowControl(control, false);
    }

    bool Command(PageHost& host, int id, int code) override {
        // The range test relies on the ids of this page's controls lying between kLaunch and
        // kRestartLater; a new control with an id outside that span would be reported as not
        // handled.
        if (id < control::kLaunch || id > control::kRestartLater) return false;
        // A choice made, the focus goes back to the button that finishes.
        if (code == BN_CLICKED) host.FocusNext();
        return true;
    }

    void RunFinishActions() override {
        const IniDocument& config = Run().SetupConfig;
        // File names and commands are read and expanded when the action runs, not when the page is
        // shown.
        auto target = [&](const wchar_t* key) { return ExpandVariables(config.ReadString(L"Setup", key)); };
        auto chosen = [](HWND box) { return IsWindowVisible(box) && IsChecked(box); };
        try {
            // Opened, not run as a file, so each result is false: the shell has the file now.
            if (chosen(launch_)) (void)OpenTarget(Run(), target(L"LaunchFileName"), false, false);
            if (chosen(readme_)) (void)OpenTarget(Run(), target(L"ViewReadmeFile"), false, false);
            if (chosen(custom_)) (void)OpenTarget(Run(), target(L"CustomActionCommand"), false, false);
            // restartNow_ is ticked from Create on, so the visibility of the group is what
            // prevents a restart that was never offered. The restart comes last, and an exception
            // from an earlier action skips it too.
            if (IsWindowVisible(restart_) && IsChecked(restartNow_)) RestartComputer(Run());
        } catch (const std::exception&) {
            // A failing action ends the series; the run still ends as usual.
        }
    }

private:
    HWND launch_ = nullptr, readme_ = nullptr, custom_ = nullptr, restart_ = nullptr, restartNow_ = nullptr,
         restartLater_ = nullptr;
};

}  // namespace

std::unique_ptr<FinishPageBase> MakeFinishPage() { return std::make_unique<FinishPage>(); }

}  // namespace qz
