// The controls' protocol driven by scripted mouse input: highlight, the
// HotControl rules, action on release, the Exit button's areas, the slider's
// drag and right-click default, the title-bar toggle and the step button's
// repeat.
#include <gtest/gtest.h>

#include <functional>

#include "platform/clock.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "platform/scripted_display.h"
#include "screen_probe.h"
#include "ui/controls.h"
#include "ui/drawing.h"
#include "ui/mouse.h"
#include "ui/screen_loop.h"

namespace {

// The pointer with its buttons as they are, at a row of the title band's test.
PointerState AtRow(int y) {
    PointerState p = ReadPointer();
    p.y = y;
    return p;
}

PushButtonSpec ButtonAt(int id, int x1, int y1) {
    PushButtonSpec b;
    b.id = id;
    b.text = "Button";
    b.textX = x1 + 2;
    b.textY = y1 + 1;
    b.colour = 14;
    b.x1 = x1;
    b.y1 = y1;
    b.x2 = x1 + 60;
    b.y2 = y1 + 13;
    return b;
}

const PushButtonSpec kFirst = ButtonAt(1, 100, 100);
const PushButtonSpec kSecond = ButtonAt(2, 162, 100);  // touching the first one's frame

// A loop with two buttons; returns the id of the first button that fired,
// 0 on Esc.
int RunTwoButtons(HotControl& hot, const std::function<void()>& eachPass = {}) {
    DrawPushButton(kFirst);
    DrawPushButton(kSecond);
    for (;;) {
        const PointerState p = ReadPointer();
        if (PushButton(kFirst, p, hot)) return 1;
        if (PushButton(kSecond, p, hot)) return 2;
        if (eachPass) eachPass();
        if (PollScreenKey().Is(kKeyEsc)) return 0;
    }
}

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartGraphics();
        MouseReset();
        FreshScreen();
    }
};

}  // namespace

TEST_F(ControlsTest, HoverHighlightsInRedAndLeavingRestoresTheFrame) {
    HotControl hot;
    Script s;
    s.MoveTo(130, 105).WaitPasses(20).Call([&] {
        EXPECT_EQ(hot.value, 1);
        EXPECT_EQ(GetPixel(100, 100), 4);  // frame
        EXPECT_EQ(GetPixel(99, 99), 4);    // outer rectangle
    });
    s.MoveTo(300, 300).WaitPasses(20).Call([&] {
        EXPECT_EQ(hot.value, 0);
        EXPECT_EQ(GetPixel(100, 100), 9);
        EXPECT_EQ(GetPixel(99, 99), 0);
    });
    s.Key(kKeyEsc);
    ScriptedDisplay run(s);
    EXPECT_EQ(RunTwoButtons(hot), 0);
}

TEST_F(ControlsTest, HighlightMovesStraightOntoTheNextButton) {
    HotControl hot;
    int passesAfterMove = -1;
    bool moved = false;
    Script s;
    s.MoveTo(130, 105).WaitPasses(20).Call([&] { EXPECT_EQ(hot.value, 1); });
    s.MoveTo(190, 105).Call([&] { moved = true; }).WaitPasses(20).Key(kKeyEsc);
    ScriptedDisplay run(s);
    int passes = 0;
    EXPECT_EQ(RunTwoButtons(hot, [&] {
        if (moved) ++passes;
        if (moved && hot.value == 2 && passesAfterMove < 0) passesAfterMove = passes;
    }), 0);
    EXPECT_GE(passesAfterMove, 1);
    EXPECT_LE(passesAfterMove, 2);
    EXPECT_EQ(GetPixel(162 + 60, 100), 4);
    EXPECT_EQ(GetPixel(130, 100), 9);
}

TEST_F(ControlsTest, ClickIsAcceptedWhileAnotherButtonIsHot) {
    HotControl hot;
    hot.value = 2;  // the second button still highlighted
    Script s;  // pointer and press arrive together on the first pass
    s.MoveTo(130, 105).Press().WaitPasses(20).Release();
    ScriptedDisplay run(s);
    EXPECT_EQ(RunTwoButtons(hot), 1);
    EXPECT_EQ(GetPixel(100, 105), 9);  // no highlight was drawn on the first
}

TEST_F(ControlsTest, ActionFiresOnReleaseEvenWhenThePointerMovedOff) {
    HotControl hot;
    Script s;
    s.MoveTo(130, 105).WaitPasses(20).Press().WaitPasses(20).MoveTo(400, 400).WaitPasses(20).Release();
    ScriptedDisplay run(s);
    EXPECT_EQ(RunTwoButtons(hot), 1);
    EXPECT_TRUE(run.Finished());  // it returned only once the release was seen
}

TEST_F(ControlsTest, HotControlDisablesAllButtonsOrOnlyOne) {
    struct Case {
        int hot;
        int expected;  // the button that fires when both are clicked in turn
    } cases[] = {{255, 0}, {255 - 1, 2}, {255 - 2, 1}};
    for (const Case& c : cases) {
        HotControl hot;
        hot.value = static_cast<std::uint8_t>(c.hot);
        Script s;
        s.MoveTo(130, 105).WaitPasses(20).Press().WaitPasses(20).Release().WaitPasses(20);
        s.MoveTo(190, 105).WaitPasses(20).Press().WaitPasses(20).Release().WaitPasses(20).Key(kKeyEsc);
        ScriptedDisplay run(s);
        EXPECT_EQ(RunTwoButtons(hot), c.expected) << "HotControl " << c.hot;
    }
}

TEST_F(ControlsTest, ExitButtonAcceptsTheRowBelowItsFrame) {
    DrawExitButton(20, 30);
    EXPECT_EQ(GetPixel(18, 27), 9);   // frame (x - 2, y - 3)
    EXPECT_EQ(GetPixel(54, 40), 9);   // frame (x + 34, y + 10)
    EXPECT_EQ(InkIn(22, 30, 53, 37).Empty(), false);
    EXPECT_TRUE(AllInkIs(22, 30, 53, 37, 14));
    struct Case {
        int x, y;
        bool fires;
    } cases[] = {{18, 27, true}, {54, 41, true}, {36, 41, true}, {17, 35, false}, {55, 35, false}, {36, 42, false}};
    for (const Case& c : cases) {
        HotControl hot;
        bool fired = false;
        Script s;
        s.MoveTo(c.x, c.y).WaitPasses(20).Press().WaitPasses(20).Release().WaitPasses(20).Key(kKeyEsc);
        ScriptedDisplay run(s);
        for (;;) {
            if (ExitButton(ReadPointer(), 20, 30, hot)) fired = true;
            if (PollScreenKey().Leaves()) break;
        }
        EXPECT_EQ(fired, c.fires) << c.x << "," << c.y;
    }
    // The highlight's outer rectangle is (x - 3, y - 4)-(x + 35, y + 11).
    HotControl hot;
    ScriptedDisplay run(Script().MoveTo(30, 33));
    ExitButton(ReadPointer(), 20, 30, hot);
    EXPECT_EQ(hot.value, kExitButtonId);
    EXPECT_EQ(GetPixel(17, 26), 4);
    EXPECT_EQ(GetPixel(55, 41), 4);
}

namespace {

// A slider 0..100 on a 200-pixel track from x = 100 at row 200, default 50.
SliderSpec TestSlider() { return LinearSlider(100, 200, 200, 0, 100, 50); }

// Runs the slider until Esc; returns how many passes changed the value.
int RunSlider(int& value, const std::function<void()>& onChange = {}) {
    const SliderSpec slider = TestSlider();
    DrawSlider(slider, value);
    int changes = 0;
    for (;;) {
        if (Slider(slider, ReadPointer(), value)) {
            ++changes;
            if (onChange) onChange();
        }
        if (PollScreenKey().Is(kKeyEsc)) return changes;
    }
}

}  // namespace

TEST_F(ControlsTest, SliderFollowsADragWithoutWaitingForRelease) {
    int value = 10;
    std::vector<int> seen;
    Script s;
    s.MoveTo(140, 200).WaitPasses(20).Press().WaitPasses(20).MoveTo(200, 203).WaitPasses(20).MoveTo(260, 197).WaitPasses(20);
    s.Call([&] { EXPECT_EQ(value, 80); }).Release().Key(kKeyEsc);
    ScriptedDisplay run(s);
    RunSlider(value, [&] { seen.push_back(value); });
    EXPECT_EQ(seen, (std::vector<int>{20, 50, 80}));
    // The thumb sits at the pointer's column, in colour 10; the old ones are gone.
    EXPECT_EQ(GetPixel(259, 195), 10);
    EXPECT_EQ(GetPixel(261, 205), 10);
    EXPECT_EQ(GetPixel(199, 195), 0);
    EXPECT_EQ(GetPixel(139, 195), 0);
    EXPECT_EQ(GetPixel(200, 200), 9);  // the track is whole again
}

TEST_F(ControlsTest, SliderRightClickSnapsToTheDefaultAnywhereOnTheTrack) {
    int value = 90;
    Script s;
    s.MoveTo(290, 201).WaitPasses(20).Press(kRightButton).WaitPasses(20).Release().Key(kKeyEsc);
    ScriptedDisplay run(s);
    EXPECT_EQ(RunSlider(value), 1);
    EXPECT_EQ(value, 50);
    EXPECT_EQ(GetPixel(199, 195), 10);
}

TEST_F(ControlsTest, SliderIgnoresPressesOutsideItsBandAndDrawsZeroInTheOffColour) {
    int value = 40;
    Script s;
    s.MoveTo(150, 220).WaitPasses(20).Press().WaitPasses(20).Release();  // below the band
    s.MoveTo(100, 205).WaitPasses(20).Press().WaitPasses(20).Release().Key(kKeyEsc);
    ScriptedDisplay run(s);
    EXPECT_EQ(RunSlider(value), 1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(GetPixel(99, 195), 2);
}

TEST_F(ControlsTest, TitleBarToggleHighlightsTheBandAndReportsPresses) {
    bool hot = false;
    DrawScreenFrame(9);
    DrawFrame(0, 20, 639, 20, 9);
    EXPECT_FALSE(TitleBarToggle(AtRow(10), hot));
    EXPECT_TRUE(hot);
    EXPECT_EQ(GetPixel(0, 0), 4);
    EXPECT_EQ(GetPixel(1, 1), 4);
    EXPECT_EQ(GetPixel(300, 20), 4);
    {
        ScriptedDisplay run(Script().Press());
        EXPECT_TRUE(TitleBarToggle(AtRow(10), hot));
        EXPECT_FALSE(TitleBarToggle(AtRow(20), hot));  // the band is y < 20
        EXPECT_TRUE(hot);                       // and leaving it is y > 20
    }
    EXPECT_FALSE(TitleBarToggle(AtRow(21), hot));
    EXPECT_FALSE(hot);
    EXPECT_EQ(GetPixel(0, 0), 9);
    EXPECT_EQ(GetPixel(1, 1), 0);
    DrawOnOffWord(200, true);
    EXPECT_TRUE(AllInkIs(200, 8, 240, 15, 14));
    DrawOnOffWord(200, false);
    EXPECT_FALSE(InkIn(200, 8, 240, 15).Empty());
    EXPECT_TRUE(AllInkIs(200, 8, 240, 15, 3));
}

namespace {

// Steps a counter with a step button at (152, 100) until Esc.
int RunStepButton() {
    DrawStepButton(152, 100, StepDirection::Down);
    int steps = 0;
    for (;;) {
        if (StepButtonPressed(152, 100, ReadPointer())) {
            ++steps;
            StepButtonWait();
        }
        if (PollScreenKey().Is(kKeyEsc)) return steps;
    }
}

}  // namespace

TEST_F(ControlsTest, StepButtonRepeatsEightTimesASecondWithTheRightButton) {
    Script s;
    s.MoveTo(160, 106).WaitPasses(20).Press(kRightButton).WaitMs(1000).Release().Key(kKeyEsc);
    ScriptedDisplay run(s);
    const int steps = RunStepButton();
    EXPECT_GE(steps, 8);
    EXPECT_LE(steps, 9);
}

TEST_F(ControlsTest, StepButtonStepsOncePerLeftClickAndOnlyInsideItsFrame) {
    Script s;
    s.MoveTo(160, 106).WaitPasses(20).Press().WaitMs(1000).Release().WaitPasses(20);
    s.Press().WaitPasses(20).Release().WaitPasses(20);
    s.MoveTo(152, 106).WaitPasses(20).Press().WaitPasses(20).Release().WaitPasses(20);  // on the frame itself
    s.Key(kKeyEsc);
    ScriptedDisplay run(s);
    EXPECT_EQ(RunStepButton(), 2);
    EXPECT_EQ(GetPixel(152, 100), 9);
    EXPECT_EQ(GetPixel(169, 113), 9);
    EXPECT_EQ(GetPixel(160, 108), 9);  // the arrow's shaft
}

TEST_F(ControlsTest, TextToggleShowsItsStateByColour) {
    SetTextStyle(DefaultFont, HorizDir, 1);
    DrawTextToggle(300, 300, "REALDRAW", true, 12);
    EXPECT_FALSE(InkIn(300, 300, 363, 307).Empty());
    EXPECT_TRUE(AllInkIs(300, 300, 363, 307, 12));
    DrawTextToggle(300, 300, "REALDRAW", false, 12);
    EXPECT_TRUE(AllInkIs(300, 300, 363, 307, 8));
}

TEST_F(ControlsTest, ScreenKeysAreUpperCasedAndExtendedKeysRead) {
    ScriptedDisplay run(Script().Key('s').ExtendedKey(59).ExtendedKey(72).Key(13).Key(27));
    EXPECT_TRUE(PollScreenKey().Is('S'));
    EXPECT_TRUE(PollScreenKey().AsksHelp());
    const ScreenKey up = PollScreenKey();
    EXPECT_TRUE(up.extended);
    EXPECT_FALSE(up.Is(72));  // the scan code is not taken for the letter 'H'
    EXPECT_TRUE(PollScreenKey().Leaves());
    EXPECT_TRUE(PollScreenKey().Leaves());
    EXPECT_TRUE(PollScreenKey().None());
}

TEST_F(ControlsTest, FullRedrawSkeletonDrawsFrameTitleAndExitAndResetsTheHotState) {
    HotControl hot;
    hot.value = 3;
    bool titleHot = true;
    PutPixel(300, 300, 12);
    BeginScreenRedraw("Smoothing", 260);
    EXPECT_TRUE(MouseHidden());
    EndScreenRedraw(hot, titleHot);
    EXPECT_EQ(hot.value, 0);
    EXPECT_FALSE(titleHot);
    EXPECT_FALSE(MouseHidden());
    EXPECT_EQ(GetPixel(300, 300), 0);
    EXPECT_EQ(GetPixel(0, 479), 9);
    EXPECT_EQ(GetPixel(320, 20), 9);
    EXPECT_TRUE(AllInkIs(260, 8, 340, 15, 11));
    EXPECT_FALSE(InkIn(260, 8, 340, 15).Empty());
    EXPECT_EQ(GetPixel(18, 27), 9);  // the Exit button's frame at (20, 30)
    EXPECT_TRUE(AllInkIs(22, 30, 53, 37, 14));
}
