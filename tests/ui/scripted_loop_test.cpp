// A small polling loop, written the way the screens are, driven by the
// scripted display: pointer, buttons, keys, virtual delays, a close request,
// and a loop that outlives its script.
#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/scripted_display.h"
#include "screen_probe.h"
#include "ui/drawing.h"
#include "ui/graphics.h"
#include "ui/mouse.h"

namespace {
// A button (100,100)-(180,120) that fills a red bar when released over it,
// a right-button dot at the pointer, typed letters drawn in a row, Esc or
// Enter leaves. Returns the number of clicks.
int RunTinyScreen() {
    HideMouse();
    ClearScreen();
    DrawScreenFrame(9);
    DrawFrame(100, 100, 180, 120, 9);
    ShowMouse();
    int clicks = 0;
    int typed = 0;
    for (;;) {
        const int x = MouseX(), y = MouseY();
        if (MouseButton(1) && x >= 100 && x <= 180 && y >= 100 && y <= 120) {
            while (MouseAnyButton()) {
            }
            ++clicks;
            HideMouse();
            SetFillStyle(SolidFill, 4);
            Bar(100 + clicks * 10, 130, 105 + clicks * 10, 140);
            ShowMouse();
        }
        if (MouseButton(2)) PutPixel(x, y, 14);
        if (KeyPressed()) {
            const int key = ReadKey();
            if (key == kKeyEsc || key == kKeyEnter) return clicks;
            if (key == 0) {
                if (ReadKey() == kScanF1) Delay(125);
                continue;
            }
            SetTextStyle(DefaultFont, HorizDir, 1);
            SetColor(11);
            OutTextXY(20 + 8 * typed++, 300, std::string(1, static_cast<char>(key)));
        }
    }
}
}  // namespace

TEST(ScriptedLoop, DrivesAScreenWithPointerAndKeys) {
    FreshScreen();
    ScriptedDisplay run(Script()
                            .Click(140, 110)
                            .WaitPasses(5)
                            .MoveTo(150, 115)
                            .Press()
                            .WaitPasses(3)
                            .MoveTo(300, 300)  // moved off before releasing: still a click
                            .WaitPasses(3)
                            .Release()
                            .WaitPasses(5)
                            .MoveTo(400, 50)
                            .Press(2)
                            .WaitPasses(10)
                            .Release()
                            .Text("Ok")
                            .ExtendedKey(kScanF1)
                            .WaitMs(100)
                            .Key(kKeyEnter));
    EXPECT_EQ(RunTinyScreen(), 2);
    EXPECT_TRUE(run.Finished());
    EXPECT_EQ(GetPixel(110, 135), 4);
    EXPECT_EQ(GetPixel(120, 135), 4);
    EXPECT_EQ(GetPixel(130, 135), 0);
    EXPECT_EQ(GetPixel(400, 50), 14);
    EXPECT_FALSE(InkIn(20, 300, 35, 307).Empty());
    EXPECT_TRUE(AllInkIs(20, 300, 35, 307, 11));
    EXPECT_TRUE(InkIn(36, 300, 60, 307).Empty());  // the F1 key typed nothing
    EXPECT_GE(NowMs(), 125u);                      // F1's delay, virtual
    EXPECT_FALSE(MouseHidden());
}

TEST(ScriptedLoop, CloseRequestLeavesAsEscDoes) {
    FreshScreen();
    ScriptedDisplay run(Script().WaitPasses(20).Close());
    EXPECT_EQ(RunTinyScreen(), 0);
    EXPECT_TRUE(ConsumeCloseRequest());
    EXPECT_FALSE(CloseRequested());
}

TEST(ScriptedLoop, AScreenThatOutlivesItsScriptFailsInsteadOfHanging) {
    FreshScreen();
    ScriptedDisplay run(Script().Click(140, 110), 200);
    EXPECT_THROW(RunTinyScreen(), ScriptExhausted);
    EXPECT_TRUE(run.Finished());
    EXPECT_LT(run.Passes(), 2000);
}

TEST(ScriptedLoop, DelaysAndWaitingForAKeyAreVirtual) {
    ScriptedDisplay run(Script().WaitMs(5000).Key('x'), 50);
    const std::uint64_t start = NowMs();
    EXPECT_EQ(ReadKey(), 'x');  // the idle passes move the clock to the key
    EXPECT_GE(NowMs() - start, 5000u);
    Delay(60000);
    EXPECT_GE(NowMs() - start, 65000u);
}
