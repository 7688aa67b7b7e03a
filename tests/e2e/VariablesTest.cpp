// User variables in a running setup: the "MSG(" and "HALT(" defaults of the second pass, and
// values expanded with the product's own state.
#include <gtest/gtest.h>

#include "TestSetups.h"
#include "WineHarness.h"

namespace fs = std::filesystem;
using namespace qz::e2e;

namespace {

class Variables : public SetupRunTest {
protected:

    // A setup whose [Variables] section holds `entries` as keys 0, 1, ... Its wizard waits on the
    // ready page, so that closing it ends the run before anything is installed (a Cancel while
    // installing is rolled back and ends with 1).
    fs::path Build(const std::vector<std::string>& entries, const std::string& setupKeys = "") {
        std::string config = BasicConfig("DialogReady=1\r\n" + setupKeys) + "[Variables]\r\n";
        for (size_t i = 0; i < entries.size(); ++i) config += std::to_string(i) + "=" + entries[i] + "\r\n";
        return BuildTestSetup({config}, dir_);
    }

    static DriverResult Start(const fs::path& setup, const std::vector<std::string>& args = {},
                              const std::vector<std::pair<std::string, std::string>>& env = {}) {
        DriverOptions options;
        options.closeWindow = true;
        AnswerExitQuestion(options);
        options.env = env;
        auto r = RunUnderDriver(setup.string(), args, options);
        EXPECT_FALSE(r.timedOut) << r.rawOutput;
        return r;
    }
};

// An entry whose registry value is missing, so that its default acts in the second pass.
std::string Missing(const std::string& name, const std::string& defaultValue) {
    return name + "*?HKCU\\Software\\QzNoSuchKey*?Value*?STRING*?" + defaultValue + "*?DEFAULT";
}

TEST_F(Variables, HaltShowsItsWarningAndEndsTheRunCleanly) {
    struct Case {
        std::string defaultValue, text;
    } cases[] = {
        {"HALT(<AppName> needs the runtime.)", "Test App needs the runtime."},
        {"halt()", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.defaultValue);
        fs::path setup = Build({Missing("<Note>", "MSG(first)"), Missing("<Gate>", c.defaultValue),
                                Missing("<After>", "MSG(never shown)")});
        auto r = Start(setup);
        ASSERT_EQ(r.boxes.size(), 2u) << r.rawOutput;
        EXPECT_EQ(r.boxes[0].text, "first");
        EXPECT_EQ(r.boxes[1].caption, "Test App 1.0");
        EXPECT_EQ(r.boxes[1].text, c.text);
        EXPECT_EQ(r.boxes[1].buttons, std::vector<std::string>{"OK"});
        EXPECT_EQ(r.boxes[1].icon, "warning");
        EXPECT_EQ(r.boxes[1].owner, std::nullopt);
        EXPECT_EQ(r.exitCode, 0u);
        EXPECT_TRUE(r.windows.empty()) << "the wizard never opens: " << r.rawOutput;
        EXPECT_TRUE(SetupTempDirs().empty());

        // Silent: no box, the same end.
        r = Start(setup, {"/S"});
        EXPECT_TRUE(r.boxes.empty()) << r.rawOutput;
        EXPECT_EQ(r.exitCode, 0u);
        EXPECT_TRUE(SetupTempDirs().empty());
    }
}

TEST_F(Variables, MessageShowsANoteAndTheSetupGoesOn) {
    fs::path setup = Build({
        Missing("<Note>", "MSG(Close <AppName> first.)"),
        // Too short to be a message, or no registry key named: just variables.
        Missing("<Empty>", "MSG()"),
        "<NoKey>*?*?Value*?STRING*?MSG(no key, no box)*?DEFAULT",
        // The message shows what the variables hold.
        Missing("<Shown>", "MSG(<Note>|<NoKey>|<Empty>)"),
    });
    auto r = Start(setup);
    // Boxes of the wizard's own end may follow the two notes.
    ASSERT_GE(r.boxes.size(), 2u) << r.rawOutput;
    EXPECT_EQ(r.boxes[0].caption, "Test App 1.0");
    EXPECT_EQ(r.boxes[0].text, "Close Test App first.");
    EXPECT_EQ(r.boxes[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(r.boxes[0].icon, "information");
    EXPECT_EQ(r.boxes[0].owner, std::nullopt);
    EXPECT_EQ(r.boxes[1].text, "MSG(Close Test App first.)|MSG(no key, no box)|MSG()");
    ASSERT_EQ(r.windows.size(), 1u) << "the wizard opens after the notes: " << r.rawOutput;
    EXPECT_EQ(r.exitCode, 0u);

    r = Start(setup, {"/S"});
    EXPECT_TRUE(r.boxes.empty()) << r.rawOutput;
    EXPECT_TRUE(r.windows.empty()) << r.rawOutput;
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_TRUE(SetupTempDirs().empty());
}

// Values the system gives, each against what Wine says outside the engine: the system language
// follows the Unix locale (German 1031).
TEST_F(Variables, ValuesOfTheRunningSetup) {
    fs::path setup = Build(
        {Missing("<Show>", "MSG(<InstallDrive>|<SetupFile>|<WindowsDir>|<TempDir>|<SystemLngID>|<%QZ_E2E_VALUE%>|<ExitCode>)")},
        "InstallationPath=\\\\server\\share\\<AppName>\r\n");
    auto r = Start(setup, {}, {{"QZ_E2E_VALUE", "from the environment"}, {"LC_ALL", "de_DE.UTF-8"}});
    ASSERT_GE(r.boxes.size(), 1u) << r.rawOutput;
    // A network folder has no drive.
    EXPECT_EQ(r.boxes[0].text,
              "|setup.exe|" + WineVariable("windir") + "|" + Wine().userTemp + "|1031|from the environment|0");
}

// The program folders as a setup of each bitness sees them: a 32-bit setup the 32-bit ones
// (stored as expandable strings where Windows has 32-bit support), a 64-bit setup the native
// ones; <ProgramFiles64> and <ProgramFiles86> name the same folders whatever the setup.
TEST_F(Variables, ProgramFoldersFollowTheSetupsBitness) {
    const std::string x86 = "C:\\Program Files (x86)", native = "C:\\Program Files";
    // A 32-bit setup reads <ProgramFiles64> from ProgramW6432Dir in the 32-bit view, which
    // 64-bit Windows keeps there; Wine with 32-bit support does not, and the engine then takes
    // that view's ProgramFilesDir.
    const bool w6432 = RegistryString("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion", "ProgramW6432Dir", 32) ||
                       !ProductEngine();
    struct Case {
        std::string flag, programFiles, commonFiles, programFiles64;
    } cases[] = {
        {"0", x86, x86 + "\\Common Files", w6432 ? native : x86},
        {"1", native, native + "\\Common Files", native},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("64-bit=" + c.flag);
        fs::path setup = Build({Missing("<Show>", "MSG(<ProgramFiles>|<CommonFiles>|<ProgramFiles64>|<ProgramFiles86>)")},
                               "64-bit=" + c.flag + "\r\n");
        auto r = Start(setup);
        ASSERT_GE(r.boxes.size(), 1u) << r.rawOutput;
        EXPECT_EQ(r.boxes[0].text, c.programFiles + "|" + c.commonFiles + "|" + c.programFiles64 + "|" + x86);
    }
}

}  // namespace
