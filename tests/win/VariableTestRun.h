// For the variable tests: a fresh run state with stand-in wizard fields for each test.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "run/RunState.h"
#include "core/ini/IniDocument.h"
#include "../fixtures/StandInFields.h"

namespace qz::testing_support {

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
