// The wizard's input fields as the rest of the engine sees them. The form implements this;
// tests can supply their own.
#pragma once
#include <string>

namespace qz {

class WizardFields {
public:
    virtual ~WizardFields() = default;
    virtual std::wstring InstallDir() const = 0;      // Edit1
    virtual void SetInstallDir(const std::wstring&) = 0;
    virtual std::wstring ProgramGroup() const = 0;    // ComboBox1
    virtual std::wstring UserName() const = 0;        // EUser
    virtual void SetUserName(const std::wstring&) = 0;
    virtual std::wstring UserCompany() const = 0;     // ECompany
    virtual void SetUserCompany(const std::wstring&) = 0;
    virtual std::wstring CustomUserInfo() const = 0;  // ECustomInfo
    virtual void SetCustomUserInfo(const std::wstring&) = 0;
    virtual std::wstring LanguageName() const = 0;    // ComboLng
    // Edit1's enabled state: false when the folder is locked to an installation being updated.
    virtual bool InstallDirEnabled() const { return true; }
};

}  // namespace qz
