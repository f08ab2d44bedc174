// The whole run's progress: the terminal line's text and the window's screen.
#include <gtest/gtest.h>

#include "platform/key_codes.h"
#include "platform/scripted_display.h"
#include "shell/run_progress.h"
#include "shell/terminal_progress.h"
#include "ui/screen_probe.h"

namespace {

TEST(RunPercent, CountsBlocksOrFilesWhenThereAreNoBlocks) {
    EXPECT_EQ(RunPercent({3, 12, 425, 1000}), 42);
    EXPECT_EQ(RunPercent({12, 12, 1000, 1000}), 100);
    EXPECT_EQ(RunPercent({1, 4, 0, 0}), 25);
    EXPECT_EQ(RunPercent({0, 0, 0, 0}), 100);
}

TEST(ProgressLine, LabelBarPercentAndMinutes) {
    EXPECT_EQ(ProgressLine("3 of 12 files", 42, 75),
              "3 of 12 files [############                  ]  42% 1:15");
    EXPECT_EQ(ProgressLine("a.wav", 100, 0), "a.wav [##############################] 100% 0:00");
}

TEST(RunProgressScreen, ShowsFilesFinishedAndABarForAllBlocks) {
    FreshScreen();
    ScriptedDisplay run{Script()};
    RunProgressScreen screen("12 builds, 4 at once", 44100, "C-4");
    screen.Show({0, 12, 0, 1000});
    EXPECT_FALSE(InkIn(30, 120, 300, 127).Empty());  // "File : 0 of 12 files finished"
    EXPECT_FALSE(InkIn(30, 150, 300, 157).Empty());  // "Instrument name : 12 builds, 4 at once"
    EXPECT_EQ(GetPixel(20, 450), 9);                 // the bar's frame
    screen.Show({0, 12, 500, 1000});
    EXPECT_EQ(GetPixel(22 + 100, 455), 14);  // 50 %: marks up to x = 100
    EXPECT_EQ(GetPixel(22 + 98, 455), 14);
    EXPECT_EQ(GetPixel(22 + 102, 455), 0);
    // A finished file redraws the screen with the marks so far.
    screen.Show({1, 12, 600, 1000});
    EXPECT_EQ(GetPixel(22 + 120, 455), 14);
    EXPECT_EQ(GetPixel(22 + 2, 455), 14);
    EXPECT_EQ(GetPixel(22 + 122, 455), 0);
    EXPECT_FALSE(screen.CancelRequested());
}

TEST(RunProgressScreen, EscCancels) {
    FreshScreen();
    ScriptedDisplay run{Script().Key(kKeyEsc)};
    RunProgressScreen screen("2 builds, 2 at once", 44100, "C-4");
    screen.Show({0, 2, 0, 10});
    bool cancelled = false;
    for (int i = 0; i < 5 && !cancelled; ++i) cancelled = screen.CancelRequested();
    EXPECT_TRUE(cancelled);
}

}  // namespace
