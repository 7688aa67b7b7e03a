// The wizard's building blocks: its fonts, child controls made from layout boxes, and the
// fields whose values live in a control once the window exists and in memory before (the
// start-up sequence and a silent run set them without any window).
#pragma once
#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "run/WizardFields.h"
#include "run/WizardLook.h"
#include "ui/WizardLayout.h"

namespace qz {

struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const {
        if (object) DeleteObject(object);
    }
};
using BitmapHandle = std::unique_ptr<std::remove_pointer_t<HBITMAP>, GdiObjectDeleter>;
using FontHandle = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;
using BrushHandle = std::unique_ptr<std::remove_pointer_t<HBRUSH>, GdiObjectDeleter>;

enum class FontRole { Normal, MainTitle, PageTitle, Link };

// The fonts of the wizard, made from Run().Look.
class WizardFonts {
public:
    void Make(const WizardLook& look);
    HFONT Get(FontRole role) const;

private:
    FontHandle normal_, mainTitle_, pageTitle_, link_;
};

// A child control of `parent` at `box` (client coordinates), hidden until shown.
HWND MakeControl(HWND parent, const wchar_t* windowClass, int id, const layout::Box& box, DWORD style,
                 HFONT font, DWORD exStyle = 0);
std::wstring WindowText(HWND window);
void SetWindowTextIfChanged(HWND window, const std::wstring& text);
void ShowControl(HWND window, bool shown);
// Focus to `window` when it can take it (visible and enabled); false when it cannot.
bool FocusIfPossible(HWND window);
bool IsChecked(HWND button);
void SetChecked(HWND button, bool checked);

// A text of the wizard's fields: an edit or combo box once there is one, memory before.
class TextField {
public:
    std::wstring Text() const;
    void SetText(const std::wstring& text);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    // Only typing sets it, nothing clears it.
    bool ModifiedByUser() const { return modifiedByUser_; }
    // The control takes what the field holds; from now on the control is the field.
    void Attach(HWND control);
    HWND Control() const { return control_; }
    // The control reported a change (EN_CHANGE, CBN_EDITCHANGE).
    void Changed();

private:
    HWND control_ = nullptr;
    std::wstring text_;
    bool enabled_ = true;
    bool modifiedByUser_ = false;
    bool settingText_ = false;
};

// The program-group field: an editable list of offered names.
class ComboField : public TextField {
public:
    void SetItems(const std::vector<std::wstring>& items);
    void Attach(HWND control);

private:
    std::vector<std::wstring> items_;
};

// A check box: its caption, whether it is offered and whether it is ticked.
class CheckField {
public:
    CheckBoxState State() const;
    void SetState(const CheckBoxState& state);
    bool Chosen() const { return State().Chosen(); }
    void Attach(HWND control);
    HWND Control() const { return control_; }

private:
    HWND control_ = nullptr;
    CheckBoxState state_;
};

}  // namespace qz
