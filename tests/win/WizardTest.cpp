// The wizard in one process: a real form with its child windows on the test display, driven by
// its own operations (Next, Back, Cancel) and read through its controls. Boxes are answered by
// the test; the installation behind page 9 has no files to install.
#include "ui/WizardForm.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <deque>
#include <string>
#include <vector>

#include "config/InstallFolder.h"
#include "config/Language.h"
#include "config/LanguageFiles.h"
#include "core/text/TextCodec.h"
#include "core/text/TextRules.h"
#include "platform/FileIO.h"
#include "run/MessagePump.h"
#include "run/RunEnd.h"
#include "run/RunState.h"
#include "tests/fixtures/FixtureProcess.h"
#include "ui/ControlIds.h"
#include "ui/WizardLayout.h"

namespace qz {
namespace {

namespace id = control;

// The pages' keys, all on.
constexpr wchar_t kAllPages[] =
    L"DialogWelcome=1\r\nDialogLicense=1\r\nDialogReadme=1\r\nDialogUserInfo=1\r\nDialogDestinationFolder=1\r\n"
    L"DialogAdditionalTasks=1\r\nDialogReady=1\r\nDialogFinish=1\r\n";

// Gives each test a fresh run state, a scratch folder and a real form. A test first calls Start
// with its configuration keys, then drives the form through its operations and reads the controls.
// Message boxes do not appear: they are recorded in boxes_ and answered from answers_.
class Wizard : public testing::Test {
protected:
    void SetUp() override {
        // The reset comes first, since the lines below write into the new state.
        qz::Run() = RunState();
        RunState& run = qz::Run();
        run.SetupTempDir = (scratch_.Path() / L"tmp").wstring();
        run.TempDir = scratch_.Path().wstring();
        // The folder has to exist before AddLanguage copies a file into it.
        ASSERT_TRUE(CreateDir(run.SetupTempDir));
        // The demo's English texts: every text the pages show.
        AddLanguage(L"English");
        // The form serves the run both as the source of the user's entries and as the place to ask
        // questions.
        run.Fields = &form_;
        run.Prompts = &form_;
        form_.SetMessageBoxes([this](HWND, const std::wstring& text, const std::wstring& caption, unsigned flags) {
            boxes_.push_back({text, caption, flags});
            // With no answer queued, a Yes/No question gets No and other boxes get OK. The mask
            // strips icon and default-button bits, so MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2
            // still counts as MB_YESNO.
            if (answers_.empty()) return (flags & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
            const int answer = answers_.front();
            answers_.pop_front();
            return answer;
        });
    }
    // The global state holds pointers to form_ and, in some tests, a callback that refers to the
    // test's locals. Resetting it here drops them before the fixture is destroyed.
    void TearDown() override { qz::Run() = RunState(); }

    // One of the demo's languages.
    static void AddLanguage(const std::wstring& name) {
        const std::wstring file = name + L"qz.lng";
        // Wine maps the root of the Unix file system to drive Z:, so the source folder's path can
        // follow it directly.
        const std::wstring demo = L"Z:" + Widen(QZ_SOURCE_DIR) + L"/examples/demo/header/" + file;
        // A failed ASSERT leaves just this helper and marks the test as failed, but the test's
        // body goes on.
        ASSERT_TRUE(CopyFileW(demo.c_str(), JoinPath(qz::Run().SetupTempDir, file).c_str(), FALSE));
    }

    // Configures the setup, chooses the language and shows the form; the first page follows.
    void Start(const std::wstring& setupKeys, const std::wstring& moreSections = L"") {
        RunState& run = qz::Run();
        // The keys are appended inside [Setup], so they must end with a line break when more
        // sections follow, and moreSections must open with its own section header.
        run.SetupConfig = IniDocument::Parse(L"[Setup]\r\nAppName=Test App\r\nAppVersion=1.0\r\nDefaultLanguage=English\r\n" +
                                             setupKeys + moreSections);
        run.AppNameVersion = L"Test App 1.0";
        // The language, the enabled pages and the group list are settled before the form is
        // created, as its first page appears during the Pump at the end.
        SelectLanguage();
        SetPageEnabled(run);
        form_.SetProgramGroups(ProgramGroupChoices(run));
        ASSERT_TRUE(form_.Create(GetModuleHandleW(nullptr)));
        ASSERT_TRUE(form_.Show());
        Pump();
    }

    // Lets the window handle what is waiting (the first activation shows the first page).
    static void Pump() {
        // Five rounds with short pauses, so that messages which arrive a little later, or are
        // posted while others are handled, are dealt with too.
        for (int i = 0; i < 5; ++i) {
            ProcessMessages();
            Sleep(10);
        }
    }

    HWND Control(int controlId) { return GetDlgItem(form_.Handle(), controlId); }
    std::wstring Text(int controlId) { return WindowText(Control(controlId)); }
    // IsWindowVisible also looks at the parent windows, so a control inside a hidden parent counts
    // as not visible.
    bool Visible(int controlId) { return IsWindowVisible(Control(controlId)) != FALSE; }
    bool Enabled(int controlId) { return IsWindowEnabled(Control(controlId)) != FALSE; }
    // The message is sent, not posted, so the click has been handled when this returns.
    void Click(int controlId) { SendMessageW(Control(controlId), BM_CLICK, 0, 0); }

    // The pages that Next leads through from the current one until `last`.
    std::vector<int> NextUntil(int last) {
        std::vector<int> pages{form_.CurrentPage()};
        // The limit of 12 ends the loop when a page refuses to be left. The list then repeats that
        // page, which shows in the failed comparison.
        while (form_.CurrentPage() < last && pages.size() < 12) {
            form_.BtnNextClick();
            pages.push_back(form_.CurrentPage());
        }
        return pages;
    }

    struct Shown {
        std::wstring text, caption;
        unsigned flags;
    };
    // The boxes shown so far, oldest first. A test that goes through several cases clears the list
    // between them.
    std::vector<Shown> boxes_;
    // Answers for the coming boxes, used from the front. They are button ids such as IDYES.
    std::deque<int> answers_;
    WizardForm form_;

private:
    fixtures::ScratchFolder scratch_{L"qzwizard"};
};

TEST_F(Wizard, PagesFollowInOrderAndSkipTheDisabledOnes) {
    // The licence, readme and folder pages have no key here, so Next has to pass over them.
    Start(L"DialogWelcome=1\r\nDialogUserInfo=1\r\nDialogAdditionalTasks=1\r\nDialogReady=1\r\nDialogFinish=1\r\n"
          L"ProgramGroup=Test App\r\n");
    // One language: no language page.
    EXPECT_EQ(NextUntil(kReadyPage), (std::vector<int>{kWelcomePage, kUserInfoPage, kTasksPage, kReadyPage}));
    form_.BtnBackClick();
    EXPECT_EQ(form_.CurrentPage(), kTasksPage);
    form_.BtnBackClick();
    form_.BtnBackClick();
    EXPECT_EQ(form_.CurrentPage(), kWelcomePage);
    EXPECT_FALSE(Visible(id::kBack)) << "no page before the first one shown";
}

TEST_F(Wizard, WithEveryPageOffTheInstallationRunsAtOnceAndTheWizardCloses) {
    Start(L"");
    // Nothing is clicked: the installation and the closing of the form both happen while Start
    // pumps messages.
    EXPECT_EQ(form_.Handle(), nullptr) << "the finish page closed by itself";
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(Wizard, NextCaptionSaysInstallOnTheLastPageBeforeTheInstallation) {
    struct Case {
        const wchar_t* keys;
        std::vector<std::wstring> captions;  // on the pages Next leads through, until page 9
    };
    const Case cases[] = {
        // The licence page accepted by the button itself: "I Agree".
        {L"DialogWelcome=1\r\nDialogLicense=1\r\n", {L"&Next >", L"I &Agree"}},
        // With a check box to accept: "Install" (the button starts disabled).
        {L"DialogWelcome=1\r\nDialogLicense=1\r\nAcceptAgreement=1\r\n", {L"&Next >", L"&Install"}},
        {L"DialogWelcome=1\r\nDialogReady=1\r\n", {L"&Next >", L"&Install"}},
    };
    // The form is created once. Each case then replaces the configuration and works out the
    // enabled pages again.
    Start(L"DialogWelcome=1\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.keys));
        qz::Run().SetupConfig = IniDocument::Parse(std::wstring(L"[Setup]\r\n") + c.keys);
        SetPageEnabled(qz::Run());
        // With one language the language page is passed over and the form lands on the welcome
        // page. One Next then leads to the last page before the installation, so two captions are
        // compared.
        form_.ShowPage(kLanguagePage, true);
        std::vector<std::wstring> captions{Text(id::kNext)};
        form_.BtnNextClick();
        captions.push_back(Text(id::kNext));
        EXPECT_EQ(captions, c.captions);
        form_.ShowPage(kLanguagePage, true);
    }
}

TEST_F(Wizard, TheAgreementIsAcceptedAnewEachTimeThePageIsShown) {
    Start(L"DialogLicense=1\r\nDialogReadme=1\r\nAcceptAgreement=1\r\n");
    ASSERT_EQ(form_.CurrentPage(), kLicensePage);
    EXPECT_FALSE(Enabled(id::kNext));
    Click(id::kLicenseAccepted);
    EXPECT_TRUE(Enabled(id::kNext));
    form_.BtnNextClick();
    ASSERT_EQ(form_.CurrentPage(), kReadmePage);
    form_.BtnBackClick();
    EXPECT_EQ(form_.CurrentPage(), kLicensePage);
    // Going back shows the licence page anew: the earlier tick is gone and Next is disabled until
    // the user accepts again.
    EXPECT_FALSE(IsChecked(Control(id::kLicenseAccepted)));
    EXPECT_FALSE(Enabled(id::kNext));
}

TEST_F(Wizard, RequiredUserFieldLeftEmptyKeepsThePageWithTheCursorInIt) {
    Start(L"DialogUserInfo=1\r\nDialogReady=1\r\nInfoUserName=1\r\nInfoCompany=1\r\nInfoCompanyReq=1\r\n"
          L"InfoCustom=1\r\nInfoCustomName=Serial <AppName>\r\n");
    ASSERT_EQ(form_.CurrentPage(), kUserInfoPage);
    EXPECT_EQ(Text(id::kUserNameLabel), L"Name:");
    // The star marks the field as required by InfoCompanyReq. The name label has none, and the
    // custom label gets its <AppName> replaced before the colon is added.
    EXPECT_EQ(Text(id::kCompanyLabel), L"Company:*");
    EXPECT_EQ(Text(id::kCustomInfoLabel), L"Serial Test App:");
    // Blanks and a tab count as empty, so a required field cannot be passed with white space.
    SetWindowTextW(Control(id::kCompany), L"  \t ");
    form_.BtnNextClick();
    EXPECT_EQ(form_.CurrentPage(), kUserInfoPage);
    EXPECT_EQ(GetFocus(), Control(id::kCompany));
    EXPECT_TRUE(boxes_.empty()) << "no message, only the cursor";
    SetWindowTextW(Control(id::kCompany), L"Ann's Co");
    form_.BtnNextClick();
    EXPECT_EQ(form_.CurrentPage(), kReadyPage);
    EXPECT_EQ(form_.UserCompany(), L"Ann's Co");
}

TEST_F(Wizard, ProgramGroupMustNotBeEmpty) {
    Start(L"DialogAdditionalTasks=1\r\nDialogReady=1\r\nProgramGroup=Test App\r\n");
    form_.SetProgramGroups({L"Test App", L"Tools\\Test App"});
    // The groups were replaced after Start, so the page is shown again to present the new list.
    form_.ShowPage(kTasksPage, true);
    EXPECT_EQ(Text(id::kProgramGroup), L"Test App");
    // The Start-menu box clicked twice: the configured group is back, whatever was chosen.
    SendMessageW(Control(id::kProgramGroup), CB_SETCURSEL, 1, 0);
    // CB_SETCURSEL sends no change notification to the form, so this holds only if the group is
    // read from the control itself.
    EXPECT_EQ(form_.ProgramGroup(), L"Tools\\Test App");
    Click(id::kStartMenu);
    EXPECT_FALSE(Enabled(id::kProgramGroup));
    Click(id::kStartMenu);
    EXPECT_TRUE(Enabled(id::kProgramGroup));
    EXPECT_EQ(form_.ProgramGroup(), L"Test App");

    SetWindowTextW(Control(id::kProgramGroup), L" ");
    form_.BtnNextClick();
    EXPECT_EQ(form_.CurrentPage(), kTasksPage);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, L"Select Additional Tasks");
    EXPECT_EQ(boxes_[0].flags, static_cast<unsigned>(MB_OK | MB_ICONWARNING));
    // A combo box with an edit field keeps it as a child window, and that child has the focus, not
    // the box.
    EXPECT_EQ(GetFocus(), GetWindow(Control(id::kProgramGroup), GW_CHILD)) << "the cursor in the box's text";
}

TEST_F(Wizard, ReadyPageSummarisesTheChoices) {
    struct Case {
        bool startMenu;
        bool desktop;
        std::wstring expected;
    };
    // The folder section ends with a blank line even when nothing follows. The tasks section
    // brings its own blank line before it, so the group section ends with a single line break when
    // it comes last.
    const Case cases[] = {
        {false, false, L"Destination folder:\r\n\tC:\\Test App\r\n\r\n"},
        {true, false, L"Destination folder:\r\n\tC:\\Test App\r\n\r\nProgram group name:\r\n\tTest App\r\n"},
        {true, true,
         L"Destination folder:\r\n\tC:\\Test App\r\n\r\nProgram group name:\r\n\tTest App\r\n\r\nAdditional tasks:\r\n"
         L"\tCreate shortcuts on Desktop\r\n"},
    };
    Start(L"DialogAdditionalTasks=1\r\nDialogReady=1\r\nProgramGroup=Test App\r\n");
    form_.SetInstallDir(L"C:\\Test App");
    form_.SetProgramGroups({L"Test App"});
    for (const Case& c : cases) {
        form_.SetTaskCheck(TaskCheckBox::StartMenu, {L"", true, c.startMenu});
        form_.SetTaskCheck(TaskCheckBox::Desktop, {L"", c.desktop, c.desktop});
        // Showing the page builds the summary again from the current choices, so one form can
        // serve the three cases.
        form_.ShowPage(kReadyPage, true);
        EXPECT_EQ(Text(id::kSummary), c.expected);
    }
}

TEST_F(Wizard, CancelAsksFirstAndNoChangesNothing) {
    Start(kAllPages);
    form_.ShowPage(kUserInfoPage, true);
    answers_ = {IDNO};
    form_.BtnCancelClick();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].caption, L"Exit Setup");
    EXPECT_EQ(boxes_[0].text, L"Are you sure you want to abort the installation?");
    // MB_DEFBUTTON2 makes No the default, so pressing Enter by habit does not end the setup.
    EXPECT_EQ(boxes_[0].flags, static_cast<unsigned>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    EXPECT_EQ(form_.CurrentPage(), kUserInfoPage);
    answers_ = {IDYES};
    form_.BtnCancelClick();
    EXPECT_EQ(form_.Handle(), nullptr);
}

TEST_F(Wizard, LanguageChangeReappliesTheTextsOfTheFormAndThePage) {
    // The second language file must be there before Start. With two languages the wizard opens on
    // the language page.
    AddLanguage(L"Deutsch");
    Start(L"DialogWelcome=1\r\n");
    ASSERT_EQ(form_.CurrentPage(), kLanguagePage);
    EXPECT_EQ(Text(id::kMainText), L"Select the setup language:");
    SendMessageW(Control(id::kLanguageList), CB_SETCURSEL, 0, 0);  // Deutsch comes first
    // CB_SETCURSEL changes the selection without telling the parent, so the test sends the
    // notification a user's choice would cause: the control id in the low word, CBN_SELCHANGE in
    // the high one.
    SendMessageW(form_.Handle(), WM_COMMAND, MAKEWPARAM(id::kLanguageList, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Control(id::kLanguageList)));
    EXPECT_EQ(CurrentLanguageName(qz::Run()), L"Deutsch");
    EXPECT_EQ(WindowText(form_.Handle()), ExpandedLanguageText(L"Title", 0));
    EXPECT_EQ(Text(id::kMainText), ExpandedLanguageText(L"Language", 1));
    EXPECT_EQ(Text(id::kCancel), LanguageText(L"Buttons", 2));
    // Guards against a comparison that would pass with no change at all: the caption must differ
    // from the English one.
    EXPECT_NE(Text(id::kCancel), L"&Cancel");
}

TEST_F(Wizard, FolderIsCheckedWhenTheUserLeavesItsPage) {
    // More than any drive holds, and beyond 32 bits.
    Start(L"DialogDestinationFolder=1\r\nDialogReady=1\r\nTotalSize=1099511627776000\r\n");
    ASSERT_EQ(form_.CurrentPage(), kFolderPage);
    // 1099511627776000 bytes divided by 1024 three times are 1024000 GB. A size cut to 32 bits
    // could not give this figure.
    EXPECT_NE(Text(id::kSpaceRequired).find(L"1024000.00 GB"), std::wstring::npos) << EncodeUtf8(Text(id::kSpaceRequired));
    struct Case {
        const wchar_t* folder;
        std::vector<int> answers;
        int page;  // where the wizard is afterwards
        std::vector<std::wstring> boxes;
    };
    // The drive as the user wrote it.
    auto question = [](const wchar_t* drive) {
        return L"Drive " + std::wstring(drive) + L" doesn't contain enough free space.\r\n\r\nDo you want to continue anyway?";
    };
    // " C" is refused because only one character is left after trimming. A drive path leads to the
    // question about space, and the answer decides whether the wizard moves on. The relative "App"
    // passes without a box.
    const Case cases[] = {
        {L" C", {}, kFolderPage, {L"Please choose the directory for the installation."}},
        {L"C:\\App", {IDNO}, kFolderPage, {question(L"C:")}},
        {L"c:\\App", {IDYES}, kReadyPage, {question(L"c:")}},
        {L"\\\\server\\share\\App", {}, kReadyPage, {}},  // no space check on a network path
        {L"App", {}, kReadyPage, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.folder));
        form_.ShowPage(kFolderPage, true);
        // Boxes of the case before would otherwise be counted with this one's.
        boxes_.clear();
        answers_.assign(c.answers.begin(), c.answers.end());
        SetWindowTextW(Control(id::kFolder), c.folder);
        form_.BtnNextClick();
        EXPECT_EQ(form_.CurrentPage(), c.page);
        std::vector<std::wstring> texts;
        for (const Shown& box : boxes_) {
            texts.push_back(box.text);
            EXPECT_EQ(box.caption, L"Test App 1.0 Installation");
            EXPECT_TRUE(box.flags & MB_ICONWARNING);
        }
        EXPECT_EQ(texts, c.boxes);
        // Holds for the refused folders as well: the text is trimmed before it is checked.
        EXPECT_EQ(form_.InstallDir(), std::wstring(Trim(c.folder))) << "trimmed and written back";
    }
    // Refused for its space, the cursor waits on Browse; for its length, in the folder box.
    form_.ShowPage(kFolderPage, true);
    SetWindowTextW(Control(id::kFolder), L"C:\\App");
    answers_ = {IDNO};
    form_.BtnNextClick();
    EXPECT_EQ(GetFocus(), Control(id::kBrowse));
    EXPECT_EQ(boxes_.back().flags, static_cast<unsigned>(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
}

TEST_F(Wizard, DefaultFolderFollowsTheUserNameUntilTheUserChoosesOne) {
    Start(L"DialogUserInfo=1\r\nDialogDestinationFolder=1\r\nDialogReady=1\r\nInfoUserName=1\r\n"
          L"InstallationPath=C:\\Users\\<UserName>\\App\r\n");
    // The configured path contains <UserName>, which the user has not entered yet, so the final
    // folder can only be settled after the first page.
    form_.SetDefaultInstallDir(DefaultInstallDir(qz::Run()));
    ASSERT_EQ(form_.CurrentPage(), kUserInfoPage);
    // Typing into the name field, as a user does.
    SetFocus(Control(id::kUserName));
    SendMessageW(Control(id::kUserName), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    // One WM_CHAR for each letter, so the edit control handles them as keystrokes.
    for (wchar_t c : std::wstring(L"Ann")) SendMessageW(Control(id::kUserName), WM_CHAR, c, 0);
    form_.BtnNextClick();
    ASSERT_EQ(form_.CurrentPage(), kFolderPage);
    // The folder page shows the path with the name typed a moment ago, not the one from when the
    // form opened.
    EXPECT_EQ(Text(id::kFolder), L"C:\\Users\\Ann\\App");
    // A folder the user chose stays when the page is shown again.
    SetWindowTextW(Control(id::kFolder), L"D:\\Mine");
    form_.BtnBackClick();
    form_.BtnNextClick();
    // Leaving the page and returning must not put the default back over the user's own folder.
    EXPECT_EQ(Text(id::kFolder), L"D:\\Mine");
}

// A command run when the user leaves the user information or the folder page keeps the wizard
// there for as long as it leaves its marker file behind.
TEST_F(Wizard, CommandMarkerKeepsThePage) {
    const std::wstring marker = JoinPath(qz::Run().SetupTempDir, L"donotcontinue.txt");
    // The command writes the marker only while stay.txt exists, so the test can switch the refusal
    // on and off with that file.
    const std::wstring stay = L"*?/c if exist <SetupTempDir>\\stay.txt echo x > <SetupTempDir>\\donotcontinue.txt*?Hide*?";
    Start(L"DialogUserInfo=1\r\nInfoUserName=1\r\nDialogDestinationFolder=1\r\nDialogReady=1\r\n",
          L"[Commands]\r\n1=<SystemDir>\\cmd.exe" + stay + L"At User Information Dialog*?Yes*?Any*?No\r\n"
          L"2=<SystemDir>\\cmd.exe" + stay + L"At Folder Select Dialog*?Yes*?Any*?No\r\n");
    ASSERT_EQ(form_.CurrentPage(), kUserInfoPage);
    form_.SetInstallDir(L"C:\\QzApp");
    const std::wstring request = JoinPath(qz::Run().SetupTempDir, L"stay.txt");
    for (int page : {kUserInfoPage, kFolderPage}) {
        SCOPED_TRACE(page);
        ASSERT_EQ(form_.CurrentPage(), page);
        ASSERT_TRUE(WriteWholeFile(request, "x"));
        // Two attempts, to show that the page is held again on each Next while the command still
        // writes its marker.
        for (int attempt = 0; attempt < 2; ++attempt) {
            form_.BtnNextClick();
            EXPECT_EQ(form_.CurrentPage(), page);
        }
        // The request goes first and then the marker. If the request stayed, the next Next would
        // run the command and create the marker anew.
        ASSERT_TRUE(DeleteFileAt(request));
        ASSERT_TRUE(DeleteFileAt(marker));
        form_.BtnNextClick();
        EXPECT_NE(form_.CurrentPage(), page);
    }
    EXPECT_EQ(form_.CurrentPage(), kReadyPage);
}

TEST_F(Wizard, FinishActionsRunAsTickedAndOnlyOnTheFinishPage) {
    int restarts = 0;
    // The callback counts in place of restarting the computer the tests run on.
    qz::Run().RequestRestart = [&] { ++restarts; };
    // Without a finish page to wait on, the preset choices act at once: the first choice of
    // the restart question is to restart now.
    Start(L"RestartComputer=1\r\n");
    // The finish page is off, so the form has already closed and the one restart was requested
    // during Start.
    EXPECT_EQ(form_.Handle(), nullptr);
    EXPECT_EQ(restarts, 1);
}

TEST_F(Wizard, CancelBeforeTheEndRunsNoFinishAction) {
    int restarts = 0;
    qz::Run().RequestRestart = [&] { ++restarts; };
    Start(std::wstring(kAllPages) + L"AcceptAgreement=0\r\nRestartComputer=1\r\n");
    // Jumps straight to a page before the installation, so cancelling happens with the restart
    // configured but nothing installed.
    form_.ShowPage(kReadmePage, true);
    answers_ = {IDYES};
    form_.BtnCancelClick();
    EXPECT_EQ(form_.Handle(), nullptr);
    // The configured restart belongs to a finished installation. An aborted one must leave it
    // undone.
    EXPECT_EQ(restarts, 0);
}

TEST_F(Wizard, FinishPageTellsHowTheInstallationWent) {
    struct Case {
        bool errors;
        const wchar_t* keys;
        std::wstring lastSentence;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {false, L"", L"Click Finish to exit Setup.", {}},
        {true, L"LaunchFile=1\r\nViewReadme=1\r\n", L"WARNING!", {id::kLaunch, id::kViewReadme}},
        // The restart sentence replaces the warning about errors.
        {true, L"RestartComputer=1\r\nCustomAction=1\r\nCustomActionName=Visit <AppName>\r\n",
         L"restart your computer.", {id::kCustomRun, id::kRestartGroup, id::kRestartNow, id::kRestartLater}},
    };
    Start(L"DialogWelcome=1\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(EncodeUtf8(c.keys));
        qz::Run().SetupConfig = IniDocument::Parse(std::wstring(L"[Setup]\r\nAppName=Test App\r\n") + c.keys);
        qz::Run().ErrorsOccurred = c.errors;
        // Going to another page first makes the finish page be entered anew, with the
        // configuration and error flag of this case.
        form_.ShowPage(kWelcomePage, true);
        // The cases do not configure the finish page, so it is switched on directly. Without a
        // page to wait on, the wizard would carry out the choices and close.
        qz::Run().PageEnabled[kFinishPage] = true;
        form_.ShowPage(kFinishPage, true);
        EXPECT_NE(Text(id::kMainText).find(c.lastSentence), std::wstring::npos) << EncodeUtf8(Text(id::kMainText));
        std::vector<int> shown;
        // Walks the control ids in rising order, so these options need consecutive ids and the
        // expected lists must be written in the same order.
        for (int option = id::kLaunch; option <= id::kRestartLater; ++option)
            if (Visible(option)) shown.push_back(option);
        EXPECT_EQ(shown, c.shown);
        // Just the last case sets a custom action, so the label is checked where the box is
        // visible.
        if (Visible(id::kCustomRun)) {
            EXPECT_EQ(Text(id::kCustomRun), L"Visit Test App");
        }
        EXPECT_EQ(Text(id::kNext), L"&Finish");
        EXPECT_FALSE(Visible(id::kBack));
        EXPECT_FALSE(Visible(id::kCancel));
    }
}

TEST_F(Wizard, LayoutFollowsTheTables) {
    Start(kAllPages);
    RECT client;
    GetClientRect(form_.Handle(), &client);
    // A client rectangle starts at 0,0, so its right and bottom edges are the width and height.
    EXPECT_EQ(client.right, layout::kClientWidth);
    EXPECT_EQ(client.bottom, layout::kClientHeight);
    auto rectOf = [&](int controlId) {
        RECT r;
        GetWindowRect(Control(controlId), &r);
        // Converts both corners from screen to form coordinates at once. A RECT has the layout of
        // two POINTs, hence the cast and the 2.
        MapWindowPoints(nullptr, form_.Handle(), reinterpret_cast<POINT*>(&r), 2);
        return layout::Box{r.left, r.top, r.right - r.left, r.bottom - r.top};
    };
    struct Case {
        int controlId;
        layout::Box box;
    };
    // Controls in a page's body have their boxes measured from the top of that body, so Below
    // moves them down by kPageBodyTop. The buttons and titles are measured from the form's own
    // top.
    const Case cases[] = {
        {id::kBack, layout::kBack},
        {id::kNext, layout::kNext},
        {id::kCancel, layout::kCancel},
        {id::kPageTitle, layout::kPageTitle},
        {id::kMainTitle, layout::kMainTitle},
        {id::kUserName, layout::kUserName.Below(layout::kPageBodyTop)},
        {id::kSummary, layout::kSummary.Below(layout::kPageBodyTop)},
        {id::kProgress, layout::kProgress.Below(layout::kPageBodyTop)},
    };
    for (const Case& c : cases) {
        const layout::Box box = rectOf(c.controlId);
        // Compared as lists of numbers, so that a failure prints the position and size of both
        // boxes.
        EXPECT_EQ(std::vector<int>({box.x, box.y, box.width, box.height}),
                  std::vector<int>({c.box.x, c.box.y, c.box.width, c.box.height}))
            << c.controlId;
    }
    // Centred on the screen.
    RECT window, area;
    GetWindowRect(form_.Handle(), &window);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // Compares the left and right margins within the work area, which leaves out the taskbar. One
    // pixel of difference is allowed for an odd remainder: 101 free pixels split into 50 and 51.
    EXPECT_LE(std::abs((window.left - area.left) - (area.right - window.right)), 1);
}

}  // namespace
}  // namespace qz
