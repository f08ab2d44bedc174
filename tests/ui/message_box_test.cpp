// ConfirmBox: its answers by mouse and key, presses elsewhere, and its look.
#include <gtest/gtest.h>

#include "platform/key_codes.h"
#include "platform/pointer.h"
#include "platform/scripted_display.h"
#include "screen_probe.h"
#include "ui/drawing.h"
#include "ui/message_box.h"
#include "ui/mouse.h"

namespace {

// Runs ConfirmBox against scripted pointer and key input, then checks its answer and its pixels.
// Each test creates the ScriptedDisplay before the call, because the box polls in its own loop and
// the script feeds that loop until an answer ends it. Probe rows are offsets from the box's top,
// kTop.
constexpr int kTop = 150;

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartGraphics();
        MouseReset();
        FreshScreen();
    }
};

}  // namespace

TEST_F(MessageBoxTest, AnswersByMouseAndKey) {
    struct Case {
        const char* what;
        Script script;
        bool answer;
    };
    // The Ok frame spans columns 200 to 300 and Cancel 340 to 440, so column 320 falls in the gap
    // between them, and row kTop + 90 lies below both, whose frames end at kTop + 80.
    Case cases[] = {
        {"left press on Ok", Script().MoveTo(250, kTop + 65).WaitPasses(10).Press(kLeftButton), true},
        {"right press on Ok", Script().MoveTo(200, kTop + 50).WaitPasses(10).Press(kRightButton), true},
        {"middle press on Ok", Script().MoveTo(300, kTop + 80).WaitPasses(10).Press(kMiddleButton), true},
        {"press on Cancel", Script().MoveTo(400, kTop + 60).WaitPasses(10).Press(kLeftButton), false},
        {"Enter", Script().MoveTo(10, 10).Key(kKeyEnter), true},
        {"Esc", Script().MoveTo(250, kTop + 65).Key(kKeyEsc), false},
        {"presses elsewhere, then Esc",
         Script().MoveTo(320, kTop + 65).WaitPasses(10).Press().WaitPasses(20).Release().MoveTo(250, kTop + 90)
             .WaitPasses(10).Press().WaitPasses(20).Release().Key('y').ExtendedKey(28).Key(kKeyEsc),
         false},
    };
    for (Case& c : cases) {
        ScriptedDisplay run(c.script);
        EXPECT_EQ(ConfirmBox(kTop, "Exit Progam ?"), c.answer) << c.what;
        // A press is answered with the button still down, and it would otherwise carry over into
        // the next case.
        ClearPointerButtons();
    }
}

TEST_F(MessageBoxTest, AnswersOnThePressWithoutWaitingForTheRelease) {
    // The release comes 50 passes after the press, so an unfinished script and a held button show
    // that the press alone answered.
    ScriptedDisplay run(Script().MoveTo(250, kTop + 65).WaitPasses(10).Press().WaitPasses(50).Release());
    EXPECT_TRUE(ConfirmBox(kTop, "Exit Progam ?"));
    EXPECT_FALSE(run.Finished());
    EXPECT_TRUE(MouseAnyButton());
}

TEST_F(MessageBoxTest, DrawsShadowBoxQuestionAndButtons) {
    ScriptedDisplay run(Script().MoveTo(10, 10).WaitPasses(5).Key(kKeyEsc));
    ConfirmBox(kTop, "Exit Progam ?");
    EXPECT_EQ(GetPixel(525, kTop + 105), 8);  // shadow
    EXPECT_EQ(GetPixel(521, kTop + 5), 8);
    EXPECT_EQ(GetPixel(520, kTop + 4), 0);    // the box covers the shadow's corner
    EXPECT_EQ(GetPixel(121, kTop + 1), 9);
    EXPECT_EQ(GetPixel(123, kTop + 3), 9);
    EXPECT_EQ(GetPixel(122, kTop + 2), 0);
    EXPECT_EQ(GetPixel(200, kTop + 50), 9);
    EXPECT_EQ(GetPixel(440, kTop + 80), 9);
    // The question, bold, centred on column 320 in the size-2 default font.
    const Ink question = InkIn(124, kTop + 10, 516, kTop + 40);
    EXPECT_TRUE(AllInkIs(124, kTop + 10, 516, kTop + 40, 11));
    // 13 characters of 16 columns make 208, so the text cells fill columns 216 to 423 and the
    // right bound of 424 allows one more.
    const int width = 13 * 16;
    EXPECT_GE(question.left, 320 - width / 2);
    EXPECT_LE(question.right, 320 - width / 2 + width);
    EXPECT_EQ(question.top, kTop + 15);
    EXPECT_TRUE(AllInkIs(201, kTop + 51, 299, kTop + 79, 10));
    EXPECT_FALSE(InkIn(235, kTop + 58, 266, kTop + 73).Empty());
    EXPECT_FALSE(InkIn(344, kTop + 58, 439, kTop + 73).Empty());
}

TEST_F(MessageBoxTest, HighlightFollowsThePointer) {
    Script s;
    // The checks run as script steps inside ConfirmBox's loop, because the highlight has to be
    // seen before the box returns.
    s.MoveTo(250, kTop + 65).WaitPasses(10).Call([] {
        EXPECT_EQ(GetPixel(200, kTop + 50), 12);
        EXPECT_EQ(GetPixel(199, kTop + 49), 12);
    });
    s.MoveTo(390, kTop + 65).WaitPasses(10).Call([] {
        EXPECT_EQ(GetPixel(200, kTop + 50), 9);
        EXPECT_EQ(GetPixel(199, kTop + 49), 0);
        EXPECT_EQ(GetPixel(339, kTop + 49), 12);
    });
    s.Key(kKeyEsc);
    ScriptedDisplay run(s);
    EXPECT_FALSE(ConfirmBox(kTop, "Exit Progam ?"));
}
