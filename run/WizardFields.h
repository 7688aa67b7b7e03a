// The wizard's input fields and task check boxes as the rest of the engine sees them. The form
// implements this; tests supply their own.
#pragma once
#include <string>

namespace qz {

// The check boxes of the additional-tasks page.
enum class TaskCheckBox { Desktop, QuickLaunch, Associate };

struct CheckBoxState {
    std::wstring caption;
    bool visible = false;
    bool checked = false;
    bool Chosen() const { return visible && checked; }
};

class WizardFields {
public:
    virtual ~WizardFields() = default;
    virtual std::wstring InstallDir() const = 0;
    virtual void SetInstallDir(const std::wstring&) = 0;
    virtual std::wstring ProgramGroup() const = 0;
    virtual std::wstring UserName() const = 0;
    virtual void SetUserName(const std::wstring&) = 0;
    virtual std::wstring UserCompany() const = 0;
    virtual void SetUserCompany(const std::wstring&) = 0;
    virtual std::wstring CustomUserInfo() const = 0;
    virtual void SetCustomUserInfo(const std::wstring&) = 0;
    virtual CheckBoxState TaskCheck(TaskCheckBox box) const = 0;
    virtual void SetTaskCheck(TaskCheckBox box, const CheckBoxState& state) = 0;
    // False when the folder is locked to an installation being updated.
    virtual bool InstallDirEnabled() const { return true; }
};

}  // namespace qz
