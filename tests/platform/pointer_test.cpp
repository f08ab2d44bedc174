/*
 * Feeds buttons and positions into the shared pointer state and reads them back, checking that
 * positions are held inside the confinement.
 */
#include <gtest/gtest.h>

#include "platform/pointer.h"

namespace {

TEST(Pointer, ButtonsAreReportedAsFedAndPositionIsKeptInsideTheConfinement) {
    ClearPointerButtons();
    FeedPointerButtons(kRightButton);
    EXPECT_EQ(ReadPointer().buttons, kRightButton);
    FeedPointerButtons(0);
    EXPECT_EQ(ReadPointer().buttons, 0u);
    ConfinePointer(100, 50, 10, 20);  // corners in either order
    // x 300 is brought down to 100 and y 5 up to 20.
    FeedPointerPosition(300, 5);
    EXPECT_EQ(ReadPointer().x, 100);
    EXPECT_EQ(ReadPointer().y, 20);
    // The confinement outlives this test, so wide bounds are set again.
    ConfinePointer(0, 0, 639, 479);
}

}  // namespace
