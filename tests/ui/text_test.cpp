// Text placement and the widths and heights of the fonts at their sizes.
#include <gtest/gtest.h>

#include <string>

#include "screen_probe.h"
#include "ui/graphics.h"

namespace {
class TextTest : public ::testing::Test {
protected:
    void SetUp() override { FreshScreen(); }
};

// Ink of the text drawn at (x, y) in the given style on a fresh screen.
Ink InkOfText(int font, int direction, int size, const std::string& text, int x = 100, int y = 100) {
    FreshScreen();
    SetTextStyle(font, direction, size);
    OutTextXY(x, y, text);
    return InkOfScreen();
}
}  // namespace

TEST_F(TextTest, DefaultFontIsEightPixelsPerCharacterPerSize) {
    for (int size : {1, 2}) {
        SetTextStyle(DefaultFont, HorizDir, size);
        EXPECT_EQ(TextWidth("Exit"), 32 * size);
        EXPECT_EQ(TextHeight("Exit"), 8 * size);
        const Ink ink = InkOfText(DefaultFont, HorizDir, size, "Exit", 50, 60);
        EXPECT_GE(ink.left, 50);
        EXPECT_GE(ink.top, 60);
        EXPECT_LT(ink.right, 50 + 32 * size);
        EXPECT_LT(ink.bottom, 60 + 8 * size);
        EXPECT_GE(ink.Width(), 28 * size);  // the text fills its cells
    }
    // 'E' starts in the cell's first column and its top stroke is near the top.
    const Ink e = InkOfText(DefaultFont, HorizDir, 1, "E", 10, 20);
    EXPECT_LE(e.left, 11);
    EXPECT_LE(e.top, 21);
}

TEST_F(TextTest, TextIsDrawnInTheCurrentColour) {
    SetTextStyle(SmallFont, HorizDir, 4);
    SetColor(14);
    OutTextXY(10, 10, "Ok");
    const Ink ink = InkOfScreen();
    ASSERT_FALSE(ink.Empty());
    for (int y = ink.top; y <= ink.bottom; ++y)
        for (int x = ink.left; x <= ink.right; ++x) EXPECT_TRUE(GetPixel(x, y) == 0 || GetPixel(x, y) == 14);
}

TEST_F(TextTest, SmallFontSizesFitTheLabelsTheyAreUsedFor) {
    SetTextStyle(SmallFont, HorizDir, 4);
    EXPECT_LE(TextWidth("Resonance - Off"), 84);  // inside a 90-pixel button with a margin
    EXPECT_LE(TextWidth("Vcs. Params."), 64);     // inside a 70-pixel one
    const int advance4 = TextWidth("nnnnnnnnnn");
    EXPECT_GE(advance4, 45);
    EXPECT_LE(advance4, 55);
    EXPECT_EQ(TextHeight("A"), 10);
    const Ink caps = InkOfText(SmallFont, HorizDir, 4, "EHT");
    EXPECT_GE(caps.Height(), 6);
    EXPECT_LE(caps.Height(), 7);
    EXPECT_GE(caps.top, 100);
    const Ink descender = InkOfText(SmallFont, HorizDir, 4, "gjpqy");
    EXPECT_LE(descender.bottom, 109);  // within the 10-row box

    SetTextStyle(SmallFont, HorizDir, 5);
    const int advance5 = TextWidth("nnnnnnnnnn");
    EXPECT_GE(advance5 * 100, advance4 * 120);  // about a third larger
    EXPECT_LE(advance5 * 100, advance4 * 145);
    const Ink caps5 = InkOfText(SmallFont, HorizDir, 5, "EHT");
    EXPECT_GT(caps5.Height(), caps.Height());
}

TEST_F(TextTest, SizeThreeDigitsStackEveryFivePixels) {
    for (char d = '0'; d <= '9'; ++d) {
        const std::string digit(1, d);
        SetTextStyle(SmallFont, HorizDir, 3);
        EXPECT_LE(TextWidth(digit), 5) << digit;
        const Ink ink = InkOfText(SmallFont, HorizDir, 3, digit, 200, 178);
        EXPECT_LE(ink.Width(), 4) << digit;  // a free column to the next digit
        EXPECT_GE(ink.left, 200) << digit;
        EXPECT_LE(ink.bottom, 178 + 7) << digit;  // clear of the units digit 8 rows below
    }
}

TEST_F(TextTest, StrokedTextStaysInsideItsBox) {
    const std::string text = "Make Instr. (off) 90\xF8 %!";
    for (int font : {SmallFont, TriplexFont}) {
        for (int size : {0, 3, 4, 5}) {
            if (font == SmallFont && size == 0) continue;
            SetTextStyle(font, HorizDir, size);
            const int w = TextWidth(text), h = TextHeight(text);
            const Ink ink = InkOfText(font, HorizDir, size, text, 40, 200);
            ASSERT_FALSE(ink.Empty());
            EXPECT_GE(ink.left, 40);
            EXPECT_GE(ink.top, 200);
            EXPECT_LT(ink.right, 40 + w) << font << "/" << size;
            EXPECT_LT(ink.bottom, 200 + h) << font << "/" << size;
        }
    }
}

TEST_F(TextTest, WidthIsTheSumOfTheCharactersWidths) {
    for (int size : {3, 4, 5}) {
        SetTextStyle(SmallFont, HorizDir, size);
        EXPECT_EQ(TextWidth("Resonance"), TextWidth("Reso") + TextWidth("nance"));
        EXPECT_EQ(TextWidth(""), 0);
    }
    // The second word starts where the first one's width says.
    SetTextStyle(SmallFont, HorizDir, 4);
    const int first = TextWidth("Vcs. ");
    const Ink whole = InkOfText(SmallFont, HorizDir, 4, "Vcs. Params.", 50, 50);
    const Ink second = InkOfText(SmallFont, HorizDir, 4, "Params.", 50 + first, 50);
    EXPECT_EQ(whole.right, second.right);
}

TEST_F(TextTest, VerticalTextReadsFromBottomToTopFromItsTopLeftCorner) {
    SetTextStyle(SmallFont, HorizDir, 4);
    const int width = TextWidth("Harmonics"), height = TextHeight("Harmonics");
    const Ink ink = InkOfText(SmallFont, VertDir, 4, "Harmonics", 300, 97);
    EXPECT_GE(ink.left, 300);
    EXPECT_GE(ink.top, 97);
    EXPECT_LT(ink.right, 300 + height);
    EXPECT_LT(ink.bottom, 97 + width);
    EXPECT_GE(ink.Height(), width - 6);
    SetTextStyle(SmallFont, VertDir, 4);
    EXPECT_EQ(TextWidth("Harmonics"), width);  // measured along the text

    // The first character is at the bottom: "I" followed by blanks.
    const Ink first = InkOfText(SmallFont, VertDir, 4, "I     ", 300, 100);
    SetTextStyle(SmallFont, HorizDir, 4);
    EXPECT_GE(first.top, 100 + TextWidth("I     ") - TextWidth("I"));
    // Turned a quarter left: the stem of "L" lies along the bottom row and
    // its foot runs up the right-hand column.
    const Ink l = InkOfText(SmallFont, VertDir, 4, "L", 300, 100);
    int stem = 0, foot = 0;
    for (int x = l.left; x <= l.right; ++x) stem += GetPixel(x, l.bottom) != 0;
    for (int y = l.top; y <= l.bottom; ++y) foot += GetPixel(l.right, y) != 0;
    EXPECT_GE(stem, 6);
    EXPECT_GE(foot, 3);
    EXPECT_GT(l.Width(), l.Height());
}

TEST_F(TextTest, TheDegreeSignIsDrawn) {
    for (int font : {DefaultFont, SmallFont}) {
        const int size = font == DefaultFont ? 1 : 4;
        const Ink ink = InkOfText(font, HorizDir, size, "\xF8");
        EXPECT_FALSE(ink.Empty()) << font;
        SetTextStyle(font, HorizDir, size);
        EXPECT_GT(TextWidth("\xF8"), 0);
        // It sits high, like a superscript.
        EXPECT_LE(ink.bottom, 100 + TextHeight("\xF8") / 2 + 1);
    }
}

TEST_F(TextTest, TriplexLabelIsLargerThanTheSmallFont) {
    SetTextStyle(TriplexFont, HorizDir, 0);
    const int triplex = TextWidth("MAXIMIZE");
    SetTextStyle(SmallFont, HorizDir, 4);
    EXPECT_GT(triplex, TextWidth("MAXIMIZE"));
    EXPECT_LT(triplex, 180);  // leaves room for the selector at x 200
    const Ink ink = InkOfText(TriplexFont, HorizDir, 0, "MAXIMIZE", 20, 210);
    EXPECT_GE(ink.Height(), 10);
}

// DrawNumber3 pads with blanks so that numbers line up on the right; the
// voice editor writes "  2" over "0." three pixels to its left and must read "0.2".
TEST(SmallFontFigures, BlanksAreAsWideAsDigitsAndThePointIsNarrow) {
    for (int size : {3, 4, 5}) {
        SetTextStyle(SmallFont, HorizDir, size);
        EXPECT_EQ(TextWidth("  7"), TextWidth("123")) << size;
        EXPECT_EQ(TextWidth(" 42"), TextWidth("100")) << size;
        for (char d = '0'; d <= '9'; ++d) EXPECT_EQ(TextWidth(std::string(1, d)), TextWidth(" ")) << size;
    }
    SetTextStyle(SmallFont, HorizDir, 4);
    EXPECT_LE(508 + TextWidth("0."), 505 + TextWidth("  "));
}
