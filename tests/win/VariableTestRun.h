// For the variable tests: a fresh run state with stand-in wizard fields for each test.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "app/RunState.h"
#include "config/IniDocument.h"
#include "ui/WizardFields.h"

namespace qz::testing_support {

class StandInFields : public WizardFields {
public:
    std::wstring installDir, programGroup, userName, userCompany, customInfo, languageName;

    std::wstring InstallDir() const override { return installDir; }
    void SetInstallDir(const std::wstring& v) override { installDir = v; }
    std::wstring ProgramGroup() const override { return programGroup; }
    std::wstring UserName() const override { return userName; }
    void SetUserName(const std::wstring& v) override { userName = v; }
    std::wstring UserCompany() const override { return userCompany; }
    void SetUserCompany(const std::wstring& v) override { userCompany = v; }
    std::wstring CustomUserInfo() const override { return customInfo; }
    void SetCustomUserInfo(const std::wstring& v) override { customInfo = v; }
    std::wstring LanguageName() const override { return languageName; }
};

// Every test starts from an empty run state whose fields are `fields`, and leaves none behind.
class VariableRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        qz::Run() = RunState();
        qz::Run().Fields = &fields;
    }
    void TearDown() override { qz::Run() = RunState(); }

    static void Configure(std::wstring_view ini) { qz::Run().SetupConfig = IniDocument::Parse(ini); }

    StandInFields fields;
};

}  // namespace qz::testing_support
