// The report of a failure an action passes over: its log line, its box and the run's error flag.
#include "run/ActionFailure.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "config/Language.h"
#include "core/ini/IniDocument.h"
#include "run/RunState.h"
#include "tests/fixtures/StandInRunTest.h"

namespace qz {
namespace {

using Strings = std::vector<std::wstring>;

class ActionFailureTest : public testing_support::StandInRunTest<> {};

TEST_F(ActionFailureTest, LogsFlagsAndShowsTheBoxUnlessSilent) {
    // The column shown is what the test expects, not an input: a box appears when one is given and
    // the run is not silent. The third case has a box but is silent, the fourth is not silent but
    // has no box.
    const struct {
        const char* name;
        bool silent;
        std::optional<FailureBox> box;
        bool shown;
    } cases[] = {
        {"box over the wizard", false, FailureBox{L"Error:\r\nC:\\x"}, true},
        {"box without owner", false, FailureBox{L"File not found:\r\nC:\\x", true}, true},
        {"silent: no box", true, FailureBox{L"Error:\r\nC:\\x"}, false},
        {"no box to show", false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunState& run = qz::Run();
        // One global run serves the four cases, so the log and flag are emptied first; otherwise
        // the flag set by the first case would satisfy the rest.
        run.Log = SetupLog();
        run.ErrorsOccurred = false;
        run.SilentMode = c.silent;
        prompts.messages.clear();

        ReportFailure(run, L"Error doing it: C:\\x", c.box);

        EXPECT_EQ(run.Log.Lines(), Strings{L"Error doing it: C:\\x"});
        EXPECT_TRUE(run.ErrorsOccurred);
        // An assertion that stops the test, because messages[0] is read below and must exist.
        ASSERT_EQ(prompts.messages.size(), c.shown ? 1u : 0u);
        if (!c.shown) continue;
        EXPECT_EQ(prompts.messages[0].text, c.box->text);
        EXPECT_EQ(prompts.messages[0].caption, L"Setup");
        EXPECT_EQ(prompts.messages[0].flags, static_cast<unsigned>(MB_OK | MB_ICONERROR));
        EXPECT_EQ(prompts.messages[0].ownerless, c.box->ownerless);
    }
}

// The run reported on is the one passed in, with its own boxes, whichever run Run() holds.
TEST_F(ActionFailureTest, ReportsOnTheRunPassedIn) {
    testing_support::StandInPrompts ownPrompts;
    RunState other;
    // Its own prompts let the box be counted apart from those of the fixture's run.
    other.Prompts = &ownPrompts;

    ReportFailure(other, L"Error removing file: C:\\x", FailureBox{L"box"});

    EXPECT_EQ(other.Log.Lines(), Strings{L"Error removing file: C:\\x"});
    EXPECT_TRUE(other.ErrorsOccurred);
    EXPECT_EQ(ownPrompts.messages.size(), 1u);
    // The fixture's run must stay untouched in its three outputs: boxes, log and flag.
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_TRUE(qz::Run().Log.Lines().empty());
    EXPECT_FALSE(qz::Run().ErrorsOccurred);
}

TEST_F(ActionFailureTest, MessageBoxTextIsTheFormattedLanguageText) {
    // The template's <#> becomes a line break (\r\n) and %s takes the path, so text 13 turns into
    // two lines.
    qz::Run().LanguageStrings = IniDocument::Parse(L"[Messages]\n13=Error creating folder:<#>%s\n");

    const FailureBox box = MessageFailureBox(13, L"C:\\Apps\\Tool");

    EXPECT_EQ(box.text, L"Error creating folder:\r\nC:\\Apps\\Tool");
    EXPECT_FALSE(box.ownerless);
}

}  // namespace
}  // namespace qz
