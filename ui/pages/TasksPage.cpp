// The additional-tasks page: Start-menu shortcuts with their program group, desktop and Quick
// Launch shortcuts, file associations.
#include "config/Variables.h"
#include "core/text/TextRules.h"
#include "run/RunState.h"
#include "ui/ControlIds.h"
#include "ui/pages/PageTexts.h"
#include "ui/pages/Pages.h"

namespace qz {
namespace {

// Lets the user choose shortcuts, a program group and file associations, with the choices held in
// WizardValues. Create makes the controls and attaches each input to its value; Show then takes
// the visibility of the optional boxes from these values, Command keeps the group in step with the
// Start-menu box, and Leave insists on a group name. Create has to run first, as the other methods
// use its window handles.
class TasksPage final : public WizardPage {
public:
    void Create(PageHost& host) override {
        WizardValues& values = host.Values();
        intro_ = host.Make(L"STATIC", control::kTasksIntro, Body(layout::kTasksIntro), SS_LEFT | SS_NOPREFIX);
        startMenu_ = host.Make(L"BUTTON", control::kStartMenu, Body(layout::kStartMenu), BS_AUTOCHECKBOX | WS_TABSTOP);
        groupLabel_ = host.Make(L"STATIC", control::kProgramGroupLabel, Body(layout::kProgramGroupLabel),
                                SS_LEFT | SS_NOPREFIX);
        layout::Box groupBox = Body(layout::kProgramGroup);
        // The height given to a drop-down combo box covers the edit field and the opened list
        // together; the closed box takes its height from the font.
        groupBox.height = 200;  // with its drop-down list
        group_ = host.Make(L"COMBOBOX", control::kProgramGroup, groupBox, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP);
        desktop_ = host.Make(L"BUTTON", control::kDesktop, Body(layout::kDesktop), BS_AUTOCHECKBOX | WS_TABSTOP);
        quick_ = host.Make(L"BUTTON", control::kQuickLaunch, Body(layout::kQuickLaunch), BS_AUTOCHECKBOX | WS_TABSTOP);
        associate_ = host.Make(L"BUTTON", control::kAssociate, Body(layout::kAssociate), BS_AUTOCHECKBOX | WS_TABSTOP);
        // Attaching ties each value to its control, so the group can be read and set through
        // programGroup without asking the combo box directly.
        values.startMenu.Attach(startMenu_);
        values.programGroup.Attach(group_);
        values.desktop.Attach(desktop_);
        values.quickLaunch.Attach(quick_);
        values.associate.Attach(associate_);
    }

    void Show(PageHost& host) override {
        WizardValues& values = host.Values();
        host.SetHeader(pages::Expanded(L"AdditionalTasks", 0), pages::Expanded(L"AdditionalTasks", 1));
        SetWindowTextIfChanged(intro_, pages::Expanded(L"AdditionalTasks", 2));
        SetWindowTextIfChanged(startMenu_, pages::Expanded(L"AdditionalTasks", 3));
        SetWindowTextIfChanged(desktop_, pages::Expanded(L"AdditionalTasks", 4));
        SetWindowTextIfChanged(quick_, pages::Expanded(L"AdditionalTasks", 5));
        SetWindowTextIfChanged(groupLabel_, pages::Expanded(L"AdditionalTasks", 7));
        // These four are shown whatever the configuration says, unlike the three boxes below.
        for (HWND control : {intro_, startMenu_, groupLabel_, group_}) ShowControl(control, true);
        // The other boxes as start-up offered them; the association box keeps the caption the
        // language gave it.
        ShowControl(desktop_, values.desktop.State().visible);
        ShowControl(quick_, values.quickLaunch.State().visible);
        ShowControl(associate_, values.associate.State().visible);
        host.FocusNext();
    }

    void Hide() override {
        for (HWND control : {intro_, startMenu_, groupLabel_, group_, desktop_, quick_, associate_})
            ShowControl(control, false);
    }

    // Returns true to let the wizard go on. The group is trimmed before the test, so a name of
    // three spaces counts as empty; the user then gets a message and the cursor goes to the combo
    // box.
    bool Leave(PageHost& host) override {
        // A group is needed whether or not Start-menu shortcuts are chosen.
        if (!Trim(host.Values().programGroup.Text()).empty()) return true;
        host.Ask(pages::Expanded(L"AdditionalTasks", 0), MB_OK | MB_ICONWARNING);
        FocusIfPossible(group_);
        return false;
    }

    // Returns true for the page's own input controls whatever the notification code, and false for
    // other ids.
    bool Command(PageHost& host, int id, int code) override {
        if (id == control::kStartMenu) {
            if (code == BN_CLICKED) {
                // The configured group comes back, whatever was typed or chosen.
                ComboField& group = host.Values().programGroup;
                group.SetText(ExpandVariables(Run().SetupConfig.ReadString(L"Setup", L"ProgramGroup")));
                // An automatic check box has already switched when BN_CLICKED arrives, so
                // IsChecked gives the new state: a tick just removed disables the group.
                group.SetEnabled(IsChecked(startMenu_));
            }
            return true;
        }
        if (id == control::kProgramGroup) {
            // Windows sends CBN_EDITCHANGE after the typed text is displayed, so the control
            // already holds the new text here.
            if (code == CBN_EDITCHANGE) host.Values().programGroup.Changed();
            return true;
        }
        // These boxes switch themselves, so a click needs no work and is only claimed as handled.
        return id == control::kDesktop || id == control::kQuickLaunch || id == control::kAssociate;
    }

private:
    HWND intro_ = nullptr, startMenu_ = nullptr, groupLabel_ = nullptr, group_ = nullptr, desktop_ = nullptr,
         quick_ = nullptr, associate_ = nullptr;
};

}  // namespace

std::unique_ptr<WizardPage> MakeTasksPage() { return std::make_unique<TasksPage>(); }

}  // namespace qz
