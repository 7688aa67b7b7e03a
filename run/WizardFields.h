// The wizard's input fields and task check boxes as the rest of the engine sees them. The form
// implements this; tests supply their own.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace qz {

// The check boxes of the additional-tasks page.
enum class TaskCheckBox { StartMenu, Desktop, QuickLaunch, Associate };
inline constexpr size_t kTaskCheckBoxCount = 4;

struct CheckBoxState {
    std::wstring caption;
    bool visible = false;
    bool checked = false;
    bool enabled = true;  // false: the user cannot change it
    bool Chosen() const { return visible && checked; }
};

class WizardFields {
public:
    virtual ~WizardFields() = default;
    virtual std::wstring InstallDir() const = 0;
    virtual void SetInstallDir(const std::wstring&) = 0;
    // The installation folder proposed by the configuration: the folder page derives it again
    // (it may name the user information) as long as the user has not chosen another.
    virtual void SetDefaultInstallDir(const std::wstring& folder) { SetInstallDir(folder); }
    virtual std::wstring ProgramGroup() const = 0;
    // The program groups offered, the first one chosen.
    virtual void SetProgramGroups(const std::vector<std::wstring>& groups) = 0;
    virtual std::wstring UserName() const = 0;
    virtual void SetUserName(const std::wstring&) = 0;
    virtual std::wstring UserCompany() const = 0;
    virtual void SetUserCompany(const std::wstring&) = 0;
    virtual std::wstring CustomUserInfo() const = 0;
    virtual void SetCustomUserInfo(const std::wstring&) = 0;
    virtual CheckBoxState TaskCheck(TaskCheckBox box) const = 0;
    virtual void SetTaskCheck(TaskCheckBox box, const CheckBoxState& state) = 0;
    // An update binds the run to the installed copy: its folder (the Browse button with it) and,
    // when the copy has its group in the Start menu, the program group. False: locked.
    virtual bool InstallDirEnabled() const = 0;
    virtual void SetInstallDirEnabled(bool enabled) = 0;
    virtual bool ProgramGroupEnabled() const = 0;
    virtual void SetProgramGroupEnabled(bool enabled) = 0;
};

}  // namespace qz
