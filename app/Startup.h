// The start-up sequence that the form's creation runs.
#pragma once
#include <string>

namespace qz {

class IniDocument;
class WizardFields;
class WizardForm;
struct RunState;


// Runs the start-up sequence; returns when the wizard is to be shown. Every other way out
// (damaged setup, quit, the end of a silent installation) ends the run with RunEnd.
void FormCreate(WizardForm& form);

// Steps of the sequence, each testable on its own:
// the installation folder from [Setup] InstallationPath, then "/P" expanded, then "/D" literally;
void SetInitialInstallDir(RunState& run);
// the user information fields from the variables <UserNameVar>, <CompanyNameVar>,
// <CustomUserInfoVar> where the configuration defines them;
void ApplyUserInfoDefaults(WizardFields& fields);
// the desktop and Quick Launch boxes, shown and ticked when a shortcut goes there.
void ShowShortcutCheckBoxes(const IniDocument& config, WizardFields& fields);

// The line "date time" in the user's short date and long time format.
std::wstring CurrentDateTimeText();

}  // namespace qz
