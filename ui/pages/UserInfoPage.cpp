// The user-information page: name, company and a custom field, each offered and required by
// the configuration.
#include "config/Variables.h"
#include "core/text/TextRules.h"
#include "run/RunState.h"
#include "ui/ControlIds.h"
#include "ui/pages/PageCommands.h"
#include "ui/pages/PageTexts.h"
#include "ui/pages/Pages.h"

namespace qz {
namespace {

// Asks for up to three pieces of user information, driven by a table: each row joins the
// configuration keys, control ids, boxes and WizardValues member of one field, and the page's
// methods loop over the rows. Create fills in the window handles and attaches the values, Show
// applies the configuration, and Leave checks the required fields before it runs the page's
// commands.
struct InfoField {
    const wchar_t* shownKey;     // [Setup] key that offers the field
    const wchar_t* requiredKey;  // [Setup] key that requires it
    int labelId, editId;
    layout::Box labelBox, editBox;
    // A pointer to a member, not to an object: `host.Values().*field.value` picks this row's text
    // field out of the host's values.
    TextField WizardValues::*value;
    // Null until Create runs; the table's rows leave them out.
    HWND label = nullptr, edit = nullptr;
};

class UserInfoPage final : public WizardPage {
public:
    void Create(PageHost& host) override {
        intro_ = host.Make(L"STATIC", control::kUserInfoIntro, Body(layout::kUserInfoIntro), SS_LEFT | SS_NOPREFIX);
        for (InfoField& field : fields_) {
            field.label = host.Make(L"STATIC", field.labelId, Body(field.labelBox), SS_LEFT | SS_NOPREFIX);
            field.edit = host.Make(L"EDIT", field.editId, Body(field.editBox), ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER);
            (host.Values().*field.value).Attach(field.edit);
        }
    }

    void Show(PageHost& host) override {
        const IniDocument& config = Run().SetupConfig;
        host.SetHeader(pages::Expanded(L"UserInformation", 0), pages::Expanded(L"UserInformation", 1));
        SetWindowTextIfChanged(intro_, pages::Expanded(L"UserInformation", 2));
        ShowControl(intro_, true);
        // In the order of fields_, because the loop below pairs them by index: the third caption
        // belongs to the custom field. Reordering one list means reordering the other.
        const std::wstring captions[] = {pages::Expanded(L"UserInformation", 3), pages::Expanded(L"UserInformation", 4),
                                         ExpandVariables(config.ReadString(L"Setup", L"InfoCustomName")) + L":"};
        for (size_t i = 0; i < fields_.size(); ++i) {
            InfoField& field = fields_[i];
            const bool shown = config.ReadBool(L"Setup", field.shownKey, false);
            const bool required = config.ReadBool(L"Setup", field.requiredKey, false);
            // For a required custom field whose InfoCustomName is `Badge`, the label reads
            // `Badge:*`.
            SetWindowTextIfChanged(field.label, captions[i] + (required ? L"*" : L""));
            ShowControl(field.label, shown);
            ShowControl(field.edit, shown);
        }
        // The first field that accepts the focus gets it, and the search ends there.
        for (InfoField& field : fields_)
            if (FocusIfPossible(field.edit)) return;
    }

    void Hide() override {
        ShowControl(intro_, false);
        for (InfoField& field : fields_) {
            ShowControl(field.label, false);
            ShowControl(field.edit, false);
        }
    }

    // Fields are checked before the commands, so that no command runs while a required field is
    // still empty.
    bool Leave(PageHost& host) override {
        const IniDocument& config = Run().SetupConfig;
        for (InfoField& field : fields_) {
            // A field must be both offered and required to be checked; one that is required but
            // hidden would hold the user on a page with nowhere to type.
            if (!config.ReadBool(L"Setup", field.shownKey, false) || !config.ReadBool(L"Setup", field.requiredKey, false))
                continue;
            // Blanks alone count as empty. The rows are tried in order, so the cursor goes to the
            // first one still missing.
            if (Trim((host.Values().*field.value).Text()).empty()) {
                // No message: the cursor waits in the field.
                FocusIfPossible(field.edit);
                return false;
            }
        }
        // A command may keep the wizard here (its marker file): the page shows again.
        if (pages::RunPageCommands(CommandTiming::AtUserInformation)) {
            return false;
        }
        return true;
    }

    bool Command(PageHost& host, int id, int code) override {
        for (InfoField& field : fields_) {
            if (field.editId != id) continue;
            // A single-line edit box sends EN_CHANGE for text set by the program as well as for
            // typing.
            if (code == EN_CHANGE) (host.Values().*field.value).Changed();
            return true;
        }
        return false;
    }

private:
    HWND intro_ = nullptr;
    // The row order decides which field is offered the focus first and which missing one is found
    // first.
    std::array<InfoField, 3> fields_{{
        {L"InfoUserName", L"InfoUserNameReq", control::kUserNameLabel, control::kUserName, layout::kUserNameLabel,
         layout::kUserName, &WizardValues::userName},
        {L"InfoCompany", L"InfoCompanyReq", control::kCompanyLabel, control::kCompany, layout::kCompanyLabel,
         layout::kCompany, &WizardValues::userCompany},
        {L"InfoCustom", L"InfoCustomReq", control::kCustomInfoLabel, control::kCustomInfo, layout::kCustomInfoLabel,
         layout::kCustomInfo, &WizardValues::customUserInfo},
    }};
};

}  // namespace

std::unique_ptr<WizardPage> MakeUserInfoPage() { return std::make_unique<UserInfoPage>(); }

}  // namespace qz
