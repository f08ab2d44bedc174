// What the four effect screens have in common: F1 opens the help viewer on
// each one's topic and the screen is drawn anew afterwards; Esc, Enter and
// the Exit button leave.
#include <gtest/gtest.h>

#include "global_effect_support.h"
#include "screens/global/flanger_screen.h"
#include "screens/global/resonance_screen.h"
#include "screens/global/smoothing_screen.h"
#include "screens/global/band_width_screen.h"
#include "ui/screen_probe.h"
#include "ui/screen_runner.h"

namespace {

// One row per screen, so each test below runs the same steps on all of them. The exit position is
// the button's corner, and clicks are aimed a little inside it.
struct EffectScreen {
    const char* name;
    void (*run)();
    int topic;
    int exitX, exitY;
    const VoiceCellLayout* cells;  // none on the flanger screen
};

const EffectScreen kScreens[] = {
    {"resonance", ResonanceScreen, 8, 400, 33, &kSmallVoiceCells},
    {"smoothing", SmoothingScreen, 9, 20, 30, &kLargeVoiceCells},
    {"flanger", FlangerScreen, 10, 260, 46, nullptr},
    {"band-width", BandWidthScreen, 11, 20, 30, &kLargeVoiceCellsExact},
};

// -1 stands for "no viewer opened". It is a global because the viewer is installed as a plain
// function and has no other place to report to.
int gTopicShown = -1;

// A viewer that leaves the screen black, as a real one leaves it covered.
void RecordingViewer(int topic) {
    gTopicShown = topic;
    ClearScreen();
}

class EffectScreensTest : public ScreenTest {
protected:
    void TearDown() override {
        // The viewer is set globally, so it is taken out again before later tests can press F1
        // into it.
        SetHelpViewer(nullptr);
        ScreenTest::TearDown();
    }
};

}  // namespace

TEST_F(EffectScreensTest, F1OpensTheScreensTopicAndRedrawsTheScreen) {
    SetHelpViewer(RecordingViewer);
    for (const EffectScreen& e : kScreens) {
        // Reset for each screen, or a topic left by the previous one could hide an F1 that opened
        // nothing.
        gTopicShown = -1;
        std::vector<std::uint8_t> before;
        Script s;
        s.WaitPasses(5).Call([&] { before = Snapshot(); });
        s.ExtendedKey(kScanF1).WaitPasses(20).Call([&] {
            EXPECT_EQ(gTopicShown, e.topic) << e.name;
            // The viewer blackened the whole screen, so any part not drawn again differs from the
            // first snapshot.
            EXPECT_TRUE(Snapshot() == before) << e.name << " drawn anew in full";
        });
        Leave(s);
        ScriptedDisplay run(s);
        e.run();
        EXPECT_TRUE(run.Finished()) << e.name;
    }
}

TEST_F(EffectScreensTest, EscEnterAndExitLeave) {
    for (const EffectScreen& e : kScreens) {
        for (int way = 0; way < 3; ++way) {
            // No Leave here: the way being tried must end the screen by itself.
            Script s;
            s.WaitPasses(5);
            if (way == 0) s.Key(kKeyEsc);
            if (way == 1) s.Key(kKeyEnter);
            if (way == 2) s.MoveTo(e.exitX + 8, e.exitY + 5).WaitPasses(kHoldPasses).Press().WaitPasses(kHoldPasses).Release();
            ScriptedDisplay run(s);
            e.run();
            EXPECT_TRUE(run.Finished()) << e.name << ", way " << way;
        }
    }
}

TEST_F(EffectScreensTest, ThirtyTwoVoicesFillFourRowsOfCells) {
    for (const EffectScreen& e : kScreens) {
        if (e.cells == nullptr) continue;
        for (const bool large : {false, true}) {
            ClearAllParams();
            SetVoiceGrid(large);
            // All 32 voices sound in both passes, so only the grid decides whether voice 32 is
            // drawn.
            MakeSounding(32, 3);
            const VoiceCellLayout& l = *e.cells;
            Script s;
            s.WaitPasses(5).Call([&] {
                const int bottom = large ? l.boxBottom32 : l.boxBottom16;
                EXPECT_EQ(GetPixel(l.boxX1, bottom), 1) << e.name;
                EXPECT_EQ(GetPixel(l.boxX2, bottom), 1) << e.name;
                const int x = CellOriginX(l, 32), y = CellOriginY(l, 32);
                // The cell's inside, without its frame, must hold ink with the large grid and be
                // blank with the small one, where voice 32 has no cell.
                EXPECT_EQ(InkIn(x + 1, y + 1, x + l.frameX2 - 1, y + l.frameY2 - 1).Empty(), !large) << e.name;
                if (large) CheckShot(std::string("32-voices-") + e.name);
            });
            Leave(s);
            ScriptedDisplay run(s);
            e.run();
            EXPECT_TRUE(run.Finished()) << e.name;
        }
    }
}
