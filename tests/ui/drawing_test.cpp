// The shared drawing routines: numbers with their blanks, frames, and the
// caller's colour kept.
#include <gtest/gtest.h>

#include <string>

#include "screen_probe.h"
#include "ui/drawing.h"
#include "ui/graphics.h"

namespace {
// Each test draws through the shared routines, then compares the whole screen with a snapshot of
// the same text drawn directly, or counts lit pixels. The fixture blanks the screen and selects
// the small font first, since the number tests depend on the current text style.
class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        FreshScreen();
        SetTextStyle(SmallFont, HorizDir, 4);
    }
};
}  // namespace

TEST_F(DrawingTest, DrawNumber3PutsBlanksInFrontOfShortNumbers) {
    const struct {
        int n;
        // Padding follows the value, not the text width: below 10 gives two blanks, below 100 one.
        // So -5 gets two and comes out four characters wide.
        const char* text;
    } cases[] = {{7, "  7"}, {42, " 42"}, {123, "123"}, {1000, "1000"}, {-5, "  -5"}, {0, "  0"}, {99, " 99"}};
    for (const auto& c : cases) {
        FreshScreen();
        SetTextStyle(SmallFont, HorizDir, 4);
        SetColor(11);
        OutTextXY(100, 50, c.text);
        const auto expected = Snapshot();
        FreshScreen();
        SetTextStyle(SmallFont, HorizDir, 4);
        DrawNumber3(100, 50, c.n, 11);
        EXPECT_EQ(Snapshot(), expected) << c.n;
    }
}

TEST_F(DrawingTest, DrawNumberHasNoBlanks) {
    SetColor(10);
    OutTextXY(100, 50, "7");
    const auto expected = Snapshot();
    FreshScreen();
    SetTextStyle(SmallFont, HorizDir, 4);
    DrawNumber(100, 50, 7, 10);
    EXPECT_EQ(Snapshot(), expected);
    // Leading blanks would push the first ink right, so the digit has to start within two pixels
    // of x = 100.
    EXPECT_EQ(InkOfScreen().left, InkIn(100, 50, 110, 60).left);
    EXPECT_LE(InkOfScreen().left, 102);
}

TEST_F(DrawingTest, RoutinesKeepTheCallersColour) {
    SetColor(5);
    DrawFrame(10, 10, 50, 50, 9);
    EXPECT_EQ(GetColor(), 5);
    EXPECT_EQ(GetPixel(10, 30), 9);
    DrawScreenFrame(12);
    EXPECT_EQ(GetColor(), 5);
    DrawNumber3(100, 100, 42, 14);
    EXPECT_EQ(GetColor(), 5);
    DrawNumber(100, 120, -42, 14);
    EXPECT_EQ(GetColor(), 5);
    EXPECT_EQ(InkIn(100, 100, 140, 112).Empty(), false);
}

TEST_F(DrawingTest, ScreenFrameAndClearScreen) {
    SetFillStyle(SolidFill, 7);
    // Fill the screen first so that ClearScreen has something to erase.
    Bar(0, 0, 639, 479);
    ClearScreen();
    EXPECT_TRUE(InkOfScreen().Empty());
    DrawScreenFrame(9);
    for (int x : {0, 320, 639}) {
        EXPECT_EQ(GetPixel(x, 0), 9);
        EXPECT_EQ(GetPixel(x, 479), 9);
    }
    EXPECT_EQ(GetPixel(0, 240), 9);
    EXPECT_EQ(GetPixel(639, 240), 9);
    EXPECT_EQ(GetPixel(1, 1), 0);
    // Two full rows of 640, plus two sides of 478 that leave out the corners: 2236 pixels, so
    // nothing is drawn inside.
    EXPECT_EQ(InkOfScreen().count, 2 * 640 + 2 * 478);
}

TEST_F(DrawingTest, FlatFramesAreTracksAndTicks) {
    DrawFrame(20, 75, 220, 75, 9);
    const Ink track = InkOfScreen();
    // Both ends count: columns 20 to 220 make 201 pixels, and rows 72 to 78 below make 7.
    EXPECT_EQ(track.count, 201);
    EXPECT_EQ(track.Height(), 1);
    FreshScreen();
    DrawFrame(120, 72, 120, 78, 9);
    EXPECT_EQ(InkOfScreen().count, 7);
    EXPECT_EQ(InkOfScreen().Width(), 1);
}
