#include "ui/FolderBrowser.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"
#include "platform/ComApartment.h"
#include "platform/SystemLibrary.h"
#include "tests/fixtures/FixtureProcess.h"
#include "tests/fixtures/HelperThread.h"

namespace qz {
namespace {

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// What the browser showed before the helper pressed its button.
struct Shown {
    bool dialogFound = false;
    bool statusSeen = false;  // a static text equal to the expected status appeared
    std::vector<std::wstring> texts;  // the dialog's static texts
};

BOOL CALLBACK FindVisibleDialog(HWND window, LPARAM found) {
    if (ClassOf(window) != L"#32770" || !IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

BOOL CALLBACK CollectStaticText(HWND child, LPARAM list) {
    if (SameText(ClassOf(child), L"Static"))
        reinterpret_cast<std::vector<std::wstring>*>(list)->push_back(TextOf(child));
    return TRUE;
}

// Runs on a helper thread while the test's thread is inside BrowseForFolder: finds the browser
// among `thread`'s windows, waits until a static text shows `status`, then presses `button`.
void PressWhenShown(DWORD thread, const std::wstring& status, int button, Shown& shown) {
    HWND dialog = nullptr;
    for (int i = 0; i < 400 && !dialog; ++i) {
        EnumThreadWindows(thread, FindVisibleDialog, reinterpret_cast<LPARAM>(&dialog));
        if (!dialog) Sleep(50);
    }
    if (!dialog) return;
    shown.dialogFound = true;
    for (int i = 0; i < 400 && !shown.statusSeen; ++i) {
        std::vector<std::wstring> texts;
        EnumChildWindows(dialog, CollectStaticText, reinterpret_cast<LPARAM>(&texts));
        for (const auto& text : texts)
            if (SameText(text, status)) shown.statusSeen = true;
        shown.texts = texts;
        if (!shown.statusSeen) Sleep(50);
    }
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

// The test program runs under qzdriver, which clicks a button of every dialog it sees at once.
// While the guard exists, the buttons made on this thread ignore BM_CLICK, so that only the
// test answers the browser (with WM_COMMAND to the dialog itself).
class DeafButtons {
public:
    DeafButtons() : hook_(SetWindowsHookExW(WH_CBT, Hook, nullptr, GetCurrentThreadId())) {}
    ~DeafButtons() {
        if (hook_) UnhookWindowsHookEx(hook_);
    }
    DeafButtons(const DeafButtons&) = delete;
    DeafButtons& operator=(const DeafButtons&) = delete;
    bool Active() const { return hook_ != nullptr; }

private:
    static constexpr wchar_t kOriginal[] = L"QzDeafButtonOriginal";

    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        const auto window = reinterpret_cast<HWND>(wParam);
        if (code == HCBT_CREATEWND && SameText(ClassOf(window), L"Button")) {
            const LONG_PTR original =
                SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DeafProc));
            SetPropW(window, kOriginal, reinterpret_cast<HANDLE>(original));
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static LRESULT CALLBACK DeafProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        const auto original = reinterpret_cast<WNDPROC>(GetPropW(window, kOriginal));
        if (message == BM_CLICK) return 0;
        if (message == WM_NCDESTROY) {
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
            RemovePropW(window, kOriginal);
        }
        return CallWindowProcW(original, window, message, wParam, lParam);
    }

    HHOOK hook_;
};

// Wine's first parse of a path in a process sometimes gives an item list that its browser's
// tree does not match, and the preselection then silently fails (about one run in four); any
// later parse is matched. Real Windows has no such first time, so the test parses once itself.
void WarmUpShellParsing(const std::wstring& path) {
    using SHParseDisplayNameFn = HRESULT(WINAPI*)(PCWSTR, IBindCtx*, PIDLIST_ABSOLUTE*, SFGAOF, SFGAOF*);
    const ModuleHandle shell32 = LoadSystemLibrary(L"shell32.dll");
    const auto parse = ProcAddress<SHParseDisplayNameFn>(shell32.Get(), "SHParseDisplayName");
    PIDLIST_ABSOLUTE list = nullptr;
    if (parse && SUCCEEDED(parse(path.c_str(), nullptr, &list, 0, nullptr))) FreeComMemory(list);
}

std::string Narrow(const std::vector<std::wstring>& texts) {
    std::string all;
    for (const auto& text : texts) {
        all += '[';
        all += EncodeUtf8(text);
        all += ']';
    }
    return all;
}

TEST(FolderBrowserTest, PreselectsTheStartFolderAndShowsItsPath) {
    const ComApartment com;
    ASSERT_TRUE(com.Initialized());
    const fixtures::ScratchFolder scratch(L"qzbrowse-");
    const std::wstring start = (scratch.Path() / L"Apps").wstring();
    std::filesystem::create_directories(start);
    const std::wstring title = L"Select Application Folder:";
    const DeafButtons deaf;
    ASSERT_TRUE(deaf.Active());
    WarmUpShellParsing(start);

    for (int button : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(button);
        Shown shown;
        const DWORD thread = GetCurrentThreadId();
        fixtures::HelperThread helper([&] { PressWhenShown(thread, start, button, shown); });
        const std::optional<std::wstring> chosen = BrowseForFolder(nullptr, title, start);
        helper.Join();
        ASSERT_TRUE(shown.dialogFound);
        EXPECT_TRUE(shown.statusSeen) << Narrow(shown.texts);
        EXPECT_NE(std::find(shown.texts.begin(), shown.texts.end(), title), shown.texts.end())
            << Narrow(shown.texts);
        if (button == IDOK) {
            ASSERT_TRUE(chosen);
            EXPECT_TRUE(SameText(*chosen, start)) << EncodeUtf8(*chosen);
        } else {
            EXPECT_FALSE(chosen);
        }
    }
}

}  // namespace
}  // namespace qz
