// Pixel tests of the graphics kit: lines, rectangles, bars, write modes,
// clipping and pixels.
#include <gtest/gtest.h>

#include <vector>

#include "screen_probe.h"
#include "ui/graphics.h"

namespace {
// Shapes are drawn on a blank screen and judged by single pixels, by the bounds and count of the
// ink, or by comparing whole snapshots. Some tests finish in XorPut, so TearDown puts CopyPut back
// to keep that mode from reaching a later test.
class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override { FreshScreen(); }
    void TearDown() override { SetWriteMode(CopyPut); }
};

struct Segment {
    int x1, y1, x2, y2;
};
}  // namespace

TEST_F(GraphicsTest, LinesIncludeBothEndsAndAreTheSameInEitherDirection) {
    // A single point, a horizontal, a vertical, two shallow slopes running right and left, and a
    // steep one.
    const std::vector<Segment> segments = {
        {10, 10, 10, 10}, {10, 10, 60, 10}, {10, 10, 10, 60}, {10, 10, 60, 35}, {60, 10, 10, 35}, {10, 10, 13, 60},
    };
    for (const Segment& s : segments) {
        FreshScreen();
        Line(s.x1, s.y1, s.x2, s.y2);
        EXPECT_EQ(GetPixel(s.x1, s.y1), 15) << s.x1 << "," << s.y1;
        EXPECT_EQ(GetPixel(s.x2, s.y2), 15) << s.x2 << "," << s.y2;
        const auto forward = Snapshot();
        // From (10,10) to (60,35) the longer axis has 50 steps, so 51 pixels.
        const Ink ink = InkOfScreen();
        // One pixel per step along the longer axis: no gaps, no doubling.
        EXPECT_EQ(ink.count, std::max(std::abs(s.x2 - s.x1), std::abs(s.y2 - s.y1)) + 1);
        // A slope of one half lands midway between two rows at every other step, so rounding that
        // depended on direction would show up here.
        FreshScreen();
        Line(s.x2, s.y2, s.x1, s.y1);
        EXPECT_EQ(Snapshot(), forward) << "reversed " << s.x1 << "," << s.y1 << "-" << s.x2 << "," << s.y2;
    }
}

TEST_F(GraphicsTest, RectangleIsTheSameForCornersInAnyOrder) {
    Rectangle(20, 30, 80, 60);
    const auto expected = Snapshot();
    // Columns 20 to 80 give 61 pixels for top and bottom; rows 31 to 59 give 29 for each side, so
    // corners count once.
    EXPECT_EQ(InkOfScreen().count, 2 * 61 + 2 * 29);
    for (const Segment& s : std::vector<Segment>{{80, 60, 20, 30}, {80, 30, 20, 60}, {20, 60, 80, 30}}) {
        FreshScreen();
        Rectangle(s.x1, s.y1, s.x2, s.y2);
        EXPECT_EQ(Snapshot(), expected);
    }
    EXPECT_EQ(GetPixel(50, 45), 0);  // outline only
}

TEST_F(GraphicsTest, FlatRectanglesDrawOneLine) {
    Rectangle(100, 40, 30, 40);
    const Ink horizontal = InkOfScreen();
    // Columns 30 to 100 inclusive; drawing stays one pixel high even with the corners given right
    // to left.
    EXPECT_EQ(horizontal.count, 71);
    EXPECT_EQ(horizontal.Height(), 1);
    FreshScreen();
    Rectangle(5, 90, 5, 20);
    const Ink vertical = InkOfScreen();
    EXPECT_EQ(vertical.count, 71);
    EXPECT_EQ(vertical.Width(), 1);
    FreshScreen();
    Rectangle(7, 7, 7, 7);
    EXPECT_EQ(InkOfScreen().count, 1);
}

TEST_F(GraphicsTest, XorTwiceRestoresTheScreenAndInvertsEachPixelOnce) {
    // Two overlapping bars give the shapes several colours to cross, so restoring is tested on
    // more than a black background.
    SetFillStyle(SolidFill, 9);
    Bar(0, 0, 200, 200);
    SetFillStyle(SolidFill, 4);
    Bar(40, 40, 120, 90);
    const auto before = Snapshot();
    SetWriteMode(XorPut);
    SetColor(11);
    // The horizontal and vertical entries also serve as flat rectangles; the corner check below
    // skips them.
    const std::vector<Segment> shapes = {{10, 10, 190, 150}, {30, 50, 150, 50}, {60, 20, 60, 180}, {25, 35, 175, 95}};
    for (const Segment& s : shapes) {
        Line(s.x1, s.y1, s.x2, s.y2);
        Line(s.x1, s.y1, s.x2, s.y2);
        EXPECT_EQ(Snapshot(), before) << "line";
        Rectangle(s.x1, s.y1, s.x2, s.y2);
        if (s.x1 != s.x2 && s.y1 != s.y2) {
            // Corners are inverted once, not twice.
            const int under = before[static_cast<std::size_t>(s.y1 * kFrameWidth + s.x1)];
            // At (10,10) the bar's 9 becomes 9 ^ 11 = 2; a corner inverted by two sides would read
            // 9 again.
            EXPECT_EQ(GetPixel(s.x1, s.y1), under ^ 11);
        }
        Rectangle(s.x1, s.y1, s.x2, s.y2);
        EXPECT_EQ(Snapshot(), before) << "rectangle";
    }
    // The inverted colour is the XOR of both.
    Line(45, 45, 45, 45);
    // A line of one point inverts its pixel once: 4 ^ 11 = 15.
    EXPECT_EQ(GetPixel(45, 45), 4 ^ 11);
}

TEST_F(GraphicsTest, XorModeLeavesBarsPixelsAndTextInCopyMode) {
    SetFillStyle(SolidFill, 12);
    Bar(0, 0, 50, 50);
    SetWriteMode(XorPut);
    // Colour 12 over 12 tells the modes apart: copying leaves 12, XOR would leave 0.
    SetFillStyle(SolidFill, 12);
    Bar(0, 0, 50, 50);
    EXPECT_EQ(GetPixel(25, 25), 12);
    PutPixel(25, 25, 12);
    EXPECT_EQ(GetPixel(25, 25), 12);
    SetColor(12);
    OutTextXY(2, 60, "MM");
    const Ink once = InkIn(0, 60, 30, 70);
    // Under XOR the second drawing would erase the first, so an unchanged ink count shows the text
    // was copied.
    OutTextXY(2, 60, "MM");
    EXPECT_EQ(InkIn(0, 60, 30, 70).count, once.count);
    EXPECT_FALSE(once.Empty());
}

TEST_F(GraphicsTest, BarFillsEdgesIncludedWithCornersInAnyOrder) {
    SetFillStyle(SolidFill, 1);
    Bar(30, 20, 10, 5);
    const Ink ink = InkOfScreen();
    EXPECT_EQ(ink.left, 10);
    EXPECT_EQ(ink.right, 30);
    EXPECT_EQ(ink.top, 5);
    EXPECT_EQ(ink.bottom, 20);
    EXPECT_EQ(ink.count, 21 * 16);
    EXPECT_EQ(GetPixel(10, 5), 1);
}

TEST_F(GraphicsTest, DrawingOutsideTheScreenIsClipped) {
    SetFillStyle(SolidFill, 2);
    Bar(-100, -100, 5, 3);
    // Only columns 0 to 5 and rows 0 to 3 of the bar are on the screen.
    EXPECT_EQ(InkOfScreen().count, 6 * 4);
    FreshScreen();
    Line(-1000, -1000, 2000, 2000);  // the diagonal through (0,0)
    EXPECT_EQ(GetPixel(0, 0), 15);
    EXPECT_EQ(GetPixel(479, 479), 15);
    // The diagonal leaves through the bottom at (479,479), one pixel for each of the 480 rows.
    EXPECT_EQ(InkOfScreen().count, 480);
    FreshScreen();
    // The ends are 4,000,000,000 columns apart, more than a 32-bit signed int holds, yet exactly
    // the 640 columns of the row must light.
    Line(-2000000000, 240, 2000000000, 240);
    EXPECT_EQ(InkOfScreen().count, 640);
    FreshScreen();
    // All four sides lie outside the screen, so nothing may show; clamping the corners to the
    // edges would wrongly draw a border.
    Rectangle(-10, -10, 700, 500);
    Line(700, 10, 900, 400);
    PutPixel(-1, 0, 15);
    PutPixel(640, 0, 15);
    PutPixel(0, 480, 15);
    EXPECT_TRUE(InkOfScreen().Empty());
    // Reading outside the screen gives 0.
    EXPECT_EQ(GetPixel(-1, -1), 0);
    EXPECT_EQ(GetPixel(640, 479), 0);
    SetTextStyle(SmallFont, VertDir, 4);
    OutTextXY(635, -3, "Harmonics");
    SetTextStyle(DefaultFont, HorizDir, 2);
    OutTextXY(630, 470, "clipped");
    const Ink ink = InkOfScreen();
    EXPECT_FALSE(ink.Empty());
    // Text cut off at the right edge must not continue at the left of another row, which would put
    // ink at a column below 630.
    EXPECT_GE(ink.left, 630);
}

TEST_F(GraphicsTest, PixelsColoursAndScreenSize) {
    EXPECT_EQ(GetMaxX(), 639);
    EXPECT_EQ(GetMaxY(), 479);
    for (int c = 0; c < 16; ++c) {
        PutPixel(c, 0, c);
        EXPECT_EQ(GetPixel(c, 0), c);
        SetColor(c);
        EXPECT_EQ(GetColor(), c);
    }
    // The last column and row are still inside the clipping limits.
    PutPixel(639, 479, 14);
    EXPECT_EQ(GetPixel(639, 479), 14);
}
