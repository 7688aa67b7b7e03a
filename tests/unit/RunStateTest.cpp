#include <gtest/gtest.h>

#include "app/RunState.h"

TEST(RunState, PerUserFromInstallLevel) {
    struct Case { int level; bool admin; bool perUser; };
    const Case cases[] = {{0, true, true},  {0, false, true}, {1, true, false}, {1, false, false},
                          {2, true, false}, {2, false, true}, {3, false, false}, {-1, false, false}};
    for (const auto& c : cases)
        EXPECT_EQ(qz::PerUserFromInstallLevel(c.level, c.admin), c.perUser) << c.level << c.admin;
}
