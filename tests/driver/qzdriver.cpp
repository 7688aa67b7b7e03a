// qzdriver: runs a Windows program and plays its user, for end-to-end tests under Wine.
//
//   qzdriver [options] [--] PROGRAM [ARGUMENT...]
//
//   --cwd FOLDER               working folder of PROGRAM (default: the driver's)
//   --answer TEXT=BUTTON       press BUTTON on a box whose text contains TEXT (case-sensitive;
//                              empty TEXT matches every box). Repeatable; the first rule that
//                              matches and whose button the box has wins.
//   --answer-once TEXT=BUTTON  the same, but the rule is used up by the first box it answers,
//                              so "--answer-once x=RETRY --answer x=IGNORE" retries once.
//   --default-answer BUTTON    for boxes no rule answers. Without it, or when the box lacks
//                              that button: Cancel if the box has one, else its default button.
//   --open-file PATH           answer the system's open-file dialog (a "#32770" window with the
//                              file name box cmb13/edt1) with PATH and OK; reported in a
//                              FILEDIALOG line. Without it such a dialog is a box like others.
//   --close-window             send WM_CLOSE once to every other top-level window of PROGRAM
//                              once it has been visible and enabled, with no box open, for
//                              the close delay (with a script: counted from the script's end)
//   --close-delay MS           that delay (default 250)
//   --timeout SECONDS          end PROGRAM and what it started when it runs longer (decimals
//                              allowed); its exit code is then 258 (WAIT_TIMEOUT)
//   --step STEP                a step of the script below. Repeatable; the steps run in the
//                              order given. Needs --timeout, the limit of every wait.
//
//   BUTTON is OK, CANCEL, ABORT, RETRY, IGNORE, YES, NO, TRYAGAIN, CONTINUE (any case), or
//   else a button caption (compared without "&" marks and without regard to case). TEXT is
//   split from BUTTON at the last "=".
//
// PROGRAM's standard output and error go to the driver's standard error, so stdout carries
// nothing but the lines below.
//
// The driver watches the visible top-level windows of PROGRAM and of the programs it starts
// (as long as they run). A box is such a window of class "#32770"; its text is the static
// control with id 0xFFFF. The driver ends when PROGRAM ends.
//
// What a box shows besides its text:
//   icon     the image of its icon control (a static control of style SS_ICON: id 0x14 on
//            Windows, 0x440 under Wine): "error", "warning", "question" or "information" when it
//            is the system's icon of that name, "none" when the control is missing or empty,
//            "unknown" for any other image. Wine gives every process icon handles of its own
//            and does not let another process read them, so the icon is recognised by its
//            pixels on the screen, compared with the system icons drawn by the driver the same
//            way; the box is answered once that is settled (usually within one scan; at most
//            kIconWaitMs after it appeared, when the icon is taken as "unknown").
//   default  the caption of the push button of style BS_DEFPUSHBUTTON, else of the button that
//            DM_GETDEFID names; "" when there is none.
//   owner    the class and caption of GetWindow(box, GW_OWNER); both "" when it has no owner.
//
// The shell's folder browser (SHBrowseForFolder: a "#32770" window holding a tree view) is not
// a box: neither --default-answer nor the Cancel fallback touches it. It is answered by a
// browse-ok or browse-cancel step, or by an --answer rule whose TEXT is found in its title
// (the static 0x3742; BUTTON OK or CANCEL), once its tree shows a selection, that is after the
// program's preselection. Its title and its status text (the static 0x3743, which the program
// sets with BFFM_SETSTATUSTEXT) are reported in a BROWSER line.
//
// ---- the script ------------------------------------------------------------------------------
//
// The steps act on "the form": the visible top-level window of PROGRAM of class TForm1 (or of
// the class the last "wait CLASS" named). ID is a control id in decimal; TEXT is taken
// literally up to the end of the step (it may contain "=" and spaces). A step that acts first
// waits until the form is idle: it exists, is enabled, no box or folder browser is open (nor
// still on its way out), and the program has handled every message posted to it so far. An
// action counts as taken effect once the program has handled the messages it posted (or sits
// in a message loop of a box it opened); only then does the next step start. Boxes are
// answered by the rules throughout, between steps too.
//
//   wait [CLASS]        until the form (of CLASS, default TForm1) is idle; later steps use CLASS
//   wait-text ID=TEXT   until control ID's text equals TEXT
//   wait-least ID=N     until progress bar ID's position is at least N
//   wait-visible ID     until control ID is visible
//   sleep MS            waits MS milliseconds
//   snap [NAME]         reports the form (FORM line) and each of its visible controls (CONTROL
//                       lines); NAME defaults to the step's number
//   click ID            a button, check box or radio button: BM_CLICK; a static of style
//                       SS_NOTIFY: a mouse click at its centre (STN_CLICKED)
//   click-caption TEXT  BM_CLICK on the visible, enabled button whose caption without "&"
//                       marks equals TEXT
//   type ID=TEXT        focuses the edit box (or editable combo box) ID, selects its text and
//                       types TEXT over it, one WM_CHAR per character (an empty TEXT is a
//                       backspace), so the program gets EN_CHANGE / CBN_EDITCHANGE as it would
//                       from the keyboard
//   select ID=INDEX     chooses item INDEX (from 0) of combo box ID as the mouse does in its
//                       list: the selection changes and the program gets CBN_SELCHANGE
//   check ID            clicks check box or radio button ID unless it is checked already;
//   uncheck ID          fails when the click did not give the wanted state
//   key ID=KEY          focuses control ID and presses KEY (ENTER, ESCAPE, TAB, SPACE, UP, DOWN):
//                       WM_KEYDOWN and WM_KEYUP posted to the focused window, so that the
//                       program's message loop and IsDialogMessage see them as typed keys
//   close               WM_CLOSE to the form, as its close box sends
//   browse-ok           presses OK on the open folder browser once its preselection is made,
//   browse-cancel       or Cancel, and waits until the program has taken the answer
//
// A step that cannot be done (the control is missing, hidden or disabled, is of the wrong kind,
// or a wait reached the timeout) is reported in a STEPFAIL line, and the script stops; the
// program then runs on until it ends or the timeout ends it. When the program ends before the
// script does, the step it was at fails with "the program ended".
//
// How the driver does it under Wine (no window manager): focus is set with SetFocus from a
// helper thread attached to the program's input (AttachThreadInput), so that a program that
// opens a box in WM_SETFOCUS cannot block the driver; keys are posted, not sent with SendInput,
// so they do not depend on which window is in the foreground. That the program has handled the
// posted messages is known from a paint: the driver invalidates the form, and the system hands
// a thread WM_PAINT only when no posted message is left in its queue.
//
// ---- output ----------------------------------------------------------------------------------
//
// On stdout, UTF-8, one line per event, fields separated by tabs; backslash, tab, CR and LF
// inside a field are written \\ \t \r \n:
//
//   BOX     caption  text  icon  default  owner-class  owner-caption  pressed  button...
//                                               (buttons left to right, "&" marks removed;
//                                                pressed is "" when the box has no button)
//   BROWSER caption  title  status  owner-class  owner-caption  pressed
//                                               (when answered; pressed "" for a browser still
//                                                open at the timeout)
//   WINDOW  handle  caption  class              (first seen visible; handle in decimal)
//   CLOSE   handle  caption  class              (WM_CLOSE sent)
//   FORM    snap  caption  class  client-width  client-height
//   CONTROL snap  id  class  text  x  y  width  height  enabled  checked  focused  selected  item...
//           one per visible control of the form (its descendants, but not the parts of a combo
//           box); x y width height: its window rectangle in the form's client coordinates;
//           text: WM_GETTEXT (an edit's or combo box's contents), for a progress bar its
//           position; enabled and focused are 1 or 0 (focused: it or a child of it has the
//           focus); checked is 0, 1 or 2 (BM_GETCHECK) for check boxes and radio buttons, ""
//           for other controls; selected is the selected index (-1 for none) of a combo box
//           or list box, with its items after it; a progress bar has "" and its range (low,
//           high) as items; other controls have "" and no items
//   STEP    number  step                        (the step has taken effect; numbers from 1)
//   STEPFAIL number  reason
//   TIMEOUT seconds
//   ERROR   message                             (bad command line, PROGRAM did not start)
//   EXIT    code                                (PROGRAM's 32-bit exit code, unsigned decimal)
//
// Exit status of the driver: 0 PROGRAM ended, 1 timeout, 2 error. The scan for boxes repeats
// every 20 ms while the driver waits on the process handle, so it does not spin.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cwchar>
#include <cwctype>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

constexpr DWORD kPollMs = 20;
// How often a step that waits for the program's paint looks again.
constexpr DWORD kSyncPollMs = 2;
constexpr DWORD kTimeoutExitCode = WAIT_TIMEOUT;
// How long a box may show an icon that is none of the system's before it is answered anyway;
// also how long a folder browser may show no selection before a rule answers it.
constexpr ULONGLONG kIconWaitMs = 2000;
// Messages sent to a box give up after this long, so that a hung program cannot stop the driver.
constexpr UINT kSendTimeoutMs = 1000;
// The controls of the shell's folder browser.
constexpr int kBrowserTitleId = 0x3742;
constexpr int kBrowserStatusId = 0x3743;

struct Handle {
    HANDLE h = nullptr;
    Handle() = default;
    explicit Handle(HANDLE handle) : h(handle) {}
    ~Handle() {
        if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

// ---- output -------------------------------------------------------------------------------

std::wstring Escape(std::wstring_view s) {
    std::wstring out;
    out.reserve(s.size());
    for (wchar_t c : s) {
        switch (c) {
        case L'\\': out += L"\\\\"; break;
        case L'\t': out += L"\\t"; break;
        case L'\r': out += L"\\r"; break;
        case L'\n': out += L"\\n"; break;
        default: out += c;
        }
    }
    return out;
}

void Emit(const std::vector<std::wstring>& fields) {
    std::wstring line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) line += L'\t';
        line += i ? Escape(fields[i]) : fields[i];
    }
    line += L'\n';
    int size = WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr,
                                   0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), bytes.data(), size,
                        nullptr, nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
              &written, nullptr);
}

// ---- command line -------------------------------------------------------------------------

struct Rule {
    std::wstring text;
    std::wstring button;
    bool once = false;
    bool used = false;
};

enum class StepKind {
    Wait, WaitText, WaitLeast, WaitVisible, Sleep, Snap, Click, ClickCaption, Type, Select, Check, Uncheck,
    Key, Close, BrowseOk, BrowseCancel,
};

struct Step {
    std::wstring source;  // as given, for the STEP line
    StepKind kind = StepKind::Wait;
    int id = 0;
    std::wstring text;  // TEXT, CLASS, NAME
    int number = 0;     // INDEX, MS, virtual key
    bool extendedKey = false;
};

struct Options {
    std::wstring cwd;
    std::vector<Rule> rules;
    std::wstring defaultAnswer;
    std::wstring openFile;  // the answer to an open-file dialog
    bool closeWindows = false;
    DWORD closeDelayMs = 250;
    std::optional<ULONGLONG> timeoutMs;
    std::wstring timeoutText;
    std::vector<Step> steps;
    std::vector<std::wstring> program;  // PROGRAM and its arguments
};

std::optional<Rule> ParseRule(const std::wstring& text, bool once) {
    size_t eq = text.rfind(L'=');
    if (eq == std::wstring::npos || eq + 1 == text.size()) return std::nullopt;
    return Rule{text.substr(0, eq), text.substr(eq + 1), once, false};
}

std::optional<int> ParseNumber(const std::wstring& text, int limit) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of(L"0123456789") != std::wstring::npos)
        return std::nullopt;
    int value = std::stoi(text);
    if (value > limit) return std::nullopt;
    return value;
}

struct KeyName {
    const wchar_t* name;
    UINT vk;
    bool extended;  // the arrow keys of a real keyboard are extended keys
};
constexpr KeyName kKeys[] = {{L"ENTER", VK_RETURN, false}, {L"ESCAPE", VK_ESCAPE, false},
                             {L"TAB", VK_TAB, false},      {L"SPACE", VK_SPACE, false},
                             {L"UP", VK_UP, true},         {L"DOWN", VK_DOWN, true}};

std::optional<Step> ParseStep(const std::wstring& source, std::wstring& error) {
    static const std::pair<const wchar_t*, StepKind> kNames[] = {
        {L"wait", StepKind::Wait},       {L"wait-text", StepKind::WaitText},
        {L"wait-visible", StepKind::WaitVisible}, {L"wait-least", StepKind::WaitLeast},
        {L"sleep", StepKind::Sleep},     {L"snap", StepKind::Snap},
        {L"click", StepKind::Click},     {L"click-caption", StepKind::ClickCaption},
        {L"type", StepKind::Type},       {L"select", StepKind::Select},
        {L"check", StepKind::Check},     {L"uncheck", StepKind::Uncheck},
        {L"key", StepKind::Key},         {L"close", StepKind::Close},
        {L"browse-ok", StepKind::BrowseOk}, {L"browse-cancel", StepKind::BrowseCancel},
    };
    Step step;
    step.source = source;
    const size_t space = source.find(L' ');
    const std::wstring action = source.substr(0, space);
    const std::wstring rest = space == std::wstring::npos ? L"" : source.substr(space + 1);
    auto kind = std::find_if(std::begin(kNames), std::end(kNames),
                             [&](const auto& name) { return action == name.first; });
    if (kind == std::end(kNames)) {
        error = L"unknown step: " + source;
        return std::nullopt;
    }
    step.kind = kind->second;
    auto fail = [&](const wchar_t* expected) {
        error = L"bad step (" + std::wstring(expected) + L" expected): " + source;
        return std::nullopt;
    };
    // "ID=TEXT": the id ends at the first "=", so TEXT may hold more of them.
    auto idAndText = [&]() {
        const size_t eq = rest.find(L'=');
        if (eq == std::wstring::npos) return false;
        auto id = ParseNumber(rest.substr(0, eq), 0xFFFF);
        if (!id) return false;
        step.id = *id;
        step.text = rest.substr(eq + 1);
        return true;
    };
    auto idOnly = [&]() {
        auto id = ParseNumber(rest, 0xFFFF);
        if (id) step.id = *id;
        return id.has_value();
    };
    switch (step.kind) {
    case StepKind::Wait:
        step.text = rest.empty() ? L"TForm1" : rest;
        break;
    case StepKind::Snap:
        step.text = rest;
        break;
    case StepKind::WaitText:
    case StepKind::Type:
        if (!idAndText()) return fail(L"ID=TEXT");
        break;
    case StepKind::WaitLeast: {
        if (!idAndText()) return fail(L"ID=N");
        auto least = ParseNumber(step.text, 1 << 30);
        if (!least) return fail(L"ID=N");
        step.number = *least;
        break;
    }
    case StepKind::Select: {
        if (!idAndText()) return fail(L"ID=INDEX");
        auto index = ParseNumber(step.text, 1 << 30);
        if (!index) return fail(L"ID=INDEX");
        step.number = *index;
        break;
    }
    case StepKind::Key: {
        if (!idAndText()) return fail(L"ID=KEY");
        auto key = std::find_if(std::begin(kKeys), std::end(kKeys),
                                [&](const KeyName& k) { return step.text == k.name; });
        if (key == std::end(kKeys)) return fail(L"ID=ENTER, ESCAPE, TAB, SPACE, UP or DOWN");
        step.number = static_cast<int>(key->vk);
        step.extendedKey = key->extended;
        break;
    }
    case StepKind::WaitVisible:
    case StepKind::Click:
    case StepKind::Check:
    case StepKind::Uncheck:
        if (!idOnly()) return fail(L"ID");
        break;
    case StepKind::ClickCaption:
        if (rest.empty()) return fail(L"TEXT");
        step.text = rest;
        break;
    case StepKind::Sleep: {
        auto ms = ParseNumber(rest, 1 << 30);
        if (!ms) return fail(L"MS");
        step.number = *ms;
        break;
    }
    case StepKind::Close:
    case StepKind::BrowseOk:
    case StepKind::BrowseCancel:
        if (!rest.empty()) return fail(L"nothing more");
        break;
    }
    return step;
}

std::optional<Options> ParseOptions(int argc, wchar_t** argv, std::wstring& error) {
    Options o;
    int i = 1;
    auto value = [&](const wchar_t* name) -> const wchar_t* {
        if (i + 1 >= argc) {
            error = std::wstring(name) + L" needs a value";
            return nullptr;
        }
        return argv[++i];
    };
    for (; i < argc; ++i) {
        std::wstring_view a = argv[i];
        if (a == L"--") {
            ++i;
            break;
        }
        if (a.size() < 2 || a.substr(0, 2) != L"--") break;
        if (a == L"--cwd") {
            auto v = value(L"--cwd");
            if (!v) return std::nullopt;
            o.cwd = v;
        } else if (a == L"--answer" || a == L"--answer-once") {
            auto v = value(argv[i]);
            if (!v) return std::nullopt;
            auto rule = ParseRule(v, a == L"--answer-once");
            if (!rule) {
                error = L"bad rule (TEXT=BUTTON expected): " + std::wstring(v);
                return std::nullopt;
            }
            o.rules.push_back(*rule);
        } else if (a == L"--default-answer") {
            auto v = value(L"--default-answer");
            if (!v) return std::nullopt;
            o.defaultAnswer = v;
        } else if (a == L"--open-file") {
            auto v = value(L"--open-file");
            if (!v) return std::nullopt;
            o.openFile = v;
        } else if (a == L"--close-window") {
            o.closeWindows = true;
        } else if (a == L"--close-delay") {
            auto v = value(L"--close-delay");
            if (!v) return std::nullopt;
            o.closeDelayMs = static_cast<DWORD>(std::wcstoul(v, nullptr, 10));
        } else if (a == L"--timeout") {
            auto v = value(L"--timeout");
            if (!v) return std::nullopt;
            double seconds = std::wcstod(v, nullptr);
            if (!(seconds > 0)) {
                error = L"bad --timeout: " + std::wstring(v);
                return std::nullopt;
            }
            o.timeoutMs = static_cast<ULONGLONG>(seconds * 1000.0);
            o.timeoutText = v;
        } else if (a == L"--step") {
            auto v = value(L"--step");
            if (!v) return std::nullopt;
            auto step = ParseStep(v, error);
            if (!step) return std::nullopt;
            o.steps.push_back(*step);
        } else {
            error = L"unknown option: " + std::wstring(a);
            return std::nullopt;
        }
    }
    for (; i < argc; ++i) o.program.emplace_back(argv[i]);
    if (o.program.empty()) {
        error = L"no program given";
        return std::nullopt;
    }
    // Every wait of a script ends at the timeout, so that a script never hangs.
    if (!o.steps.empty() && !o.timeoutMs) {
        error = L"--step needs --timeout";
        return std::nullopt;
    }
    return o;
}

// Quotes one argument so that CommandLineToArgvW and the C runtimes split it back unchanged.
std::wstring QuoteArgument(const std::wstring& arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"')
            out.append(backslashes * 2 + 1, L'\\');
        else
            out.append(backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

// ---- windows of the program -----------------------------------------------------------------

std::wstring WindowText(HWND hwnd) {
    // InternalGetWindowText reads the stored title and sends no message, so a hung program
    // cannot block the driver.
    wchar_t buffer[4096];
    int n = InternalGetWindowText(hwnd, buffer, static_cast<int>(std::size(buffer)));
    return std::wstring(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

std::wstring ClassName(HWND hwnd) {
    wchar_t buffer[256];
    int n = GetClassNameW(hwnd, buffer, static_cast<int>(std::size(buffer)));
    return std::wstring(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

std::wstring HandleText(HWND hwnd) { return std::to_wstring(reinterpret_cast<uintptr_t>(hwnd)); }

std::wstring WithoutMnemonics(std::wstring_view s) {
    std::wstring out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == L'&') {
            if (i + 1 < s.size() && s[i + 1] == L'&') out += L'&', ++i;
            continue;
        }
        out += s[i];
    }
    return out;
}

bool SameText(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](wchar_t x, wchar_t y) { return std::towupper(x) == std::towupper(y); });
}

struct Button {
    HWND hwnd;
    int id;
    std::wstring text;
    bool isDefault;
    LONG x, y;
};

BOOL CALLBACK CollectButton(HWND child, LPARAM param) {
    auto& buttons = *reinterpret_cast<std::vector<Button>*>(param);
    if (!IsWindowVisible(child) || !SameText(ClassName(child), L"Button")) return TRUE;
    LONG_PTR type = GetWindowLongPtrW(child, GWL_STYLE) & BS_TYPEMASK;
    if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) return TRUE;
    RECT r{};
    GetWindowRect(child, &r);
    buttons.push_back({child, GetDlgCtrlID(child), WithoutMnemonics(WindowText(child)),
                       type == BS_DEFPUSHBUTTON, r.left, r.top});
    return TRUE;
}

std::vector<Button> BoxButtons(HWND box) {
    std::vector<Button> buttons;
    EnumChildWindows(box, CollectButton, reinterpret_cast<LPARAM>(&buttons));
    std::sort(buttons.begin(), buttons.end(),
              [](const Button& a, const Button& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
    return buttons;
}

const Button* FindButton(const std::vector<Button>& buttons, std::wstring_view name) {
    static const std::pair<const wchar_t*, int> kIds[] = {
        {L"OK", IDOK},       {L"CANCEL", IDCANCEL},     {L"ABORT", IDABORT},
        {L"RETRY", IDRETRY}, {L"IGNORE", IDIGNORE},     {L"YES", IDYES},
        {L"NO", IDNO},       {L"TRYAGAIN", IDTRYAGAIN}, {L"CONTINUE", IDCONTINUE},
    };
    for (const auto& [keyword, id] : kIds) {
        if (!SameText(name, keyword)) continue;
        for (const Button& b : buttons)
            if (b.id == id) return &b;
    }
    std::wstring caption = WithoutMnemonics(name);
    for (const Button& b : buttons)
        if (SameText(b.text, caption)) return &b;
    return nullptr;
}

// The button of the first rule that matches `text` and names a button there is.
const Button* ChooseByRules(const std::vector<Button>& buttons, const std::wstring& text,
                            Options& options) {
    for (Rule& rule : options.rules) {
        if (rule.used || text.find(rule.text) == std::wstring::npos) continue;
        if (const Button* b = FindButton(buttons, rule.button)) {
            if (rule.once) rule.used = true;
            return b;
        }
    }
    return nullptr;
}

const Button* ChooseButton(const std::vector<Button>& buttons, const std::wstring& text,
                           Options& options) {
    if (const Button* b = ChooseByRules(buttons, text, options)) return b;
    if (!options.defaultAnswer.empty())
        if (const Button* b = FindButton(buttons, options.defaultAnswer)) return b;
    if (const Button* b = FindButton(buttons, L"CANCEL")) return b;
    for (const Button& b : buttons)
        if (b.isDefault) return &b;
    return buttons.empty() ? nullptr : &buttons.front();
}

// ---- what a box shows ----------------------------------------------------------------------

std::optional<LRESULT> SendWithTimeout(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs, &result))
        return std::nullopt;
    return static_cast<LRESULT>(result);
}

BOOL CALLBACK FindIconControl(HWND child, LPARAM param) {
    if (!IsWindowVisible(child) || !SameText(ClassName(child), L"Static")) return TRUE;
    if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) return TRUE;
    *reinterpret_cast<HWND*>(param) = child;
    return FALSE;
}

struct SystemIcon {
    const wchar_t* name;
    LPCWSTR id;
};
const SystemIcon kSystemIcons[] = {{L"error", IDI_ERROR},
                                   {L"warning", IDI_WARNING},
                                   {L"question", IDI_QUESTION},
                                   {L"information", IDI_INFORMATION}};

// A top-down 32-bit picture of `width` x `height` pixels to draw on, and its pixels.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height), dc_(CreateCompatibleDC(nullptr)) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        if (dc_) bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        if (bitmap_) previous_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas() {
        if (previous_) SelectObject(dc_, previous_);
        if (bitmap_) DeleteObject(bitmap_);
        if (dc_) DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool Ok() const { return bits_ != nullptr; }
    HDC Dc() const { return dc_; }
    // The colours as 0x00RRGGBB (the fourth byte is not compared).
    std::vector<uint32_t> Pixels() const {
        GdiFlush();
        const auto* bits = static_cast<const uint32_t*>(bits_);
        std::vector<uint32_t> pixels(bits, bits + static_cast<size_t>(width_) * static_cast<size_t>(height_));
        for (uint32_t& pixel : pixels) pixel &= 0x00FFFFFF;
        return pixels;
    }

private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    void* bits_ = nullptr;
};

class ScreenDc {
public:
    ScreenDc() : dc_(GetDC(nullptr)) {}
    ~ScreenDc() {
        if (dc_) ReleaseDC(nullptr, dc_);
    }
    ScreenDc(const ScreenDc&) = delete;
    ScreenDc& operator=(const ScreenDc&) = delete;
    HDC Get() const { return dc_; }

private:
    HDC dc_;
};

// What the box's icon control shows on the screen now; empty when it cannot be read.
std::vector<uint32_t> ScreenPixels(const RECT& r) {
    Canvas shot(r.right - r.left, r.bottom - r.top);
    ScreenDc screen;
    if (!shot.Ok() || !screen.Get() ||
        !BitBlt(shot.Dc(), 0, 0, r.right - r.left, r.bottom - r.top, screen.Get(), r.left, r.top, SRCCOPY))
        return {};
    return shot.Pixels();
}

// `icon` drawn as a static icon control draws it: stretched over the control, on its background.
std::vector<uint32_t> DrawnIcon(HICON icon, int width, int height, uint32_t background) {
    Canvas canvas(width, height);
    if (!canvas.Ok()) return {};
    const COLORREF colour = RGB(background >> 16 & 0xFF, background >> 8 & 0xFF, background & 0xFF);
    struct DeleteBrush {
        void operator()(HBRUSH brush) const { DeleteObject(brush); }
    };
    std::unique_ptr<std::remove_pointer_t<HBRUSH>, DeleteBrush> brush(CreateSolidBrush(colour));
    RECT all{0, 0, width, height};
    FillRect(canvas.Dc(), &all, brush.get());
    DrawIconEx(canvas.Dc(), 0, 0, icon, width, height, 0, nullptr, DI_NORMAL);
    return canvas.Pixels();
}

// The name of the box's icon (see the top of the file); nullopt while it shows an image that
// is none of the system icons, which may still be the box not yet painted.
std::optional<std::wstring> BoxIcon(HWND box) {
    HWND control = nullptr;
    EnumChildWindows(box, FindIconControl, reinterpret_cast<LPARAM>(&control));
    if (!control) return L"none";
    const std::optional<LRESULT> handle = SendWithTimeout(control, STM_GETICON);
    if (!handle) return std::nullopt;
    if (*handle == 0) return L"none";
    // Windows shares the system icons between processes: the same handle is the same icon.
    for (const SystemIcon& icon : kSystemIcons)
        if (reinterpret_cast<HICON>(*handle) == LoadIconW(nullptr, icon.id)) return icon.name;
    RECT r{};
    if (!GetWindowRect(control, &r) || r.right <= r.left || r.bottom <= r.top) return std::nullopt;
    const std::vector<uint32_t> shown = ScreenPixels(r);
    if (shown.empty()) return std::nullopt;
    // The icons leave their corners clear: the first pixel is the control's background.
    for (const SystemIcon& icon : kSystemIcons)
        if (DrawnIcon(LoadIconW(nullptr, icon.id), r.right - r.left, r.bottom - r.top, shown[0]) == shown)
            return icon.name;
    return std::nullopt;
}

std::wstring DefaultButton(HWND box, const std::vector<Button>& buttons) {
    for (const Button& b : buttons)
        if (b.isDefault) return b.text;
    const std::optional<LRESULT> id = SendWithTimeout(box, DM_GETDEFID);
    if (id && HIWORD(*id) == DC_HASDEFID)
        for (const Button& b : buttons)
            if (b.id == LOWORD(*id)) return b.text;
    return L"";
}

// ---- the folder browser ----------------------------------------------------------------------

struct ClassSearch {
    const wchar_t* className;
    HWND found = nullptr;
};

BOOL CALLBACK FindByClass(HWND child, LPARAM param) {
    auto& search = *reinterpret_cast<ClassSearch*>(param);
    if (!SameText(ClassName(child), search.className)) return TRUE;
    search.found = child;
    return FALSE;
}

HWND FindDescendant(HWND parent, const wchar_t* className) {
    ClassSearch search{className};
    EnumChildWindows(parent, FindByClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A dialog with a tree of folders: the shell's folder browser, not a box.
bool IsBrowser(HWND dialog) { return FindDescendant(dialog, WC_TREEVIEWW) != nullptr; }

// The file name box of the system's open-file dialog: the combo box cmb13 (its edit inside),
// or the edit box edt1 of the older layout; null for any other dialog.
constexpr int kFileNameComboId = 0x47c, kFileNameEditId = 0x480;
HWND FileNameBox(HWND dialog) {
    if (HWND combo = GetDlgItem(dialog, kFileNameComboId)) {
        HWND edit = FindWindowExW(combo, nullptr, L"Edit", nullptr);
        return edit ? edit : combo;
    }
    return GetDlgItem(dialog, kFileNameEditId);
}

// The tree shows a selection: the program's preselection, made when the browser starts, is done.
bool BrowserReady(HWND browser) {
    HWND tree = FindDescendant(browser, WC_TREEVIEWW);
    auto caret = tree ? SendWithTimeout(tree, TVM_GETNEXTITEM, TVGN_CARET) : std::nullopt;
    return caret && *caret != 0;
}

std::wstring DialogItemText(HWND dialog, int id) {
    HWND item = GetDlgItem(dialog, id);
    return item ? WindowText(item) : L"";
}

// ---- watching the program ------------------------------------------------------------------

struct Seen {
    bool isBox = false;
    bool isBrowser = false;
    bool closed = false;
    bool answered = false;     // a box or browser: reported and answered
    ULONGLONG firstSeen = 0;
    ULONGLONG quietSince = 0;  // visible and enabled with no box open since then
};

// The processes of the job: the program and whatever it started and is still running.
std::vector<DWORD> JobProcessIds(HANDLE job) {
    // The list's header of two DWORDs takes at most two ULONG_PTRs.
    std::vector<ULONG_PTR> buffer(256 + 2);
    auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(buffer.data());
    if (!QueryInformationJobObject(job, JobObjectBasicProcessIdList, list,
                                   static_cast<DWORD>(buffer.size() * sizeof(ULONG_PTR)), nullptr))
        return {};
    std::vector<DWORD> ids;
    for (DWORD i = 0; i < list->NumberOfProcessIdsInList; ++i)
        ids.push_back(static_cast<DWORD>(list->ProcessIdList[i]));
    return ids;
}

struct WindowSearch {
    const std::vector<DWORD>* pids;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectProgramWindow(HWND hwnd, LPARAM param) {
    auto& search = *reinterpret_cast<WindowSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (std::find(search.pids->begin(), search.pids->end(), pid) != search.pids->end() &&
        IsWindowVisible(hwnd))
        search.found.push_back(hwnd);
    return TRUE;
}

// The visible top-level windows of these processes, topmost first.
std::vector<HWND> VisibleWindows(const std::vector<DWORD>& pids) {
    WindowSearch search{&pids, {}};
    EnumWindows(CollectProgramWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void EmitBrowser(HWND browser, const std::wstring& pressed) {
    HWND owner = GetWindow(browser, GW_OWNER);
    Emit({L"BROWSER", WindowText(browser), DialogItemText(browser, kBrowserTitleId),
          DialogItemText(browser, kBrowserStatusId), owner ? ClassName(owner) : L"",
          owner ? WindowText(owner) : L"", pressed});
}

class Watcher {
public:
    Watcher(DWORD pid, HANDLE job, Options& options) : pid_(pid), job_(job), options_(options) {}

    // `holdWindows`: a script is running, so --close-window waits.
    void Scan(bool holdWindows) {
        std::vector<HWND> found = VisibleWindows(Pids());
        // Forget windows that are gone so the table does not grow over a long run.
        for (auto it = seen_.begin(); it != seen_.end();)
            it = IsWindow(it->first) ? std::next(it) : seen_.erase(it);
        ULONGLONG now = GetTickCount64();
        bool boxOpen = false;
        for (HWND hwnd : found) {
            auto [it, added] = seen_.try_emplace(hwnd);
            Seen& seen = it->second;
            if (added) {
                seen.isBox = ClassName(hwnd) == L"#32770";
                seen.isBrowser = seen.isBox && IsBrowser(hwnd);
                seen.firstSeen = seen.quietSince = now;
                if (!seen.isBox) Emit({L"WINDOW", HandleText(hwnd), WindowText(hwnd), ClassName(hwnd)});
            }
            boxOpen |= seen.isBox;
            if (!seen.isBox || seen.answered) continue;
            if (seen.isBrowser) {
                AnswerBrowserByRules(hwnd, seen, now);
                continue;
            }
            if (!options_.openFile.empty() && FileNameBox(hwnd)) {
                seen.answered = true;
                AnswerFileDialog(hwnd);
                continue;
            }
            std::optional<std::wstring> icon = BoxIcon(hwnd);
            if (!icon && now - seen.firstSeen < kIconWaitMs) continue;  // look again next scan
            seen.answered = true;
            Answer(hwnd, icon.value_or(L"unknown"));
        }
        if (options_.closeWindows) CloseQuietWindows(found, now, boxOpen || holdWindows);
    }

    // The processes to watch: the program and what it started (while they run).
    std::vector<DWORD> Pids() const {
        std::vector<DWORD> pids = job_ ? JobProcessIds(job_) : std::vector<DWORD>();
        if (pids.empty()) pids.push_back(pid_);
        return pids;
    }

    // An open folder browser that nothing has answered yet, once ready; `why` when there is none.
    HWND ReadyBrowser(std::wstring& why) {
        why = L"no folder browser is open";
        for (HWND hwnd : VisibleWindows(Pids())) {
            if (ClassName(hwnd) != L"#32770" || !IsBrowser(hwnd)) continue;
            auto it = seen_.find(hwnd);
            if (it != seen_.end() && it->second.answered) continue;
            if (BrowserReady(hwnd)) return hwnd;
            why = L"the folder browser shows no selection";
        }
        return nullptr;
    }

    // Presses the browser's button `id` and reports it; false and `why` when it cannot.
    bool PressBrowser(HWND browser, int id, std::wstring& why) {
        std::vector<Button> buttons = BoxButtons(browser);
        auto button = std::find_if(buttons.begin(), buttons.end(), [&](const Button& b) { return b.id == id; });
        if (button == buttons.end()) {
            why = L"the folder browser has no button " + std::to_wstring(id);
            return false;
        }
        if (!IsWindowEnabled(button->hwnd)) {
            why = L"the folder browser's " + button->text + L" button is disabled";
            return false;
        }
        Press(browser, *button);
        return true;
    }

    // A box or browser seen open that is not destroyed yet. A box is hidden first, and while it
    // goes the system hands the activation and the focus back to the form: acting then, a
    // step's focus would be taken away again.
    bool DialogLingers() const {
        for (const auto& [hwnd, seen] : seen_)
            if (seen.isBox && IsWindow(hwnd)) return true;
        return false;
    }

    // The timeout: what a browser that is still open showed.
    void ReportOpenBrowsers() {
        for (auto& [hwnd, seen] : seen_)
            if (seen.isBrowser && !seen.answered && IsWindowVisible(hwnd)) EmitBrowser(hwnd, L"");
    }

private:
    // Closing a window while a box is open would stack a second question on the first.
    void CloseQuietWindows(const std::vector<HWND>& found, ULONGLONG now, bool busy) {
        for (HWND hwnd : found) {
            Seen& seen = seen_[hwnd];
            if (seen.isBox || seen.closed) continue;
            if (busy || !IsWindowEnabled(hwnd)) seen.quietSince = now;
            if (now - seen.quietSince < options_.closeDelayMs) continue;
            seen.closed = true;
            Emit({L"CLOSE", HandleText(hwnd), WindowText(hwnd), ClassName(hwnd)});
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
        }
    }

    void Answer(HWND box, const std::wstring& icon) {
        std::wstring caption = WindowText(box);
        HWND textControl = GetDlgItem(box, 0xFFFF);
        std::wstring text = textControl ? WindowText(textControl) : std::wstring();
        std::vector<Button> buttons = BoxButtons(box);
        HWND owner = GetWindow(box, GW_OWNER);
        const Button* pressed = ChooseButton(buttons, text, options_);
        std::vector<std::wstring> fields{L"BOX",
                                         caption,
                                         text,
                                         icon,
                                         DefaultButton(box, buttons),
                                         owner ? ClassName(owner) : L"",
                                         owner ? WindowText(owner) : L"",
                                         pressed ? pressed->text : L""};
        for (const Button& b : buttons) fields.push_back(b.text);
        Emit(fields);
        // Posted, not sent: the box's own message loop performs the click.
        if (pressed) PostMessageW(pressed->hwnd, BM_CLICK, 0, 0);
    }

    // The file name typed into the box, then OK, which the dialog's own loop performs.
    void AnswerFileDialog(HWND dialog) {
        HWND owner = GetWindow(dialog, GW_OWNER);
        Emit({L"FILEDIALOG", WindowText(dialog), owner ? ClassName(owner) : L"", options_.openFile});
        SendMessageTimeoutW(FileNameBox(dialog), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(options_.openFile.c_str()),
                            SMTO_ABORTIFHUNG, 2000, nullptr);
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    }

    // Only a rule answers a browser: the fallbacks are for boxes, and a script may want it open.
    void AnswerBrowserByRules(HWND browser, Seen& seen, ULONGLONG now) {
        if (!BrowserReady(browser) && now - seen.firstSeen < kIconWaitMs) return;
        const std::vector<Button> buttons = BoxButtons(browser);
        if (const Button* b = ChooseByRules(buttons, DialogItemText(browser, kBrowserTitleId), options_))
            Press(browser, *b);
    }

    void Press(HWND browser, const Button& button) {
        auto [it, added] = seen_.try_emplace(browser);
        if (added) it->second = Seen{true, true, false, false, GetTickCount64(), GetTickCount64()};
        it->second.answered = true;
        EmitBrowser(browser, button.text);
        PostMessageW(button.hwnd, BM_CLICK, 0, 0);
    }

    DWORD pid_;
    HANDLE job_;
    Options& options_;
    std::map<HWND, Seen> seen_;
};

// ---- the form and its controls -------------------------------------------------------------

// The text a control shows: WM_GETTEXT gives an edit box's contents, which its window title
// does not hold; the stored title when the program does not answer.
std::wstring ControlText(HWND control) {
    const std::optional<LRESULT> length = SendWithTimeout(control, WM_GETTEXTLENGTH);
    if (!length || *length < 0) return WindowText(control);
    std::wstring text(static_cast<size_t>(*length) + 1, L'\0');
    const std::optional<LRESULT> copied =
        SendWithTimeout(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    if (!copied) return WindowText(control);
    text.resize(std::min(static_cast<size_t>(std::max<LRESULT>(*copied, 0)), text.size() - 1));
    return text;
}

LONG_PTR Style(HWND hwnd) { return GetWindowLongPtrW(hwnd, GWL_STYLE); }

bool IsCheckButton(HWND control) {
    if (!SameText(ClassName(control), L"Button")) return false;
    switch (Style(control) & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return true;
    default: return false;
    }
}

bool IsRadioButton(HWND control) {
    const LONG_PTR type = Style(control) & BS_TYPEMASK;
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

bool IsEditClass(const std::wstring& className) {
    return SameText(className, L"Edit") || SameText(className.substr(0, 8), L"RichEdit");
}

// The controls of the form: its descendants, without the parts of a combo box, in the order
// of EnumChildWindows.
struct ControlSearch {
    HWND form;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectControl(HWND child, LPARAM param) {
    auto& search = *reinterpret_cast<ControlSearch*>(param);
    HWND parent = GetParent(child);
    if (parent != search.form && SameText(ClassName(parent), L"ComboBox")) return TRUE;
    search.found.push_back(child);
    return TRUE;
}

std::vector<HWND> FormControls(HWND form) {
    ControlSearch search{form, {}};
    EnumChildWindows(form, CollectControl, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Control `id` of the form; a visible one where pages share ids.
HWND FindControl(HWND form, int id) {
    HWND any = nullptr;
    for (HWND control : FormControls(form)) {
        if (GetDlgCtrlID(control) != id) continue;
        if (IsWindowVisible(control)) return control;
        if (!any) any = control;
    }
    return any;
}

// Control `id`, when a user could act on it now; else nullptr and `why`.
HWND UsableControl(HWND form, int id, std::wstring& why) {
    const std::wstring name = L"control " + std::to_wstring(id);
    HWND control = FindControl(form, id);
    if (!control)
        why = L"no " + name;
    else if (!IsWindowVisible(control))
        why = name + L" is hidden";
    else if (!IsWindowEnabled(control))
        why = name + L" is disabled";
    else
        return control;
    return nullptr;
}

HWND FocusOf(HWND form) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(form, nullptr), &info) ? info.hwndFocus : nullptr;
}

bool HasFocus(HWND control, HWND focus) { return focus && (focus == control || IsChild(control, focus)); }

std::wstring Flag(bool value) { return value ? L"1" : L"0"; }

std::vector<std::wstring> ListItems(HWND control, UINT count, UINT textLength, UINT text) {
    std::vector<std::wstring> items;
    const LRESULT n = SendWithTimeout(control, count).value_or(0);
    for (LRESULT i = 0; i < n; ++i) {
        const LRESULT length = SendWithTimeout(control, textLength, static_cast<WPARAM>(i)).value_or(-1);
        if (length < 0) {
            items.emplace_back();
            continue;
        }
        std::wstring item(static_cast<size_t>(length) + 1, L'\0');
        const LRESULT copied =
            SendWithTimeout(control, text, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data())).value_or(0);
        item.resize(static_cast<size_t>(std::clamp<LRESULT>(copied, 0, length)));
        items.push_back(item);
    }
    return items;
}

void EmitSnap(const std::wstring& name, HWND form) {
    RECT client{};
    GetClientRect(form, &client);
    Emit({L"FORM", name, WindowText(form), ClassName(form), std::to_wstring(client.right),
          std::to_wstring(client.bottom)});
    const HWND focus = FocusOf(form);
    for (HWND control : FormControls(form)) {
        if (!IsWindowVisible(control)) continue;
        const std::wstring className = ClassName(control);
        RECT r{};
        GetWindowRect(control, &r);
        MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT*>(&r), 2);
        std::wstring text = ControlText(control), checked, selected;
        std::vector<std::wstring> items;
        if (IsCheckButton(control)) {
            checked = std::to_wstring(SendWithTimeout(control, BM_GETCHECK).value_or(0));
        } else if (SameText(className, L"ComboBox")) {
            selected = std::to_wstring(SendWithTimeout(control, CB_GETCURSEL).value_or(CB_ERR));
            items = ListItems(control, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
        } else if (SameText(className, L"ListBox")) {
            selected = std::to_wstring(SendWithTimeout(control, LB_GETCURSEL).value_or(LB_ERR));
            items = ListItems(control, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT);
        } else if (SameText(className, PROGRESS_CLASSW)) {
            text = std::to_wstring(SendWithTimeout(control, PBM_GETPOS).value_or(0));
            items = {std::to_wstring(SendWithTimeout(control, PBM_GETRANGE, TRUE).value_or(0)),
                     std::to_wstring(SendWithTimeout(control, PBM_GETRANGE, FALSE).value_or(0))};
        }
        std::vector<std::wstring> fields{L"CONTROL",
                                         name,
                                         std::to_wstring(GetDlgCtrlID(control)),
                                         className,
                                         text,
                                         std::to_wstring(r.left),
                                         std::to_wstring(r.top),
                                         std::to_wstring(r.right - r.left),
                                         std::to_wstring(r.bottom - r.top),
                                         Flag(IsWindowEnabled(control)),
                                         checked,
                                         Flag(HasFocus(control, focus)),
                                         selected};
        fields.insert(fields.end(), items.begin(), items.end());
        Emit(fields);
    }
}

// Knows when the form's thread has handled every message posted to it before Start: the
// system hands a thread WM_PAINT only when no posted message is left in its queue, and the
// form's paint validates what Start invalidated. (A sent message would overtake the posted
// ones, and a second one could be handled in the same GetMessage call as the first.)
class PaintSync {
public:
    void Start(HWND form) {
        form_ = form;
        InvalidateRect(form, nullptr, FALSE);
    }
    void Reset() { form_ = nullptr; }
    HWND Form() const { return form_; }
    bool Done() const {
        return form_ && (!IsWindow(form_) || !IsWindowVisible(form_) || !GetUpdateRect(form_, nullptr, FALSE));
    }

private:
    HWND form_ = nullptr;
};

// Sets the focus of the program's thread to a control. SetFocus works across threads only
// from a thread attached to the program's input, and it sends WM_KILLFOCUS and WM_SETFOCUS,
// which a program may answer with a box: a thread of its own keeps the driver answering.
class FocusRequest {
public:
    explicit FocusRequest(HWND control) : state_(std::make_shared<State>()) {
        state_->control = control;
        auto* param = new std::shared_ptr<State>(state_);
        thread_.h = CreateThread(nullptr, 0, Run, param, 0, nullptr);
        if (!thread_.h) {
            delete param;
            state_->finished = true;
        }
    }
    bool Finished() const { return state_->finished; }

private:
    struct State {
        HWND control = nullptr;
        std::atomic<bool> finished = false;
    };

    static DWORD WINAPI Run(void* param) {
        // The thread owns its reference: the driver may end before SetFocus returns.
        std::unique_ptr<std::shared_ptr<State>> owner(static_cast<std::shared_ptr<State>*>(param));
        State& state = **owner;
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // attaching needs a message queue
        const DWORD self = GetCurrentThreadId();
        const DWORD target = GetWindowThreadProcessId(state.control, nullptr);
        if (AttachThreadInput(self, target, TRUE)) {
            SetFocus(state.control);
            AttachThreadInput(self, target, FALSE);
        }
        state.finished = true;
        return 0;
    }

    std::shared_ptr<State> state_;
    Handle thread_;
};

// ---- the script ------------------------------------------------------------------------------

void PostKey(HWND target, UINT vk, bool extended) {
    const LPARAM down = 1 | static_cast<LPARAM>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16 |
                        (extended ? LPARAM{1} << 24 : 0);
    PostMessageW(target, WM_KEYDOWN, vk, down);
    PostMessageW(target, WM_KEYUP, vk, down | LPARAM{3} << 30);  // previous state down, released
}

class Script {
public:
    Script(const std::vector<Step>& steps, Watcher& watcher) : steps_(steps), watcher_(watcher) {}

    bool Running() const { return !stopped_ && index_ < steps_.size(); }

    // Takes the script as far as it goes now; returns how soon it wants to look again (ms).
    DWORD Advance(ULONGLONG now) {
        while (Running()) {
            const Step& step = steps_[index_];
            const Outcome outcome = Run(step, now);
            if (outcome.state == Outcome::Waiting) return outcome.delay;
            if (outcome.state == Outcome::Failed) {
                Fail(outcome.why);
                break;
            }
            Emit({L"STEP", std::to_wstring(index_ + 1), step.source});
            ++index_;
            Reset();
        }
        return kPollMs;
    }

    // The timeout or the program's end: the current step will not be done.
    void Abandon(const std::wstring& cause) {
        if (Running()) Fail(reason_.empty() ? cause : cause + L" (" + reason_ + L")");
    }

private:
    struct Outcome {
        enum State { Waiting, Done, Failed } state;
        DWORD delay = kPollMs;
        std::wstring why;
    };
    static Outcome Wait(DWORD delay) { return {Outcome::Waiting, delay, {}}; }
    static Outcome Done() { return {Outcome::Done, 0, {}}; }
    static Outcome Failed(std::wstring why) { return {Outcome::Failed, 0, std::move(why)}; }

    // Begin: waiting to act. Focus: waiting for the focus. Settle: waiting for the program to
    // handle what was posted. BrowserGone: waiting for the answered browser to close.
    enum class Phase { Begin, Focus, Settle, BrowserGone };

    static constexpr const wchar_t* kBusy = L"the program has not handled its messages";

    void Fail(const std::wstring& why) {
        Emit({L"STEPFAIL", std::to_wstring(index_ + 1), why});
        stopped_ = true;
        Reset();
    }

    void Reset() {
        phase_ = Phase::Begin;
        begun_ = 0;
        reason_.clear();
        idleSync_.Reset();
        sync_.Reset();
        focus_.reset();
        form_ = control_ = target_ = browser_ = nullptr;
    }

    std::wstring ControlName(int id) const { return L"control " + std::to_wstring(id); }

    // The first visible window of class `cls`.
    HWND FindForm(const std::wstring& cls) {
        for (HWND hwnd : VisibleWindows(watcher_.Pids()))
            if (ClassName(hwnd) == cls) return hwnd;
        return nullptr;
    }

    // True once the form of class `cls` is idle (see the top of the file); it is then form_.
    bool FormIdle(const std::wstring& cls) {
        // Taken before looking for boxes: a box that the handled messages opened is then seen.
        const bool synced = idleSync_.Done();
        const HWND syncedForm = idleSync_.Form();
        HWND form = nullptr;
        bool dialogOpen = false;
        for (HWND hwnd : VisibleWindows(watcher_.Pids())) {
            const std::wstring className = ClassName(hwnd);
            if (className == L"#32770")
                dialogOpen = true;
            else if (!form && className == cls)
                form = hwnd;
        }
        if (!form) {
            reason_ = L"no window of class " + cls;
        } else if (dialogOpen || watcher_.DialogLingers()) {
            reason_ = L"a box is open";
        } else if (!IsWindowEnabled(form)) {
            reason_ = L"the form is disabled";
        } else if (!synced || syncedForm != form) {
            if (idleSync_.Form() != form) idleSync_.Start(form);
            reason_ = kBusy;
            return false;
        } else {
            form_ = form;
            return true;
        }
        idleSync_.Reset();
        return false;
    }

    Outcome Settle(HWND form) {
        sync_.Start(form);
        phase_ = Phase::Settle;
        reason_ = kBusy;
        return Wait(kSyncPollMs);
    }

    Outcome Run(const Step& step, ULONGLONG now) {
        switch (phase_) {
        case Phase::Begin: return Begin(step, now);
        case Phase::Focus: return Focused(step);
        case Phase::Settle:
            if (!sync_.Done()) return Wait(kSyncPollMs);
            return Verify(step);
        case Phase::BrowserGone:
            if (IsWindow(browser_)) {
                reason_ = L"the folder browser is still open";
                return Wait(kSyncPollMs);
            }
            // The program gets the answer once the browser's message loop has ended.
            if (HWND form = FindForm(formClass_)) return Settle(form);
            return Done();
        }
        return Done();
    }

    Outcome Begin(const Step& step, ULONGLONG now) {
        std::wstring why;
        switch (step.kind) {
        case StepKind::Sleep: {
            if (!begun_) begun_ = now;
            const ULONGLONG due = begun_ + static_cast<ULONGLONG>(step.number);
            if (now >= due) return Done();
            reason_ = L"sleeping";
            return Wait(static_cast<DWORD>(std::min<ULONGLONG>(due - now, kPollMs)));
        }
        case StepKind::WaitText:
        case StepKind::WaitLeast:
        case StepKind::WaitVisible: {
            HWND form = FindForm(formClass_);
            HWND control = form ? FindControl(form, step.id) : nullptr;
            if (!form) {
                reason_ = L"no window of class " + formClass_;
            } else if (!control) {
                reason_ = L"no " + ControlName(step.id);
            } else if (step.kind == StepKind::WaitVisible) {
                if (IsWindowVisible(control)) return Done();
                reason_ = ControlName(step.id) + L" is hidden";
            } else if (step.kind == StepKind::WaitLeast) {
                const LRESULT position = SendWithTimeout(control, PBM_GETPOS).value_or(0);
                if (position >= step.number) return Done();
                reason_ = ControlName(step.id) + L" stands at " + std::to_wstring(position);
            } else {
                const std::wstring text = ControlText(control);
                if (text == step.text) return Done();
                reason_ = ControlName(step.id) + L" shows \"" + text + L"\"";
            }
            return Wait(kPollMs);
        }
        case StepKind::BrowseOk:
        case StepKind::BrowseCancel: {
            HWND browser = watcher_.ReadyBrowser(reason_);
            if (!browser) return Wait(kPollMs);
            if (!watcher_.PressBrowser(browser, step.kind == StepKind::BrowseOk ? IDOK : IDCANCEL, why))
                return Failed(why);
            browser_ = browser;
            phase_ = Phase::BrowserGone;
            return Wait(kSyncPollMs);
        }
        default: break;
        }

        if (!FormIdle(step.kind == StepKind::Wait ? step.text : formClass_)) return Wait(kSyncPollMs);
        switch (step.kind) {
        case StepKind::Wait:
            formClass_ = step.text;
            return Done();
        case StepKind::Snap:
            EmitSnap(step.text.empty() ? std::to_wstring(index_ + 1) : step.text, form_);
            return Done();
        case StepKind::Close:
            PostMessageW(form_, WM_CLOSE, 0, 0);
            return Settle(form_);
        case StepKind::ClickCaption:
            for (HWND control : FormControls(form_)) {
                if (!SameText(ClassName(control), L"Button") || !IsWindowVisible(control) ||
                    !IsWindowEnabled(control) || WithoutMnemonics(WindowText(control)) != step.text)
                    continue;
                PostMessageW(control, BM_CLICK, 0, 0);
                return Settle(form_);
            }
            return Failed(L"no visible, enabled button \"" + step.text + L"\"");
        default: break;
        }

        control_ = UsableControl(form_, step.id, why);
        if (!control_) return Failed(why);
        const std::wstring className = ClassName(control_);
        const std::wstring name = ControlName(step.id);
        switch (step.kind) {
        case StepKind::Click:
            if (SameText(className, L"Button")) {
                if ((Style(control_) & BS_TYPEMASK) == BS_GROUPBOX) return Failed(name + L" is a group box");
                PostMessageW(control_, BM_CLICK, 0, 0);
            } else if (SameText(className, L"Static")) {
                if (!(Style(control_) & SS_NOTIFY))
                    return Failed(name + L" is a static without SS_NOTIFY: a click does nothing");
                RECT client{};
                GetClientRect(control_, &client);
                const LPARAM centre = MAKELPARAM(client.right / 2, client.bottom / 2);
                PostMessageW(control_, WM_LBUTTONDOWN, MK_LBUTTON, centre);
                PostMessageW(control_, WM_LBUTTONUP, 0, centre);
            } else {
                return Failed(name + L" is a " + className + L": click takes buttons and notifying statics");
            }
            return Settle(form_);
        case StepKind::Check:
        case StepKind::Uncheck: {
            if (!IsCheckButton(control_)) return Failed(name + L" is not a check box or radio button");
            if (step.kind == StepKind::Uncheck && IsRadioButton(control_))
                return Failed(name + L" is a radio button: it is unchecked by checking another");
            if (SendWithTimeout(control_, BM_GETCHECK) == Wanted(step)) return Done();
            PostMessageW(control_, BM_CLICK, 0, 0);
            return Settle(form_);
        }
        case StepKind::Select: {
            if (!SameText(className, L"ComboBox")) return Failed(name + L" is not a combo box");
            const LRESULT count = SendWithTimeout(control_, CB_GETCOUNT).value_or(0);
            if (step.number >= count)
                return Failed(name + L" has " + std::to_wstring(count) + L" items");
            PostMessageW(control_, CB_SETCURSEL, static_cast<WPARAM>(step.number), 0);
            PostMessageW(GetParent(control_), WM_COMMAND, MAKEWPARAM(step.id, CBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(control_));
            return Settle(form_);
        }
        case StepKind::Type:
            target_ = control_;
            if (SameText(className, L"ComboBox")) {
                target_ = FindWindowExW(control_, nullptr, L"Edit", nullptr);
                if (!target_) return Failed(name + L" is a drop-down list: choose with select");
            } else if (!IsEditClass(className)) {
                return Failed(name + L" is a " + className + L", not an edit box");
            }
            if (Style(target_) & ES_READONLY) return Failed(name + L" is read-only");
            focus_ = std::make_unique<FocusRequest>(target_);
            phase_ = Phase::Focus;
            reason_ = L"waiting for the focus";
            return Wait(kSyncPollMs);
        case StepKind::Key:
            focus_ = std::make_unique<FocusRequest>(control_);
            phase_ = Phase::Focus;
            reason_ = L"waiting for the focus";
            return Wait(kSyncPollMs);
        default: break;
        }
        return Done();
    }

    static LRESULT Wanted(const Step& step) {
        return step.kind == StepKind::Check ? BST_CHECKED : BST_UNCHECKED;
    }

    Outcome Focused(const Step& step) {
        if (!focus_->Finished()) return Wait(kSyncPollMs);
        focus_.reset();
        if (step.kind == StepKind::Type) {
            // Typing over the selected text replaces it, as it does for a user who selected all.
            PostMessageW(target_, EM_SETSEL, 0, -1);
            if (step.text.empty()) PostMessageW(target_, WM_CHAR, VK_BACK, 1);
            for (wchar_t c : step.text) PostMessageW(target_, WM_CHAR, c, 1);
            return Settle(form_);
        }
        const HWND focus = FocusOf(form_);
        if (!HasFocus(control_, focus)) return Failed(ControlName(step.id) + L" does not take the focus");
        PostKey(focus, static_cast<UINT>(step.number), step.extendedKey);
        return Settle(form_);
    }

    Outcome Verify(const Step& step) {
        const std::wstring name = ControlName(step.id);
        switch (step.kind) {
        case StepKind::Check:
        case StepKind::Uncheck:
            if (SendWithTimeout(control_, BM_GETCHECK) != Wanted(step))
                return Failed(name + (step.kind == StepKind::Check ? L" is still unchecked" : L" is still checked") +
                              L" after the click");
            break;
        case StepKind::Select: {
            const LRESULT selected = SendWithTimeout(control_, CB_GETCURSEL).value_or(CB_ERR);
            if (selected != step.number)
                return Failed(name + L" has item " + std::to_wstring(selected) + L" selected after the selection");
            break;
        }
        default: break;
        }
        return Done();
    }

    const std::vector<Step>& steps_;
    Watcher& watcher_;
    size_t index_ = 0;
    bool stopped_ = false;
    std::wstring formClass_ = L"TForm1";
    // The current step's state.
    Phase phase_ = Phase::Begin;
    ULONGLONG begun_ = 0;
    std::wstring reason_;  // what it waits for, for a timeout's STEPFAIL
    PaintSync idleSync_, sync_;
    std::unique_ptr<FocusRequest> focus_;
    HWND form_ = nullptr, control_ = nullptr, target_ = nullptr, browser_ = nullptr;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring error;
    std::optional<Options> options = ParseOptions(argc, argv, error);
    if (!options) {
        Emit({L"ERROR", L"usage: " + error});
        return 2;
    }

    std::wstring commandLine;
    for (const std::wstring& arg : options->program) {
        if (!commandLine.empty()) commandLine += L' ';
        commandLine += QuoteArgument(arg);
    }

    // The job lists the programs PROGRAM starts, and lets a timeout end them all.
    Handle job(CreateJobObjectW(nullptr, nullptr));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    for (HANDLE h : {si.hStdInput, si.hStdError})
        if (h && h != INVALID_HANDLE_VALUE)
            SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                        nullptr, options->cwd.empty() ? nullptr : options->cwd.c_str(), &si, &pi)) {
        Emit({L"ERROR", L"cannot start " + commandLine + L" (error " +
                            std::to_wstring(GetLastError()) + L")"});
        return 2;
    }
    Handle process(pi.hProcess);
    Handle thread(pi.hThread);
    bool inJob = job.h && AssignProcessToJobObject(job.h, process.h);
    ResumeThread(thread.h);

    Watcher watcher(pi.dwProcessId, inJob ? job.h : nullptr, *options);
    Script script(options->steps, watcher);
    ULONGLONG start = GetTickCount64();
    ULONGLONG nextScan = 0;
    bool timedOut = false;
    for (;;) {
        // Without a script every wake-up scans, as the 20 ms wait is the only pace.
        if (!script.Running() || GetTickCount64() >= nextScan) {
            watcher.Scan(script.Running());
            nextScan = GetTickCount64() + kPollMs;
        }
        DWORD wait = kPollMs;
        if (script.Running()) {
            wait = script.Advance(GetTickCount64());
            const ULONGLONG now = GetTickCount64();
            wait = static_cast<DWORD>(std::min<ULONGLONG>(wait, nextScan > now ? nextScan - now : 0));
        }
        if (WaitForSingleObject(process.h, wait) != WAIT_TIMEOUT) break;
        if (options->timeoutMs && GetTickCount64() - start > *options->timeoutMs) {
            timedOut = true;
            script.Abandon(L"timeout");
            watcher.ReportOpenBrowsers();
            Emit({L"TIMEOUT", options->timeoutText});
            if (!inJob || !TerminateJobObject(job.h, kTimeoutExitCode))
                TerminateProcess(process.h, kTimeoutExitCode);
            WaitForSingleObject(process.h, INFINITE);
            break;
        }
    }
    if (script.Running()) {
        // A last look: a step that waited for the form to go is done now.
        script.Advance(GetTickCount64());
        script.Abandon(L"the program ended");
    }
    DWORD code = 0;
    GetExitCodeProcess(process.h, &code);
    Emit({L"EXIT", std::to_wstring(code)});
    return timedOut ? 1 : 0;
}
