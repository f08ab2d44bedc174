// The choice list: the entry under a press, the right-button default, no
// redraw for the entry already chosen, and the look of the chosen entry.
#include <gtest/gtest.h>

#include <utility>

#include "platform/framebuffer.h"
#include "screen_probe.h"
#include "ui/choice_list.h"
#include "ui/drawing.h"
#include "ui/mouse.h"

namespace {

// The smoothing screen's "Effect:" selector: " LPF" above "Smooth".
ChoiceListSpec SmoothingSelector() { return EffectSelector(248, 195, " LPF", "Smooth"); }

bool HasColour(int x1, int y1, int x2, int y2, int colour) {
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            if (GetPixel(x, y) == colour) return true;
    return false;
}

class ChoiceListTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartGraphics();
        MouseReset();
        FreshScreen();
    }
};

}  // namespace

TEST_F(ChoiceListTest, APressChoosesTheEntryUnderIt) {
    const ChoiceListSpec list = SmoothingSelector();
    struct Case {
        int x, y;
        unsigned buttons;
        int before, after;
        bool changed;
    } cases[] = {
        {260, 196, kLeftButton, 1, 0, true},   {260, 204, kLeftButton, 1, 0, true},
        {260, 205, kLeftButton, 0, 1, true},   {260, 215, kLeftButton, 0, 1, true},
        {260, 200, kLeftButton, 0, 0, false},  {260, 200, 0, 1, 1, false},
        {248, 200, kLeftButton, 1, 1, false},  {260, 216, kLeftButton, 0, 0, false},
        {260, 200, kRightButton, 1, 0, true},  // no default: the right button chooses like the left
    };
    for (const Case& c : cases) {
        int chosen = c.before;
        EXPECT_EQ(ChoiceList(list, {c.x, c.y, c.buttons}, chosen), c.changed) << c.x << "," << c.y;
        EXPECT_EQ(chosen, c.after) << c.x << "," << c.y;
    }
}

TEST_F(ChoiceListTest, TheRightButtonTakesTheDefault) {
    ChoiceListSpec list = SmoothingSelector();
    list.rightDefault = 1;
    int chosen = 0;
    EXPECT_TRUE(ChoiceList(list, {260, 198, kRightButton}, chosen));
    EXPECT_EQ(chosen, 1);
}

TEST_F(ChoiceListTest, TheChosenEntryHasTheBarAndColourTen) {
    const ChoiceListSpec list = SmoothingSelector();
    DrawChoiceList(list, 1);
    EXPECT_EQ(GetPixel(249, 207), 4);  // the red bar behind "Smooth"
    EXPECT_EQ(GetPixel(249, 199), 0);  // none behind " LPF"
    EXPECT_TRUE(HasColour(250, 207, 290, 215, 10));  // "Smooth" in colour 10
    EXPECT_FALSE(InkIn(250, 196, 290, 204).Empty());
    EXPECT_TRUE(AllInkIs(250, 196, 290, 204, 3));  // " LPF" in colour 3 on black
    EXPECT_EQ(GetPixel(248, 200), 1);   // the inner frame
    EXPECT_EQ(GetPixel(200, 200), 9);   // the outer frame
    int chosen = 1;
    EXPECT_TRUE(ChoiceList(list, {260, 198, kLeftButton}, chosen));
    EXPECT_EQ(GetPixel(249, 199), 4);
    EXPECT_EQ(GetPixel(249, 209), 0);
    EXPECT_TRUE(AllInkIs(250, 207, 290, 216, 3));
    EXPECT_TRUE(HasColour(250, 196, 290, 205, 10));
}

TEST_F(ChoiceListTest, AChosenTextDrawnTwiceIsOneRowTaller) {
    // The rows of the chosen entry that hold colour 10.
    const auto textRows = [] {
        int top = -1, bottom = -1;
        for (int y = 205; y <= 218; ++y)
            if (HasColour(250, y, 290, y, 10)) {
                if (top < 0) top = y;
                bottom = y;
            }
        return std::pair{top, bottom};
    };
    ChoiceListSpec list = SmoothingSelector();
    DrawChoiceList(list, 1);
    const auto once = textRows();
    list.chosenTwice = true;
    DrawChoiceList(list, 1);
    const auto twice = textRows();
    ASSERT_GE(once.first, 0);
    EXPECT_EQ(twice.first, once.first);
    EXPECT_EQ(twice.second, once.second + 1);
    EXPECT_TRUE(AllInkIs(250, 196, 290, 204, 3));  // the other entry is drawn once, as before
}
