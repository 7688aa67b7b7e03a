#include "system/Restart.h"

#include <gtest/gtest.h>

#include "run/RunState.h"

namespace qz {
namespace {

// Only the seam is tested: the real restart would end every process of the test prefix.
TEST(RestartTest, RestartComputerGoesThroughTheRunsRestart) {
    qz::Run() = RunState();
    int restarts = 0;
    qz::Run().RequestRestart = [&] { ++restarts; };
    RestartComputer(qz::Run());
    EXPECT_EQ(restarts, 1);
    qz::Run() = RunState();
}

}  // namespace
}  // namespace qz
