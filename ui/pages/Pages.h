// The wizard's pages, one unit each.
#pragma once
#include <memory>

#include "run/InstallProgress.h"
#include "ui/WizardPage.h"

namespace qz {

// The installing page also shows what the installation reports.
class InstallingPageBase : public WizardPage, public InstallProgress {};

// The finish page also carries out the finish options the user ticked.
class FinishPageBase : public WizardPage {
public:
    // Launch, readme, custom action, restart: each when offered and ticked, in this order; the
    // first failure ends the series silently.
    virtual void RunFinishActions() = 0;
};

std::unique_ptr<WizardPage> MakeLanguagePage();
std::unique_ptr<WizardPage> MakeWelcomePage();
std::unique_ptr<WizardPage> MakeLicensePage();
std::unique_ptr<WizardPage> MakeReadmePage();
std::unique_ptr<WizardPage> MakeUserInfoPage();
std::unique_ptr<WizardPage> MakeFolderPage();
std::unique_ptr<WizardPage> MakeTasksPage();
std::unique_ptr<WizardPage> MakeReadyPage();
std::unique_ptr<InstallingPageBase> MakeInstallingPage();
std::unique_ptr<FinishPageBase> MakeFinishPage();

}  // namespace qz
