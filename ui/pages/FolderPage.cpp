// The destination-folder page: the folder box, the folder browser and the disk space.
#include "config/InstallFolder.h"
#include "config/Variables.h"
#include "core/text/TextRules.h"
#include "platform/FileIO.h"
#include "platform/Clock.h"
#include "run/RunState.h"
#include "ui/ControlIds.h"
#include "ui/FolderBrowser.h"
#include "ui/FolderChoice.h"
#include "ui/pages/PageCommands.h"
#include "ui/pages/PageTexts.h"
#include "ui/pages/Pages.h"

namespace qz {
namespace {

// The space the installation needs: [Setup] TotalSize, read with 64 bits so that a product
// above 2 GiB still asks for its space.
int64_t RequiredSpace() {
    // With the key absent the need is 0, so Leave asks no question for a drive that reports 0
    // bytes or more.
    return Run().SetupConfig.ReadInt64(L"Setup", L"TotalSize", 0);
}

std::wstring SizeText(int64_t bytes) {
    return FormatSize(bytes, LocaleDecimalSeparator());
}

// The drive letter a folder text starts with ("C" of "C:\App"), or 0 for anything else.
wchar_t DriveLetterOf(const std::wstring& folder) {
    // The size is tested first so that folder[1] exists. The character before the colon is not
    // checked: "1:\App" gives '1', which is why Leave tests for A to Z itself. A network path such
    // as "\\server\share" gives 0.
    return folder.size() >= 2 && folder[1] == L':' ? folder[0] : 0;
}

// The yellow folder of the page, drawn once into a bitmap of the page's colour.
BitmapHandle DrawFolderPicture(HWND window, int size) {
    // The bitmap is made compatible with the window's DC because one made from a fresh memory DC
    // would be monochrome. The window's DC is given back as soon as both objects derived from it
    // exist.
    HDC screen = GetDC(window);
    BitmapHandle bitmap(CreateCompatibleBitmap(screen, size, size));
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(window, screen);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap.get());
    RECT all{0, 0, size, size};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    BrushHandle back(CreateSolidBrush(RGB(224, 176, 40))), front(CreateSolidBrush(RGB(252, 212, 84)));
    HPEN outline = CreatePen(PS_SOLID, 1, RGB(150, 110, 20));
    HGDIOBJ oldPen = SelectObject(dc, outline);
    // The shapes scale with the size in whole pixels, multiplying before dividing so that the
    // fractions survive. For 37 the back runs from 2,7 over the tab at 14,7 and 18,11 to 33,11 and
    // down to 32; the front starts at 7,16, reaches 36,16 and ends on the same bottom edge.
    const int s = size;
    // The folder's back with its tab, then the front leaning over it.
    const POINT backShape[] = {{2, s * 2 / 10}, {s * 4 / 10, s * 2 / 10}, {s * 5 / 10, s * 3 / 10},
                               {s - 4, s * 3 / 10}, {s - 4, s - 5}, {2, s - 5}};
    HGDIOBJ oldBrush = SelectObject(dc, back.get());
    Polygon(dc, backShape, static_cast<int>(std::size(backShape)));
    const POINT frontShape[] = {{s * 2 / 10, s * 45 / 100}, {s - 1, s * 45 / 100}, {s - 5, s - 5}, {2, s - 5}};
    SelectObject(dc, front.get());
    Polygon(dc, frontShape, static_cast<int>(std::size(frontShape)));
    // The old objects go back into the DC before anything is deleted, since GDI does not delete a
    // pen or brush that is still selected. The bitmap too has to be out of the DC before a control
    // can use it. The pen is a plain handle and is deleted by hand; the brushes are freed by their
    // holders.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(outline);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    return bitmap;
}

// The chosen folder lives in WizardValues::installDir, which Create attaches to the edit box;
// Show, Browse and Leave all read and write it there, so the page keeps no copy of its own. Show
// may renew the default, Browse replaces the folder through the dialog, and Leave trims and checks
// whatever the box holds at the end.
class FolderPage final : public WizardPage {
public:
    void Create(PageHost& host) override {
        picture_ = host.Make(L"STATIC", control::kFolderPicture, Body(layout::kFolderPicture), SS_BITMAP);
        pictureBitmap_ = DrawFolderPicture(host.Window(), layout::kFolderPicture.width);
        // The static control does not take over the bitmap, so pictureBitmap_ keeps it alive as
        // long as the page.
        SendMessageW(picture_, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(pictureBitmap_.get()));
        intro_ = host.Make(L"STATIC", control::kFolderIntro, Body(layout::kFolderIntro), SS_LEFT | SS_NOPREFIX);
        hint_ = host.Make(L"STATIC", control::kFolderHint, Body(layout::kFolderHint), SS_LEFT | SS_NOPREFIX);
        group_ = host.Make(L"BUTTON", control::kFolderGroup, Body(layout::kFolderGroup), BS_GROUPBOX);
        // The edit box and Browse are given relative to the group box, so Body is applied to the
        // group alone. The group's top becomes 96 + 65 = 161, which puts the edit box at 55,185
        // and Browse at 371,184. Applying Body to them as well would shift them down by another
        // 65.
        const layout::Box groupBox = Body(layout::kFolderGroup);
        const layout::Box edit = layout::kFolderInGroup, browse = layout::kBrowseInGroup;
        folder_ = host.Make(L"EDIT", control::kFolder, {groupBox.x + edit.x, groupBox.y + edit.y, edit.width, edit.height},
                            ES_AUTOHSCROLL | WS_TABSTOP, FontRole::Normal, WS_EX_CLIENTEDGE);
        browse_ = host.Make(L"BUTTON", control::kBrowse,
                            {groupBox.x + browse.x, groupBox.y + browse.y, browse.width, browse.height},
                            BS_PUSHBUTTON | WS_TABSTOP);
        required_ = host.Make(L"STATIC", control::kSpaceRequired, Body(layout::kSpaceRequired), SS_LEFT | SS_NOPREFIX);
        free_ = host.Make(L"STATIC", control::kSpaceFree, Body(layout::kSpaceFree), SS_LEFT | SS_NOPREFIX);
        TextField& installDir = host.Values().installDir;
        const bool enabled = installDir.Enabled();
        installDir.Attach(folder_);
        // An update locks the folder of the installed copy: browsing with it.
        EnableWindow(browse_, enabled);
    }

    void Show(PageHost& host) override {
        WizardValues& values = host.Values();
        TextField& installDir = values.installDir;
        // The default may name the user information: derived again while the box still holds
        // the default derived before, never over a folder the user chose or "/D" gave.
        const bool userInfoTyped = values.userName.ModifiedByUser() || values.userCompany.ModifiedByUser() ||
                                   values.customUserInfo.ModifiedByUser();
        // The comparison is exact, so a single character changed in the box ends the renewal. The
        // new default is stored in derivedInstallDir as well as in the box; otherwise the next
        // Show would take it for a folder of the user's and stop following later changes to the
        // user information.
        if (installDir.Enabled() && userInfoTyped && installDir.Text() == values.derivedInstallDir) {
            values.derivedInstallDir = DefaultInstallDir(Run());
            installDir.SetText(values.derivedInstallDir);
        }
        host.SetHeader(pages::Expanded(L"DestinationFolder", 0), pages::Expanded(L"DestinationFolder", 1));
        SetWindowTextIfChanged(intro_, pages::Expanded(L"DestinationFolder", 2));
        // The hint gets its text only while Browse is usable, though the control itself is shown
        // in either case.
        if (IsWindowEnabled(browse_)) SetWindowTextIfChanged(hint_, pages::Expanded(L"DestinationFolder", 3));
        SetWindowTextIfChanged(group_, pages::Expanded(L"DestinationFolder", 4));
        SetWindowTextIfChanged(browse_, pages::Expanded(L"Buttons", 7));
        SetWindowTextIfChanged(required_, FormattedLanguageText(L"DestinationFolder", 5, SizeText(RequiredSpace())));
        ShowFreeSpace(FreeSpaceOf(installDir.Text()));
        for (HWND control : {picture_, intro_, hint_, group_, folder_, browse_, required_, free_})
            ShowControl(control, true);
        host.FocusNext();
    }

    void Hide() override {
        for (HWND control : {picture_, intro_, hint_, group_, folder_, browse_, required_, free_})
            ShowControl(control, false);
    }

    // The checks run from cheap to lasting: length, then disk space, then the page's commands, so
    // a folder refused by an earlier check starts no command. The trimmed text is written back
    // first, so that the value kept is the one that was checked.
    bool Leave(PageHost& host) override {
        TextField& installDir = host.Values().installDir;
        const std::wstring folder(Trim(installDir.Text()));
        installDir.SetText(folder);
        if (folder.size() < 2) {
            host.Ask(pages::Expanded(L"DestinationFolder", 1), MB_OK | MB_ICONWARNING);
            FocusIfPossible(folder_);
            return false;
        }
        const wchar_t drive = DriveLetterOf(folder);
        // Lower case is raised only for the range test, for example 'c' (99) to 'C' (67). Anything
        // without a drive letter, such as a network path, skips the space check and goes straight
        // on to the commands.
        const wchar_t upper = static_cast<wchar_t>(drive >= L'a' && drive <= L'z' ? drive - 32 : drive);
        if (upper >= L'A' && upper <= L'Z') {
            const int64_t free = DriveFreeSpace(drive);
            // Space that exactly equals the need is enough. The label is refreshed before asking
            // because the folder may have been typed, and typing does not update it; the question
            // names the drive by the first two characters, such as "C:".
            if (free < RequiredSpace()) {
                ShowFreeSpace(free);
                const std::wstring question = FormattedLanguageText(L"DestinationFolder", 7, folder.substr(0, 2));
                // No is the default button, so pressing Enter keeps the user on the page; Yes goes
                // on in spite of the shortage.
                if (host.Ask(question, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
                    FocusIfPossible(browse_);
                    return false;
                }
            }
        }
        // A command may keep the wizard here (its marker file): the page shows again.
        if (pages::RunPageCommands(CommandTiming::AtFolderSelect)) {
            FocusIfPossible(folder_);
            return false;
        }
        return true;
    }

    bool Command(PageHost& host, int id, int code) override {
        // Edits in the folder box are claimed but cause no work: the free space is read again by
        // Show, Browse or Leave, not at each keystroke.
        if (id == control::kFolder) return true;
        if (id != control::kBrowse) return false;
        if (code == BN_CLICKED) Browse(host);
        return true;
    }

private:
    // A folder without a drive is shown with 0 bytes free; that figure is for display and does not
    // hold the user back in Leave.
    static int64_t FreeSpaceOf(const std::wstring& folder) {
        const wchar_t drive = DriveLetterOf(folder);
        return drive ? DriveFreeSpace(drive) : 0;
    }

    void ShowFreeSpace(int64_t bytes) {
        SetWindowTextIfChanged(free_, FormattedLanguageText(L"DestinationFolder", 6, SizeText(bytes)));
    }

    void Browse(PageHost& host) {
        TextField& installDir = host.Values().installDir;
        const std::wstring previous(Trim(installDir.Text()));
        installDir.SetText(previous);
        const std::wstring start = BrowseStartFolder(previous, [](const std::wstring& f) { return DirectoryExists(f); });
        // The dialog's title is taken from the header band as it stands, so it follows the
        // language that Show last put there.
        const std::wstring title = WindowText(GetDlgItem(host.Window(), control::kPageTitle)) + L":";
        const std::optional<std::wstring> chosen = BrowseForFolder(host.Window(), title, start);
        // Cancelling leaves the folder as it was, apart from the trimming above. The same holds
        // below when BrowsedFolder returns nothing for the folder picked.
        if (!chosen) return;
        const int mode = Run().SetupConfig.ReadInteger(L"Setup", L"SelectFolderMode", 0);
        const std::optional<std::wstring> folder = BrowsedFolder(previous, *chosen, mode);
        if (!folder) return;
        installDir.SetText(*folder);
        ShowFreeSpace(FreeSpaceOf(*folder));
        host.FocusNext();
    }

    HWND picture_ = nullptr, intro_ = nullptr, hint_ = nullptr, group_ = nullptr, folder_ = nullptr,
         browse_ = nullptr, required_ = nullptr, free_ = nullptr;
    BitmapHandle pictureBitmap_;
};

}  // namespace

std::unique_ptr<WizardPage> MakeFolderPage() { return std::make_unique<FolderPage>(); }

}  // namespace qz
