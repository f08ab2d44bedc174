// Choosing the display and the scripted backend's own rules.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/pointer.h"
#include "platform/scripted_display.h"

TEST(Display, RunsHeadlessWithTheDummyVideoDriver) {
    // The test entry sets SDL_VIDEODRIVER=dummy.
    OpenDisplay();
    EXPECT_EQ(CurrentDisplayKind(), DisplayKind::Headless);
    CloseDisplay();
    EXPECT_EQ(CurrentDisplayKind(), DisplayKind::Headless);
}

TEST(Display, AScriptReplacesTheBackendForItsLifetime) {
    {
        ScriptedDisplay run{Script()};
        EXPECT_EQ(CurrentDisplayKind(), DisplayKind::Scripted);
        OpenDisplay();  // keeps the script
        EXPECT_EQ(CurrentDisplayKind(), DisplayKind::Scripted);
    }
    // The destructor at the end of the block takes the script out, and the headless backend
    // answers again.
    EXPECT_EQ(CurrentDisplayKind(), DisplayKind::Headless);
}

TEST(ScriptedDisplay, StepsWaitForPassesAndVirtualTime) {
    ScriptedDisplay run(Script().MoveTo(10, 20).WaitPasses(3).MoveTo(30, 40).WaitMs(1000).Press(kRightButton));
    EXPECT_EQ(ReadPointer().x, 10);  // pass 1
    EXPECT_EQ(ReadPointer().x, 10);  // pass 2
    EXPECT_EQ(ReadPointer().x, 10);  // pass 3
    EXPECT_EQ(ReadPointer().x, 30);  // pass 4: three passes after the wait began
    EXPECT_EQ(ReadPointer().buttons, 0u);
    // The delay alone is 1 ms short of the 1000 ms wait; the polls around it have to make up the
    // rest.
    Delay(999);
    EXPECT_EQ(ReadPointer().buttons, kRightButton);
    EXPECT_TRUE(run.Finished());
}

TEST(ScriptedDisplay, ChecksRunAtTheirPointInTheScript) {
    // Stays -1 if the callback never runs; 0 means it ran after 'a' had been taken.
    int seen = -1;
    ScriptedDisplay run(Script().Key('a').WaitPasses(1).Call([&] { seen = KeyWaiting() ? 1 : 0; }));
    EXPECT_EQ(ReadKey(), 'a');
    // This further poll supplies the pass that the script waits for before its callback.
    KeyPressed();
    EXPECT_EQ(seen, 0);
}

TEST(ScriptedDisplay, WaitingForAKeyThatNeverComesThrows) {
    // The limit of 100 passes turns an endless wait into an exception.
    ScriptedDisplay run(Script(), 100);
    EXPECT_THROW(ReadKey(), ScriptExhausted);
    EXPECT_LE(run.Passes(), 102);
}

TEST(ScriptedDisplay, ADelayLoopAlsoEnds) {
    ScriptedDisplay run(Script(), 100);
    // Delay counts toward the limit as well, so a loop that polls no input can't hang the run.
    EXPECT_THROW(
        for (;;) Delay(10), ScriptExhausted);
}
