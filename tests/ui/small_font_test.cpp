// The small font's figures and the signs of readouts at the sizes the
// screens use them: every figure tells from every other and from the letters
// it resembles, "=" is two bars, and the point and the figures keep a blank
// column to their neighbours.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "screen_probe.h"
#include "ui/graphics.h"

namespace {

constexpr int kX = 100, kY = 100;
constexpr int kMargin = 3;  // columns either side of the advance, for ink that leaks out
const std::string kDigits = "0123456789";

// The character drawn alone at (kX, kY), as the pixels of a window around its advance.
std::vector<bool> Bitmap(char ch, int size) {
    FreshScreen();
    SetTextStyle(SmallFont, HorizDir, size);
    const std::string text(1, ch);
    OutTextXY(kX, kY, text);
    std::vector<bool> pixels;
    for (int y = kY; y < kY + TextHeight(text); ++y)
        for (int x = kX - kMargin; x < kX + TextWidth(text) + kMargin; ++x) pixels.push_back(GetPixel(x, y) != 0);
    return pixels;
}

int Differences(const std::vector<bool>& a, const std::vector<bool>& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// Ink of the text drawn alone at x.
Ink InkAt(const std::string& text, int x, int size) {
    FreshScreen();
    SetTextStyle(SmallFont, HorizDir, size);
    OutTextXY(x, kY, text);
    return InkOfScreen();
}

// Whether the second character, drawn after the first, keeps at least one
// blank column between its ink and the first one's, in the rows of the
// second one's ink and the rows next to them (so a point at the foot of a
// "T" stands apart from the stem, whatever the bar above does).
bool BlankColumnBetween(char first, char second, int size) {
    SetTextStyle(SmallFont, HorizDir, size);
    const int secondX = kX + TextWidth(std::string(1, first));
    const Ink b = InkAt(std::string(1, second), secondX, size);
    InkAt(std::string(1, first), kX, size);
    const Ink a = InkIn(0, b.top - 1, kFrameWidth - 1, b.bottom + 1);
    return a.right + 1 < b.left;
}

}  // namespace

TEST(SmallFont, EveryFigureDiffersFromEveryOtherByAFewPixels) {
    constexpr int kFew = 3;
    for (int size : {3, 4}) {
        for (char a : kDigits) {
            for (char b : kDigits) {
                if (a >= b) continue;
                EXPECT_GE(Differences(Bitmap(a, size), Bitmap(b, size)), kFew)
                    << "'" << a << "' and '" << b << "' at size " << size;
            }
        }
    }
}

TEST(SmallFont, FiguresDifferFromTheLettersTheyResemble) {
    const struct {
        char figure, letter;
    } pairs[] = {{'0', 'D'}, {'0', 'O'}, {'6', 'B'}, {'8', 'B'}, {'1', 'l'}, {'5', 'S'}, {'2', 'Z'}};
    for (int size : {3, 4}) {
        for (const auto& p : pairs) {
            EXPECT_GE(Differences(Bitmap(p.figure, size), Bitmap(p.letter, size)), 3)
                << "'" << p.figure << "' and '" << p.letter << "' at size " << size;
        }
    }
}

TEST(SmallFont, EqualsSignIsTwoBars) {
    for (int size : {3, 4, 5}) {
        const std::vector<bool> pixels = Bitmap('=', size);
        SetTextStyle(SmallFont, HorizDir, size);
        const int width = TextWidth("=") + 2 * kMargin;
        std::vector<int> rows;  // rows with ink
        for (int y = 0; y * width < static_cast<int>(pixels.size()); ++y) {
            int ink = 0;
            for (int x = 0; x < width; ++x) ink += pixels[y * width + x];
            if (ink > 0) {
                EXPECT_GE(ink, 3) << "row " << y << " at size " << size;
                rows.push_back(y);
            }
        }
        ASSERT_EQ(rows.size(), 2u) << "size " << size;
        EXPECT_GE(rows[1] - rows[0], 2) << "a blank row between the bars at size " << size;
    }
}

// The screens write labels and readouts such as "Freq.=", "Res. int." and
// "1.05 Hz": the point keeps a blank column to the letter or figure before it
// and to the figure after it, and figures keep one to each other. Letters
// are written at sizes 4 and 5, figures at sizes 3 and 4.
TEST(SmallFont, PointAndFiguresStandApartFromTheirNeighbours) {
    std::string letters;
    for (char c = 'a'; c <= 'z'; ++c) letters += c;
    for (char c = 'A'; c <= 'Z'; ++c) letters += c;
    for (int size : {4, 5}) {
        for (char c : letters) EXPECT_TRUE(BlankColumnBetween(c, '.', size)) << "'" << c << ".' at size " << size;
        EXPECT_TRUE(BlankColumnBetween('.', '=', size)) << "'.=' at size " << size;
    }
    for (int size : {3, 4}) {
        for (char d : kDigits) {
            EXPECT_TRUE(BlankColumnBetween(d, '.', size)) << "'" << d << ".' at size " << size;
            EXPECT_TRUE(BlankColumnBetween('.', d, size)) << "'." << d << "' at size " << size;
            for (char e : kDigits) EXPECT_TRUE(BlankColumnBetween(d, e, size)) << d << e << " at size " << size;
        }
    }
}

TEST(SmallFont, ReadoutsKeepTheWidthsOfTheLayouts) {
    SetTextStyle(SmallFont, HorizDir, 4);
    EXPECT_EQ(TextWidth("0123456789"), 50);  // figures five pixels apart
    EXPECT_EQ(TextWidth("."), 2);
    EXPECT_LE(TextWidth("Freq.="), 35);      // the rate written at 35 pixels to its right
    EXPECT_LE(TextWidth("Phase="), 35);
    SetTextStyle(SmallFont, HorizDir, 3);
    EXPECT_EQ(TextWidth("0123456789"), 40);
}

// ---- every letter and sign of the screens' texts ----

namespace {

// The letters, figures and signs the screens write in the small font.
std::string ScreenCharacters() {
    std::string chars;
    for (char c = 'A'; c <= 'Z'; ++c) chars += c;
    for (char c = 'a'; c <= 'z'; ++c) chars += c;
    return chars + kDigits + "#%'()*+-./:=>?";
}

// The pixels of a character drawn alone with its pen at (kX, kY), as
// offsets from the pen, in a window wide enough for the widest glyph.
struct GlyphInk {
    std::vector<bool> window;         // kWindow columns by the text height
    std::vector<std::pair<int, int>> pixels;  // (column, row) from the pen
};
constexpr int kWindowLeft = -3, kWindow = 20;

GlyphInk InkOfGlyph(char ch, int size) {
    FreshScreen();
    SetTextStyle(SmallFont, HorizDir, size);
    const std::string text(1, ch);
    OutTextXY(kX, kY, text);
    GlyphInk ink;
    for (int y = 0; y < TextHeight(text); ++y) {
        for (int x = kWindowLeft; x < kWindowLeft + kWindow; ++x) {
            const bool on = GetPixel(kX + x, kY + y) != 0;
            ink.window.push_back(on);
            if (on) ink.pixels.emplace_back(x, y);
        }
    }
    return ink;
}

std::map<char, GlyphInk> InksAt(int size) {
    std::map<char, GlyphInk> inks;
    for (char c : ScreenCharacters()) inks[c] = InkOfGlyph(c, size);
    return inks;
}

int Advance(char ch, int size) {
    SetTextStyle(SmallFont, HorizDir, size);
    return TextWidth(std::string(1, ch));
}

// As BlankColumnBetween, from the glyphs' pixels: the second character's ink
// starts at least two columns right of the first one's rightmost ink in the
// rows of the second's ink and the rows next to them.
bool KeepsABlankColumn(const GlyphInk& first, int firstAdvance, const GlyphInk& second) {
    if (second.pixels.empty()) return true;
    int top = 1 << 20, bottom = -1, left = 1 << 20;
    for (const auto& [x, y] : second.pixels) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x + firstAdvance);
    }
    int right = -(1 << 20);
    for (const auto& [x, y] : first.pixels)
        if (y >= top - 1 && y <= bottom + 1) right = std::max(right, x);
    return right + 1 < left;
}

}  // namespace

TEST(SmallFont, EveryLetterFigureAndSignDiffersFromEveryOtherByAFewPixels) {
    constexpr int kFew = 3;
    const std::string chars = ScreenCharacters();
    for (int size : {3, 4}) {
        const std::map<char, GlyphInk> inks = InksAt(size);
        for (std::size_t i = 0; i < chars.size(); ++i) {
            for (std::size_t j = i + 1; j < chars.size(); ++j) {
                EXPECT_GE(Differences(inks.at(chars[i]).window, inks.at(chars[j]).window), kFew)
                    << "'" << chars[i] << "' and '" << chars[j] << "' at size " << size;
            }
        }
    }
}

// Side by side, any two of them keep a blank column between their inks
// ("fl" in "(fl)" no longer joins into one letter), with the narrow ">",
// which starts in the first column of its advance so that ">64" fits its
// frame: it follows only a blank or a point on the screens (" co.>64").
TEST(SmallFont, AnyTwoCharactersSideBySideKeepABlankColumnBetweenThem) {
    const std::string chars = ScreenCharacters();
    for (int size : {3, 4}) {
        const std::map<char, GlyphInk> inks = InksAt(size);
        for (char a : chars) {
            for (char b : chars) {
                if (b == '>' && a != '.') continue;
                EXPECT_TRUE(KeepsABlankColumn(inks.at(a), Advance(a, size), inks.at(b)))
                    << "'" << a << b << "' at size " << size;
            }
        }
    }
}

// Texts drawn against a frame or the edge of their button end a column
// before it (the ink of a bold button text is drawn twice, one row apart).
TEST(SmallFont, LabelsEndInsideTheFramesOfTheirLayouts) {
    const struct {
        const char* text;
        int x, frameX;
    } labels[] = {
        {">64", 592, 605},    // the resonance screen's last depth column
        {"L-R+", 243, 265},   // the voice editor's step button
        {"Ch.prw.", 201, 236},
        {"Cancel", 153, 190},  // the freehand mode's buttons
    };
    for (const auto& l : labels) {
        FreshScreen();
        SetTextStyle(SmallFont, HorizDir, 4);
        OutTextXY(l.x, kY, l.text);
        const Ink ink = InkOfScreen();
        EXPECT_GE(ink.left, l.x) << l.text;
        EXPECT_LT(ink.right, l.frameX - 1) << l.text;
    }
}
