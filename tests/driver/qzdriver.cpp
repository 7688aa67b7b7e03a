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
//   --close-window             send WM_CLOSE once to every other top-level window of PROGRAM
//                              once it has been visible and enabled, with no box open, for
//                              the close delay
//   --close-delay MS           that delay (default 250)
//   --timeout SECONDS          end PROGRAM and what it started when it runs longer (decimals
//                              allowed); its exit code is then 258 (WAIT_TIMEOUT)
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
// Output on stdout, UTF-8, one line per event, fields separated by tabs; backslash, tab, CR
// and LF inside a field are written \\ \t \r \n:
//
//   BOX     caption  text  icon  default  owner-class  owner-caption  pressed  button...
//                                               (buttons left to right, "&" marks removed;
//                                                pressed is "" when the box has no button)
//   WINDOW  handle  caption  class              (first seen visible; handle in decimal)
//   CLOSE   handle  caption  class              (WM_CLOSE sent)
//   TIMEOUT seconds
//   ERROR   message                             (bad command line, PROGRAM did not start)
//   EXIT    code                                (PROGRAM's 32-bit exit code, unsigned decimal)
//
// Exit status of the driver: 0 PROGRAM ended, 1 timeout, 2 error. The scan repeats every
// 20 ms while the driver waits on the process handle, so it does not spin.
#include <windows.h>

#include <algorithm>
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
constexpr DWORD kTimeoutExitCode = WAIT_TIMEOUT;
// How long a box may show an icon that is none of the system's before it is answered anyway.
constexpr ULONGLONG kIconWaitMs = 2000;
// Messages sent to a box give up after this long, so that a hung program cannot stop the driver.
constexpr UINT kSendTimeoutMs = 1000;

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

struct Options {
    std::wstring cwd;
    std::vector<Rule> rules;
    std::wstring defaultAnswer;
    bool closeWindows = false;
    DWORD closeDelayMs = 250;
    std::optional<ULONGLONG> timeoutMs;
    std::wstring timeoutText;
    std::vector<std::wstring> program;  // PROGRAM and its arguments
};

std::optional<Rule> ParseRule(const std::wstring& text, bool once) {
    size_t eq = text.rfind(L'=');
    if (eq == std::wstring::npos || eq + 1 == text.size()) return std::nullopt;
    return Rule{text.substr(0, eq), text.substr(eq + 1), once, false};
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

const Button* ChooseButton(const std::vector<Button>& buttons, const std::wstring& text,
                           Options& options) {
    for (Rule& rule : options.rules) {
        if (rule.used || text.find(rule.text) == std::wstring::npos) continue;
        if (const Button* b = FindButton(buttons, rule.button)) {
            if (rule.once) rule.used = true;
            return b;
        }
    }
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

struct Seen {
    bool isBox = false;
    bool closed = false;
    bool answered = false;     // a box: reported and answered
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

class Watcher {
public:
    Watcher(DWORD pid, HANDLE job, Options& options) : pid_(pid), job_(job), options_(options) {}

    void Scan() {
        found_.clear();
        pids_ = job_ ? JobProcessIds(job_) : std::vector<DWORD>();
        if (pids_.empty()) pids_.push_back(pid_);
        EnumWindows(Collect, reinterpret_cast<LPARAM>(this));
        // Forget windows that are gone so the table does not grow over a long run.
        for (auto it = seen_.begin(); it != seen_.end();)
            it = IsWindow(it->first) ? std::next(it) : seen_.erase(it);
        ULONGLONG now = GetTickCount64();
        bool boxOpen = false;
        for (HWND hwnd : found_) {
            auto [it, added] = seen_.try_emplace(hwnd, Seen{ClassName(hwnd) == L"#32770"});
            Seen& seen = it->second;
            boxOpen |= seen.isBox;
            if (added) {
                seen.firstSeen = seen.quietSince = now;
                if (!seen.isBox) Emit({L"WINDOW", HandleText(hwnd), WindowText(hwnd), ClassName(hwnd)});
            }
            if (!seen.isBox || seen.answered) continue;
            std::optional<std::wstring> icon = BoxIcon(hwnd);
            if (!icon && now - seen.firstSeen < kIconWaitMs) continue;  // look again next scan
            seen.answered = true;
            Answer(hwnd, icon.value_or(L"unknown"));
        }
        if (options_.closeWindows) CloseQuietWindows(now, boxOpen);
    }

private:
    // Closing a window while a box is open would stack a second question on the first.
    void CloseQuietWindows(ULONGLONG now, bool boxOpen) {
        for (HWND hwnd : found_) {
            Seen& seen = seen_[hwnd];
            if (seen.isBox || seen.closed) continue;
            if (boxOpen || !IsWindowEnabled(hwnd)) seen.quietSince = now;
            if (now - seen.quietSince < options_.closeDelayMs) continue;
            seen.closed = true;
            Emit({L"CLOSE", HandleText(hwnd), WindowText(hwnd), ClassName(hwnd)});
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
        }
    }

    static BOOL CALLBACK Collect(HWND hwnd, LPARAM param) {
        auto* self = reinterpret_cast<Watcher*>(param);
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        if (std::find(self->pids_.begin(), self->pids_.end(), pid) != self->pids_.end() &&
            IsWindowVisible(hwnd))
            self->found_.push_back(hwnd);
        return TRUE;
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

    DWORD pid_;
    HANDLE job_;
    Options& options_;
    std::vector<DWORD> pids_;
    std::vector<HWND> found_;
    std::map<HWND, Seen> seen_;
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
    ULONGLONG start = GetTickCount64();
    bool timedOut = false;
    for (;;) {
        watcher.Scan();
        if (WaitForSingleObject(process.h, kPollMs) != WAIT_TIMEOUT) break;
        if (options->timeoutMs && GetTickCount64() - start > *options->timeoutMs) {
            timedOut = true;
            Emit({L"TIMEOUT", options->timeoutText});
            if (!inJob || !TerminateJobObject(job.h, kTimeoutExitCode))
                TerminateProcess(process.h, kTimeoutExitCode);
            WaitForSingleObject(process.h, INFINITE);
            break;
        }
    }
    DWORD code = 0;
    GetExitCodeProcess(process.h, &code);
    Emit({L"EXIT", std::to_wstring(code)});
    return timedOut ? 1 : 0;
}
