#include "platform/Shell.h"

#include <gtest/gtest.h>

#include "ShellNotices.h"

namespace qz {
namespace {

using testing_support::ShellNotices;

// Each notice reaches the windows as the message it stands for, once, and nothing else.
TEST(ShellNoticesTest, EachNoticeReachesTheWindowsOnce) {
    ShellNotices notices;
    ASSERT_TRUE(notices.Listening());
    BroadcastFontChange();
    EXPECT_EQ(notices.FontChanges(), 1);
    EXPECT_EQ(notices.EnvironmentChanges(), 0);
    BroadcastEnvironmentChange();
    EXPECT_EQ(notices.EnvironmentChanges(), 1);
    EXPECT_EQ(notices.AssociationChanges(), 0);
    NotifyAssociationsChanged();
    EXPECT_EQ(notices.AssociationChanges(), 1);
    EXPECT_EQ(notices.FontChanges(), 1);
    EXPECT_EQ(notices.EnvironmentChanges(), 1);
}

}  // namespace
}  // namespace qz
