// For the language tests: a fresh run state with a form (without window) and an empty
// SetupTempDir of its own for each test.
#pragma once
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <string_view>

#include "run/RunState.h"
#include "core/ini/IniDocument.h"
#include "platform/FileIO.h"
#include "ui/WizardForm.h"

namespace qz::testing_support {

class LanguageRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        qz::Run() = RunState();
        qz::Run().Fields = &form;
        qz::Run().Prompts = &form;
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temp);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = JoinPath(temp, L"qzlang-" + Widen(info->test_suite_name()) + L"-" + Widen(info->name()));
        RemoveFolder();
        ASSERT_TRUE(CreateDir(folder_));
        qz::Run().SetupTempDir = folder_;
    }
    void TearDown() override {
        qz::Run() = RunState();
        RemoveFolder();
    }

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
    void RemoveFolder() const {
        for (const auto& entry : ListDirectory(folder_)) DeleteFileAt(JoinPath(folder_, entry.name));
        RemoveDir(folder_);
    }

    std::wstring folder_;
};

}  // namespace qz::testing_support
