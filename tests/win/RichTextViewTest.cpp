/*
 * Drives a RichTextView over a real rich edit control and then asks the control itself, by window
 * messages, what it shows. The fixture makes a parent window with the view inside it; what the
 * control notifies reaches ParentProc, which passes it to the view's HandleNotify and keeps the
 * link notifications with the view's answer. The helpers work on character positions, so a test
 * first finds a text and then asks about its range. The parent goes while the view object still
 * exists, either in TearDown or in the test itself, which then clears parent_.
 */
#include "ui/RichTextView.h"

#include <gtest/gtest.h>
#include <commdlg.h>
#include <richedit.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/text/TextCodec.h"
#include "platform/ComApartment.h"
#include "platform/FileIO.h"
#include "tests/fixtures/ProgramProbe.h"

namespace qz {
namespace {

using fixtures::ProbeProgram;
using fixtures::ScopedUrlScheme;

constexpr int kViewId = 101;
constexpr wchar_t kParentClass[] = L"QzRichTextViewTestParent";

// Line ends come back as "\r\n" here but count as one character in the control's positions, so an
// index into this text is no position after the first paragraph; Find gives positions. The extra
// character is room for the terminating null, and the returned count cuts it off again.
std::wstring Text(HWND view) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(view)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(view, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Characters by position, as the control counts them (a paragraph ends with one "\r").
std::wstring TextRange(HWND view, LONG from, LONG to) {
    // EM_GETTEXTRANGE writes a terminating null after the characters, so the buffer holds one more
    // than the range.
    std::wstring text(static_cast<size_t>(to - from) + 1, L'\0');
    TEXTRANGEW range{{from, to}, text.data()};
    text.resize(static_cast<size_t>(SendMessageW(view, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range))));
    return text;
}

// Searches the whole text, as the range {0, -1} runs to the end, and gives -1 when nothing
// matches; callers check for that before using the position. Without FR_DOWN the control would
// search backwards.
LONG Find(HWND view, const std::wstring& what) {
    FINDTEXTEXW find{{0, -1}, what.c_str(), {0, 0}};
    return static_cast<LONG>(SendMessageW(view, EM_FINDTEXTEXW, FR_DOWN, reinterpret_cast<LPARAM>(&find)));
}

// Whether every character of [from, to) is shown as a link.
bool IsLink(HWND view, LONG from, LONG to) {
    // The format can be asked only of the selection, so this call moves it: a test that looks at
    // the selection afterwards has to set it anew.
    CHARRANGE range{from, to};
    SendMessageW(view, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    SendMessageW(view, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
    // The control clears a mask bit when the selection is mixed in that attribute, so a range that
    // is a link only in part gives false, as does one with no link at all.
    return (format.dwMask & CFM_LINK) && (format.dwEffects & CFE_LINK);
}

CHARRANGE Selection(HWND view) {
    CHARRANGE range{};
    SendMessageW(view, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    return range;
}

// A hidden top-level window holding the view, which passes its notifications to the view as the
// wizard does and records the link notifications.
class RichTextViewTest : public testing::Test {
protected:
    struct Notified {
        UINT message;
        CHARRANGE range;
        // What HandleNotify returned for this notification.
        bool handled;
    };

    static void SetUpTestSuite() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = ParentProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kParentClass;
        RegisterClassW(&windowClass);
    }

    void SetUp() override {
        parent_ = CreateWindowExW(0, kParentClass, L"", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), this);
        ASSERT_NE(parent_, nullptr);
        // Set before the view is created, so that notifications from its creation on find the
        // test. Messages sent while the parent itself is being created find null and go to
        // DefWindowProcW.
        SetWindowLongPtrW(parent_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ASSERT_TRUE(view->Create(parent_, RECT{10, 10, 610, 410}, kViewId,
                                static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
    }
    void TearDown() override {
        // The parent takes the view's window with it while the view and the other members are
        // still alive, so ParentProc can still use them. It is null when a test has destroyed it
        // already.
        if (parent_) DestroyWindow(parent_);
    }

    // The bytes go to the file as given, so the caller chooses the encoding and the mark. EXPECT
    // rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    std::wstring Put(const std::wstring& name, std::string_view bytes) {
        const std::wstring path = (folder_.Path() / name).wstring();
        EXPECT_TRUE(WriteWholeFile(path, bytes));
        return path;
    }

    static LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* test = reinterpret_cast<RichTextViewTest*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (test && message == WM_NOTIFY) {
            const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
            const bool handled = test->view && test->view->HandleNotify(header);
            // Only with this code is the header the start of an ENLINK; reading another
            // notification as one would run past its structure.
            if (header.code == EN_LINK) {
                const auto& link = *reinterpret_cast<const ENLINK*>(lParam);
                test->notified.push_back({link.msg, link.chrg, handled});
            }
            // Zero even when the view handled the notification: for EN_LINK it lets the control go
            // on and process the mouse message itself.
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    fixtures::ScratchFolder folder_{L"qzrichtext-"};
    HWND parent_ = nullptr;
    // Has no window until SetUp calls Create. Held by pointer so that a test can end the view
    // before the fixture ends.
    std::unique_ptr<RichTextView> view = std::make_unique<RichTextView>();
    std::vector<Notified> notified;
};

TEST_F(RichTextViewTest, ShowsAnRtfFileWithItsWebAddressesAsLinks) {
    const std::wstring path = Put(L"LEnglish.rtf",
                                  "{\\rtf1\\ansi{\\fonttbl{\\f0 Tahoma;}}\\f0 Licence \\b terms\\b0.\\par "
                                  "See http://www.example.com/licence for more.\\par}");
    HWND handle = view->Handle();
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(IsWindowVisible(handle));
    EXPECT_EQ(GetDlgCtrlID(handle), kViewId);
    ASSERT_TRUE(view->LoadFile(path));
    // Found only if the control words were read as formatting: "\\b" and "\\b0" stand inside this
    // phrase in the file.
    EXPECT_NE(Text(handle).find(L"Licence terms."), std::wstring::npos) << EncodeUtf8(Text(handle));

    const std::wstring url = L"http://www.example.com/licence";
    const LONG at = Find(handle, url);
    ASSERT_GE(at, 0);
    EXPECT_EQ(TextRange(handle, at, at + static_cast<LONG>(url.size())), url);
    EXPECT_TRUE(IsLink(handle, at, at + static_cast<LONG>(url.size())));
    EXPECT_FALSE(IsLink(handle, 0, 7));  // "Licence"

    // Read-only: typing changes nothing.
    const std::wstring before = Text(handle);
    SendMessageW(handle, WM_CHAR, L'x', 0);
    EXPECT_EQ(Text(handle), before);
}

TEST_F(RichTextViewTest, ShowsPlainTextByItsByteOrderMark) {
    // UTF-8 with a mark, longer than the control's default limit of 64K characters (which
    // Windows applies to loading too; Wine does not).
    std::wstring expected = L"Lizenzvertrag f\u00FCr \u00C4pfel: https://example.org/lizenz\r\n";
    while (expected.size() < 70000) expected += L"Eine Zeile des Vertrags, die sich wiederholt.\r\n";
    expected += L"Ende.";
    // The name ends in ".rtf" but the content is plain text, so the name cannot be what decides
    // how the file is read.
    ASSERT_TRUE(view->LoadFile(Put(L"R(Default).rtf", "\xEF\xBB\xBF" + EncodeUtf8(expected))));
    HWND handle = view->Handle();
    EXPECT_EQ(Text(handle), expected);
    const LONG at = Find(handle, L"https://example.org/lizenz");
    ASSERT_GE(at, 0);
    // 26 is the length of the address; the range ends just before the line break.
    EXPECT_TRUE(IsLink(handle, at, at + 26));
    EXPECT_FALSE(IsLink(handle, 0, 5));
    // Shown from the top.
    EXPECT_EQ(Selection(handle).cpMin, 0);
}

TEST_F(RichTextViewTest, AFileThatCannotBeReadKeepsTheContent) {
    ASSERT_TRUE(view->LoadFile(Put(L"LEnglish.rtf", "{\\rtf1\\ansi Kept text.\\par}")));
    const std::wstring before = Text(view->Handle());
    EXPECT_FALSE(view->LoadFile((folder_.Path() / L"LMissing.rtf").wstring()));
    EXPECT_FALSE(view->LoadFile(folder_.Path().wstring()));  // a folder
    EXPECT_EQ(Text(view->Handle()), before);
    // Without this, the comparison above would also pass if nothing had ever been loaded.
    EXPECT_NE(before.find(L"Kept text."), std::wstring::npos);

    RichTextView notCreated;
    // The file exists and was loaded above, so the refusal comes from the missing window alone.
    EXPECT_FALSE(notCreated.LoadFile((folder_.Path() / L"LEnglish.rtf").wstring()));
}

TEST_F(RichTextViewTest, PressingALinkSelectsItAndOpensItWithTheShell) {
    const ComApartment com;
    ProbeProgram probe(L"qzlink-");
    // A scheme that the control recognises as a link by itself, handled by the probe.
    const ScopedUrlScheme scheme(L"wais", probe.Exe());
    ASSERT_TRUE(scheme.Written());
    const std::wstring link = L"wais://qz.example/opened";
    ASSERT_TRUE(view->LoadFile(Put(L"LEnglish.rtf", "{\\rtf1\\ansi Read wais://qz.example/opened first.\\par}")));
    HWND handle = view->Handle();
    ShowWindow(handle, SW_SHOWNA);
    const LONG at = Find(handle, link);
    ASSERT_GE(at, 0);
    ASSERT_TRUE(IsLink(handle, at, at + static_cast<LONG>(link.size())));
    // IsLink has left the link selected; emptied here so that the selection checks below show what
    // the mouse did.
    SendMessageW(handle, EM_SETSEL, 0, 0);

    // The mouse over the link, then the right button on it: no link is opened.
    POINTL point{};
    SendMessageW(handle, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point), at + 3);
    // The position is the upper left corner of the link's fourth character; the small offset moves
    // the point inside it.
    const LPARAM position = MAKELPARAM(point.x + 1, point.y + 2);
    SendMessageW(handle, WM_MOUSEMOVE, 0, position);
    SendMessageW(handle, WM_RBUTTONDOWN, MK_RBUTTON, position);
    SendMessageW(handle, WM_RBUTTONUP, 0, position);
    for (const auto& n : notified) EXPECT_FALSE(n.handled) << n.message;
    // Keeps the loop above from passing on an empty list.
    ASSERT_GE(notified.size(), 2u) << "the control reported neither the mouse nor the right button";
    EXPECT_EQ(Selection(handle).cpMax - Selection(handle).cpMin, 0);

    probe.Expect();
    SendMessageW(handle, WM_LBUTTONDOWN, MK_LBUTTON, position);
    SendMessageW(handle, WM_LBUTTONUP, 0, position);
    // The list still holds the hover and right button entries, so the press is looked up by its
    // message.
    const auto press = std::find_if(notified.begin(), notified.end(),
                                    [](const Notified& n) { return n.message == WM_LBUTTONDOWN; });
    ASSERT_NE(press, notified.end());
    EXPECT_TRUE(press->handled);
    EXPECT_EQ(press->range.cpMin, at);
    EXPECT_EQ(press->range.cpMax, at + static_cast<LONG>(link.size()));
    const CHARRANGE selected = Selection(handle);
    EXPECT_EQ(TextRange(handle, selected.cpMin, selected.cpMax), link);
    const auto report = probe.WaitForReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->arguments, std::vector<std::wstring>{link});
}

TEST_F(RichTextViewTest, LeavesOtherNotificationsToTheParent) {
    HWND handle = view->Handle();
    ENLINK link{};
    link.nmhdr = {handle, static_cast<UINT_PTR>(kViewId), EN_LINK};
    link.chrg = {0, 4};
    // Each case differs in one respect from the press that the view does handle: the first three
    // in the mouse message, the fourth in the code, the last in the sender.
    const struct {
        HWND from;
        UINT code;
        UINT message;
    } cases[] = {
        {handle, EN_LINK, WM_MOUSEMOVE},
        {handle, EN_LINK, WM_RBUTTONDOWN},
        {handle, EN_LINK, WM_LBUTTONUP},
        {handle, static_cast<UINT>(EN_SELCHANGE), WM_LBUTTONDOWN},
        {parent_, EN_LINK, WM_LBUTTONDOWN},  // another control's link
    };
    for (const auto& c : cases) {
        link.nmhdr.hwndFrom = c.from;
        link.nmhdr.code = c.code;
        link.msg = c.message;
        EXPECT_FALSE(view->HandleNotify(link.nmhdr)) << c.message;
    }
}

TEST_F(RichTextViewTest, TheWindowAndTheLibraryLastAsLongAsTheView) {
    // Create has loaded one of the two libraries. GetModuleHandleW adds no reference, so these
    // checks do not themselves keep the library loaded.
    const bool msftedit = GetModuleHandleW(L"msftedit.dll") != nullptr;
    const wchar_t* dll = msftedit ? L"msftedit.dll" : L"riched20.dll";
    HWND first = view->Handle();
    {
        RichTextView second;
        ASSERT_TRUE(second.Create(parent_, RECT{0, 0, 100, 100}, kViewId + 1, nullptr));
        HWND secondHandle = second.Handle();
        EXPECT_TRUE(IsWindow(secondHandle));
        // Made again: the first window goes.
        ASSERT_TRUE(second.Create(parent_, RECT{0, 0, 100, 100}, kViewId + 1, nullptr));
        EXPECT_FALSE(IsWindow(secondHandle));
        secondHandle = second.Handle();
        // The parent goes first: both views let go of their windows.
        DestroyWindow(parent_);
        // Cleared so that TearDown does not destroy the window a second time.
        parent_ = nullptr;
        EXPECT_FALSE(IsWindow(first));
        EXPECT_EQ(view->Handle(), nullptr);
        EXPECT_EQ(second.Handle(), nullptr);
        // No window is left, yet the library stays: it is bound to the view objects and not to
        // their windows.
        EXPECT_NE(GetModuleHandleW(dll), nullptr);
    }
    EXPECT_NE(GetModuleHandleW(dll), nullptr);  // the first view is still there
    view.reset();
    // Holds only while nothing else in the test process keeps the library loaded.
    EXPECT_EQ(GetModuleHandleW(dll), nullptr);
}

}  // namespace
}  // namespace qz
