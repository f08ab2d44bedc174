// The build's progress screen: what it draws at each stage and how it
// cancels.
#include <gtest/gtest.h>

#include "platform/display.h"
#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/scripted_display.h"
#include "screens/build_progress_screen.h"
#include "ui/screen_probe.h"

namespace {
class BuildProgressScreenTest : public ::testing::Test {
protected:
    void SetUp() override { FreshScreen(); }
    BuildProgressScreen screen;
};
}  // namespace

TEST_F(BuildProgressScreenTest, DrawsTitleNamesAndTableVoice) {
    ScriptedDisplay run{Script()};
    screen.Begin("choir_4.wav", 3, "Choir");
    EXPECT_EQ(GetPixel(0, 0), 9);    // screen frame
    EXPECT_EQ(GetPixel(320, 20), 9);  // title band line
    const Ink title = InkIn(180, 8, 500, 15);
    EXPECT_FALSE(title.Empty());
    EXPECT_TRUE(AllInkIs(180, 8, 500, 15, 11));
    EXPECT_FALSE(InkIn(30, 120, 300, 127).Empty());  // "File : choir_4.wav"
    EXPECT_FALSE(InkIn(30, 150, 300, 157).Empty());  // "Instrument name : Choir"
    EXPECT_FALSE(InkIn(200, 200, 380, 209).Empty()); // "Making sample table for voice no."

    screen.TableVoice(7);
    const Ink number = InkIn(390, 198, 410, 214);
    ASSERT_FALSE(number.Empty());
    EXPECT_TRUE(AllInkIs(390, 198, 410, 214, 14));
    screen.TableVoice(12);
    screen.TablesDone();
    EXPECT_TRUE(InkIn(200, 198, 420, 214).Empty());  // number and text erased
}

TEST_F(BuildProgressScreenTest, RateNoteAndTheBarGrowToTheEnd) {
    ScriptedDisplay run{Script()};
    screen.Begin("a.wav", 1, "");
    screen.TablesDone();
    screen.StartBlocks(44100, "F-4", 10);
    EXPECT_FALSE(InkIn(30, 40, 200, 47).Empty());
    EXPECT_FALSE(InkIn(30, 60, 300, 67).Empty());
    EXPECT_FALSE(InkIn(30, 80, 200, 87).Empty());
    EXPECT_EQ(GetPixel(20, 450), 9);
    EXPECT_EQ(GetPixel(224, 460), 9);
    for (int k = 1; k <= 10; ++k) screen.ProgressMark(20 * k);  // as a 10-block build reports them
    // 10 % steps: marks at x = 2 * 10k + 22, rows 452..458, in yellow.
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(GetPixel(20 * k + 22, 452), 14) << k;
        EXPECT_EQ(GetPixel(20 * k + 22, 458), 14) << k;
    }
    EXPECT_EQ(GetPixel(222, 455), 14);
    EXPECT_EQ(GetPixel(32, 455), 0);  // between marks
}

TEST_F(BuildProgressScreenTest, EscCancelsOtherKeysAreConsumed) {
    ScriptedDisplay run(Script().Key('a').WaitPasses(3).Key(kKeyEsc));
    screen.Begin("a.wav", 1, "");
    int polls = 0;
    while (!screen.CancelRequested()) ASSERT_LT(++polls, 100);
    EXPECT_GE(polls, 2);
    EXPECT_FALSE(KeyWaiting());
}

TEST_F(BuildProgressScreenTest, CloseRequestCancels) {
    ScriptedDisplay run(Script().WaitPasses(2).Close());
    int polls = 0;
    while (!screen.CancelRequested()) ASSERT_LT(++polls, 100);
    EXPECT_TRUE(CloseRequested());  // left for the program to see
    // The Esc of the request is left too, so the screen that started the
    // build (a preview's editor) leaves as on Esc.
    ASSERT_TRUE(KeyWaiting());
    EXPECT_EQ(ReadKey(), kKeyEsc);
    EXPECT_TRUE(screen.CancelRequested());  // until the program takes the request
}
