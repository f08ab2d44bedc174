#include <gtest/gtest.h>

#include "platform/pointer.h"

namespace {

class PointerTest : public ::testing::Test {
protected:
    void SetUp() override { ClearPointerButtons(); }
    void TearDown() override { ClearPointerButtons(); }
};

TEST_F(PointerTest, AQuickClickIsReportedDownOnce) {
    // Press and release arrive in the same batch of events, before any read.
    FeedPointerButtons(kLeftButton);
    FeedPointerButtons(0);
    EXPECT_EQ(ReadPointerPosition().buttons, kLeftButton);  // a position read leaves it pending
    EXPECT_EQ(ReadPointer().buttons, kLeftButton);
    EXPECT_EQ(ReadPointer().buttons, 0u);
}

TEST_F(PointerTest, AHeldButtonStaysDownAndAReleaseIsSeen) {
    FeedPointerButtons(kRightButton);
    EXPECT_EQ(ReadPointer().buttons, kRightButton);
    EXPECT_EQ(ReadPointer().buttons, kRightButton);
    FeedPointerButtons(0);
    EXPECT_EQ(ReadPointer().buttons, 0u);
}

TEST_F(PointerTest, PositionIsKeptInsideTheConfinement) {
    ConfinePointer(100, 50, 10, 20);  // corners in either order
    FeedPointerPosition(300, 5);
    EXPECT_EQ(ReadPointer().x, 100);
    EXPECT_EQ(ReadPointer().y, 20);
    ConfinePointer(0, 0, 639, 479);
}

}  // namespace
