// The piano keyboard: the hit table of both bands, the black-key offsets,
// single and multiple selection, sweeps of a held button and the look of a
// selected key.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "ui/piano_keyboard.h"
#include "ui/screen_probe.h"

namespace {

constexpr int kUpper = 420;  // a row of the black keys' band
constexpr int kLower = 445;  // a row below the black keys

struct Hit {
    int x, y;
    std::optional<int> key;
};

PointerState At(int x, int y, unsigned buttons) { return {x, y, buttons}; }

int PixelsOf(int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += GetPixel(x, y) == colour ? 1 : 0;
    return n;
}

class PianoKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        FreshScreen();
        DrawPianoKeyboard(keyboard);
    }

    // A press at (x, y), held for two passes, then released.
    bool Click(int x, int y, unsigned buttons) {
        const bool acted = PianoKeyboardClick(keyboard, At(x, y, buttons));
        PianoKeyboardClick(keyboard, At(x, y, buttons));
        PianoKeyboardClick(keyboard, At(x, y, 0));
        return acted;
    }

    PianoKeyboard keyboard;
};

}  // namespace

TEST(PianoKeys, HitTableOfBothBandsOverTheFirstOctave) {
    const std::vector<Hit> table = {
        // lower band: eight columns per white key, C D E F G A B
        {10, kLower, 0}, {17, kLower, 0}, {18, kLower, 2}, {25, kLower, 2}, {26, kLower, 4},
        {34, kLower, 5}, {42, kLower, 7}, {50, kLower, 9}, {58, kLower, 11}, {65, kLower, 11},
        {66, kLower, 12}, {10, 435, 0},
        // upper band: the top half of a white key hits a neighbouring black key
        {10, kUpper, 1}, {24, kUpper, 1}, {25, kUpper, 3}, {32, kUpper, 3}, {33, kUpper, 6},
        {48, kUpper, 6}, {49, kUpper, 8}, {56, kUpper, 8}, {57, kUpper, 10}, {64, kUpper, 10},
        {65, kUpper, 13}, {80, kUpper, 13}, {81, kUpper, 15}, {10, 405, 1}, {24, 434, 1},
        // the ends of the keyboard
        {338, kLower, 71}, {345, kLower, 71}, {346, kLower, 72}, {344, kUpper, 70},
        {345, kUpper, std::nullopt}, {346, kUpper, std::nullopt}, {9, kLower, std::nullopt},
        {347, kLower, std::nullopt}, {100, 404, std::nullopt}, {100, 455, std::nullopt},
    };
    for (const Hit& h : table) EXPECT_EQ(PianoKeyAt(h.x, h.y), h.key) << "(" << h.x << ", " << h.y << ")";
}

TEST(PianoKeys, EveryOctaveRepeatsTheFirstFiftySixColumnsHigher) {
    for (int o = 1; o < 6; ++o) {
        for (int q = 0; q < 56; ++q) {
            for (const int y : {kUpper, kLower}) {
                const int x = 10 + q + 56 * o;
                const std::optional<int> first = PianoKeyAt(10 + q, y);
                const std::optional<int> expected =
                    y == kUpper && x > 344 ? std::nullopt : std::optional<int>(*first + 12 * o);
                EXPECT_EQ(PianoKeyAt(x, y), expected) << q << " octave " << o;
            }
        }
    }
}

TEST(PianoKeys, BlackKeyOffsetsAndWhiteOrdinals) {
    EXPECT_EQ(BlackKeyOffset(1), 8);  // C# spans 16..20
    const int columns[5] = {16, 24, 40, 48, 56};
    int n = 0;
    for (int k = 0; k < kPianoKeys; ++k) {
        if (!IsBlackKey(k)) {
            EXPECT_EQ(WhiteKeyAt(WhiteKeyOrdinal(k)), k);
            continue;
        }
        EXPECT_EQ(BlackKeyOffset(k) + 8, 56 * (n / 5) + columns[n % 5]) << "key " << k;
        ++n;
    }
    EXPECT_EQ(n, 30);
    EXPECT_EQ(WhiteKeyOrdinal(71), 41);
    EXPECT_EQ(WhiteKeyAt(42), 72);
}

TEST_F(PianoKeyboardTest, DrawingShowsSixOctavesWithNoKeySelected) {
    EXPECT_EQ(keyboard.SelectedCount(), 0);
    EXPECT_EQ(keyboard.HeldKey, kNoHeldKey);
    EXPECT_EQ(GetPixel(13, 450), 15);       // white key
    EXPECT_EQ(GetPixel(18, 420), 1);        // C#
    EXPECT_EQ(GetPixel(340, 420), 1);       // the last A#
    EXPECT_EQ(GetPixel(343, 420), 15);      // past it
    EXPECT_EQ(GetPixel(346, 430), 9);       // the last separating line
    EXPECT_EQ(GetPixel(100, 403), 11);
    EXPECT_EQ(GetPixel(100, 455), 9);
    EXPECT_GT(PixelsOf(12, 441, 17, 448, 8), 0);  // the letter C
    EXPECT_EQ(PixelsOf(12, 441, 17, 448, 8) + PixelsOf(12, 441, 17, 448, 15), 6 * 8);
    EXPECT_FALSE(InkIn(13, 390, 60, 400).Empty());  // " -- 1 -- "
    EXPECT_TRUE(AllInkIs(13, 390, 340, 400, 11));
}

TEST_F(PianoKeyboardTest, SelectedKeysLook) {
    SelectPianoKey(keyboard, 1);   // C#: light red inside its blue outline
    SelectPianoKey(keyboard, 12);  // C of the second octave: red bar, white letter
    EXPECT_EQ(GetPixel(18, 407), 12);
    EXPECT_EQ(GetPixel(18, 433), 12);
    EXPECT_EQ(GetPixel(18, 406), 1);
    EXPECT_EQ(GetPixel(18, 434), 1);
    const int w = 7;
    EXPECT_EQ(GetPixel(8 * w + 11, 436), 4);
    EXPECT_EQ(GetPixel(8 * w + 17, 453), 4);
    EXPECT_GT(PixelsOf(8 * w + 11, 436, 8 * w + 17, 453, 15), 0);  // the letter in 15
    EXPECT_EQ(PixelsOf(8 * w + 11, 436, 8 * w + 17, 453, 8), 0);
    DeselectPianoKey(keyboard, 1);
    DeselectPianoKey(keyboard, 12);
    EXPECT_EQ(GetPixel(18, 420), 1);
    EXPECT_EQ(GetPixel(8 * w + 11, 436), 15);
    SelectPianoKey(keyboard, 72);  // no key
    EXPECT_FALSE(keyboard.KeySelected[72]);
}

TEST_F(PianoKeyboardTest, LeftClickSelectsOneKeyAndRightClickTogglesKeys) {
    EXPECT_TRUE(Click(20, kLower, kLeftButton));
    EXPECT_EQ(keyboard.SelectedKeys(), std::vector<int>{2});
    Click(100, kLower, kRightButton);
    Click(18, kUpper, kRightButton);
    const int e = WhiteKeyAt((100 - 10) / 8);
    EXPECT_EQ(keyboard.SelectedKeys(), (std::vector<int>{1, 2, e}));
    Click(20, kLower, kRightButton);  // off again
    EXPECT_EQ(keyboard.SelectedKeys(), (std::vector<int>{1, e}));
    Click(66, kLower, kLeftButton);   // a single selection again
    EXPECT_EQ(keyboard.SelectedKeys(), std::vector<int>{12});
    EXPECT_EQ(keyboard.HeldKey, kNoHeldKey);  // released over the keyboard
}

TEST_F(PianoKeyboardTest, LastColumnClearsOnALeftClickAndIsNothingOnARightClick) {
    Click(20, kLower, kLeftButton);
    Click(30, kLower, kRightButton);
    EXPECT_TRUE(Click(346, kLower, kRightButton));
    EXPECT_EQ(keyboard.SelectedCount(), 2);
    EXPECT_TRUE(PianoKeyboardClick(keyboard, At(346, kLower, kLeftButton)));
    EXPECT_EQ(keyboard.HeldKey, 72);
    EXPECT_EQ(keyboard.SelectedCount(), 0);
    EXPECT_FALSE(Click(345, kUpper, kLeftButton));  // past the last black key
    EXPECT_FALSE(Click(200, 460, kLeftButton));     // below the keyboard
}

TEST_F(PianoKeyboardTest, RightButtonSweepTogglesEachKeyOnceAsItEnters) {
    Click(10, kLower, kLeftButton);  // C selected
    std::vector<int> acted;
    for (int x = 10; x <= 65; ++x) {  // one octave of white keys, several passes per key
        for (int pass = 0; pass < 3; ++pass) {
            if (PianoKeyboardClick(keyboard, At(x, kLower, kRightButton))) acted.push_back(keyboard.HeldKey);
        }
    }
    EXPECT_EQ(acted, (std::vector<int>{0, 2, 4, 5, 7, 9, 11}));
    EXPECT_EQ(keyboard.SelectedKeys(), (std::vector<int>{2, 4, 5, 7, 9, 11}));  // C toggled off
    // Leaving the keyboard keeps the held key; coming back to it does nothing.
    EXPECT_FALSE(PianoKeyboardClick(keyboard, At(65, 470, kRightButton)));
    EXPECT_FALSE(PianoKeyboardClick(keyboard, At(65, kLower, kRightButton)));
    EXPECT_EQ(keyboard.SelectedCount(), 6);
}
