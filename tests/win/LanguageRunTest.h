// For the language tests: a fresh run state with a form (without window) and an empty
// SetupTempDir of its own for each test (and each run).
#pragma once
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <string_view>

#include "core/ini/IniDocument.h"
#include "platform/FileIO.h"
#include "run/RunState.h"
#include "tests/fixtures/FixtureProcess.h"
#include "ui/WizardForm.h"

namespace qz::testing_support {

class LanguageRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        qz::Run() = RunState();
        qz::Run().Fields = &form;
        qz::Run().Prompts = &form;
        ASSERT_TRUE(DirectoryExists(folder_));
        qz::Run().SetupTempDir = folder_;
    }
    void TearDown() override { qz::Run() = RunState(); }

    static void Configure(std::wstring_view ini) { qz::Run().SetupConfig = IniDocument::Parse(ini); }

    std::wstring PathOf(std::wstring_view name) const { return JoinPath(folder_, name); }
    void Put(std::wstring_view name, std::string_view bytes) const {
        ASSERT_TRUE(WriteWholeFile(PathOf(name), bytes));
    }

    // What the form shows of the language and font.
    static WizardLook& Look() { return qz::Run().Look; }
    CheckBoxState Associate() const { return form.TaskCheck(TaskCheckBox::Associate); }

    WizardForm form;

private:
    fixtures::ScratchFolder scratch_{L"qzlang"};
    std::wstring folder_ = scratch_.Path().wstring();
};

}  // namespace qz::testing_support
