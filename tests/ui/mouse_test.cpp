// The mouse layer: hide and show, buttons, confinement and moves.
#include <gtest/gtest.h>

#include "platform/pointer.h"
#include "platform/scripted_display.h"
#include "ui/mouse.h"

// Checks the mouse layer's visibility, button and position queries against the platform pointer.
// Hides do not nest, so one show undoes two. In the scripted tests each query also moves the
// script on, so the order and number of calls matter.
TEST(Mouse, ResetHidesAndShowUndoesAnyNumberOfHides) {
    ShowMouse();
    MouseReset();
    EXPECT_TRUE(MouseHidden());
    EXPECT_FALSE(PointerVisible());
    ShowMouse();
    EXPECT_FALSE(MouseHidden());
    EXPECT_TRUE(PointerVisible());
    HideMouse();
    HideMouse();
    EXPECT_TRUE(MouseHidden());
    ShowMouse();
    EXPECT_FALSE(MouseHidden());
    EXPECT_TRUE(PointerVisible());
    MouseReset();
}

TEST(Mouse, ButtonsAndPositionComeFromThePointer) {
    ScriptedDisplay run(Script().MoveTo(123, 45).Press(kRightButton).WaitPasses(10).Release().Press(kLeftButton));
    MouseReset();
    EXPECT_EQ(MouseX(), 123);
    EXPECT_EQ(MouseY(), 45);
    EXPECT_TRUE(MouseAnyButton());
    EXPECT_TRUE(MouseButton(2));
    EXPECT_FALSE(MouseButton(1));
    // The empty body is enough, since polling the button itself uses up the scripted passes before
    // the release.
    while (MouseButton(2)) {
    }
    EXPECT_TRUE(MouseButton(1));
    EXPECT_TRUE(MouseButton(3));
    EXPECT_TRUE(run.Finished());
}

TEST(Mouse, WindowConfinesAndSetPositionMoves) {
    ScriptedDisplay run(Script().MoveTo(600, 10).WaitPasses(2).MoveTo(5, 400));
    MouseReset();
    SetMouseWindow(300, 100, 100, 200);  // corners in any order
    // (600, 10) is clamped to (300, 100); after two queries the script moves to (5, 400), which
    // becomes (100, 200).
    EXPECT_EQ(MouseX(), 300);
    EXPECT_EQ(MouseY(), 100);
    EXPECT_EQ(MouseX(), 100);
    EXPECT_EQ(MouseY(), 200);
    SetMousePosition(150, 150);
    EXPECT_EQ(MouseX(), 150);
    EXPECT_EQ(MouseY(), 150);
    MouseReset();
    SetMousePosition(630, 470);
    EXPECT_EQ(MouseX(), 630);
    EXPECT_EQ(MouseY(), 470);
}
