// The band width screen driven by scripted mouse and keys: the drag rules of
// the voice grid, presses outside it, the switch, and an edit that reaches
// the rendered sound.
#include <gtest/gtest.h>

#include "global_effect_support.h"
#include "params/envelope.h"
#include "params/param_layout.h"
#include "screens/global/band_width_screen.h"
#include "support/scratch_dir.h"
#include "ui/screen_probe.h"

namespace {

// The same layout aims the scripted drags and locates the pixels read back, so both refer to the
// same cells.
const VoiceCellLayout& Cells() { return kLargeVoiceCellsExact; }
// Voices count from 1. The result refers into the global gParams, so a test sets a flag through it
// before the run and reads through it what the screen left there.
std::uint8_t& Flag(int v) { return gParams.BandWidthParams[BandWidthBytes::VoiceFlag(v)]; }

// Finishes the script with the leaving steps and plays it against the screen. Everything a test
// wants done must be in the script before this call, because Leave() adds to its end.
void RunWith(Script& s) {
    Leave(s);
    ScriptedDisplay run(s);
    BandWidthScreen();
    EXPECT_TRUE(run.Finished());
}

class BandWidthScreenTest : public ScreenTest {};

}  // namespace

// The cells after the first start as 1, 0, 1, 0, which tells painting from flipping: with a first
// flag of 1 they must all end at 0, where flipping each would leave 0, 1, 0, 1.
TEST_F(BandWidthScreenTest, LeftDragPaintsTheOppositeOfTheFirstCellsFlag) {
    struct Case {
        int firstFlag;
        int painted;
    } cases[] = {{1, 0}, {0, 1}};
    for (const Case& c : cases) {
        // gParams outlives a case, so each one starts from cleared parameters.
        ClearAllParams();
        Flag(1) = static_cast<std::uint8_t>(c.firstFlag);
        Flag(2) = 1;
        Flag(3) = 0;
        Flag(4) = 1;
        Flag(5) = 0;
        Flag(6) = 1;
        Script s;
        DragOverCells(s, Cells(), {1, 2, 3, 4, 5});
        RunWith(s);
        for (int v = 1; v <= 5; ++v) EXPECT_EQ(Flag(v), c.painted) << "voice " << v << ", first flag " << c.firstFlag;
        // Voice 6 starts at 1, so painting 0 one cell too far would show here.
        EXPECT_EQ(Flag(6), 1) << "a voice the drag never crossed";
    }
}

// Voice 9 starts switched on, so the left button's rule would paint 0 from it; the right button
// must still leave 1 in all four cells.
TEST_F(BandWidthScreenTest, RightDragSwitchesEveryCrossedCellOn) {
    for (int v = 1; v <= 16; ++v) Flag(v) = 0;
    Flag(9) = 1;
    Script s;
    DragOverCells(s, Cells(), {9, 10, 11, 12}, kRightButton);
    RunWith(s);
    for (int v = 9; v <= 12; ++v) EXPECT_EQ(Flag(v), 1) << "voice " << v;
    EXPECT_EQ(Flag(13), 0);
}

// Column x = 59 holds voice 9 in the second row and voice 17 in the third, eight voices to a row.
// Rows 325 and 326 are the two sides of the grid's lower edge with 16 voices.
TEST_F(BandWidthScreenTest, PressesOutsideTheGridsRowsChangeNothing) {
    struct Case {
        bool large;
        int x, y;
        int voice;  // the voice flipped, 0 for none
    } cases[] = {
        {false, 59, 326, 0},   // below the second row with 16 voices
        {false, 59, 340, 0},
        {false, 59, 325, 9},   // the last row of the cells
        {false, 94, 265, 0},   // between two columns
        {false, 59, 283, 0},   // between two rows
        {true, 59, 340, 17},   // with 32 voices the third row takes it
        {true, 59, 416, 0},
    };
    for (const Case& c : cases) {
        ClearAllParams();
        SetVoiceGrid(c.large);
        // Copied after the grid is set, so that nothing the setup writes counts as a change made
        // by the press.
        const InstrumentParams before = gParams;
        Script s;
        HoldClick(s, c.x, c.y);
        RunWith(s);
        const auto changed = ChangedBytes(before, gParams);
        if (c.voice == 0) {
            EXPECT_TRUE(changed.empty()) << c.x << "," << c.y;
        } else {
            EXPECT_NE(Flag(c.voice), before.BandWidthParams[BandWidthBytes::VoiceFlag(c.voice)]) << c.x << "," << c.y;
            // The comparison covers the whole instrument: a hit may alter the flag's byte and no
            // other.
            EXPECT_EQ(changed.size(), 1u) << c.x << "," << c.y;
        }
    }
}

TEST_F(BandWidthScreenTest, TheSwitchAndItsStateText) {
    struct Case {
        int presses;
        bool on;
    } cases[] = {{1, true}, {2, false}};
    for (const Case& c : cases) {
        for (const bool byKey : {true, false}) {
            ClearAllParams();
            Script s;
            for (int i = 0; i < c.presses; ++i) {
                if (byKey) {
                    s.WaitPasses(5).Key('b');
                } else {
                    HoldClick(s, 300, 10);
                }
            }
            // The pointer leaves the switch before the text is read. The check runs while the
            // screen is still up, since the script is played inside RunWith().
            s.MoveTo(300, 300).WaitPasses(kHoldPasses).Call([&] {
                // Some ink must be there, so that a blank area cannot pass for text of the right
                // colour.
                EXPECT_EQ(InkIn(350, 8, 400, 16).Empty(), false);
                EXPECT_TRUE(AllInkIs(350, 8, 400, 16, c.on ? 14 : 3)) << c.presses << (byKey ? " keys" : " clicks");
            });
            RunWith(s);
            EXPECT_EQ(gParams.BandWidthParams[BandWidthBytes::kOn] != 0, c.on) << c.presses << (byKey ? " keys" : " clicks");
        }
    }
}

// Voice 1 is on and voice 2 off, with the same setup otherwise, so the differing colours come from
// the flag: 9 beside the cell and 10 inside it when on, 1 and 8 when off.
TEST_F(BandWidthScreenTest, CellsShowTheirFlags) {
    MakeSounding(1, 4);
    MakeSounding(2, 4);
    Flag(1) = 1;
    Flag(2) = 0;
    Script s;
    s.WaitPasses(5).Call([] {
        const int x0 = CellOriginX(Cells(), 1), y0 = CellOriginY(Cells(), 1);
        EXPECT_EQ(GetPixel(x0 - 1, y0 + 10), 9);
        EXPECT_TRUE(AllInkIs(x0, y0, x0 + 64, y0 + 30, 10));
        EXPECT_FALSE(InkIn(x0, y0, x0 + 64, y0 + 30).Empty());
        const int x1 = CellOriginX(Cells(), 2), y1 = CellOriginY(Cells(), 2);
        EXPECT_EQ(GetPixel(x1 - 1, y1 + 10), 1);
        EXPECT_TRUE(AllInkIs(x1, y1, x1 + 64, y1 + 30, 8));
        EXPECT_TRUE(AllInkIs(x1 + 18, y1 - 12, x1 + 40, y1 - 2, 8));
        EXPECT_EQ(GetPixel(19, 232), 1);
        EXPECT_EQ(GetPixel(617, 333), 1);
        CheckShot("band-width-screen");
    });
    RunWith(s);
}

TEST_F(BandWidthScreenTest, AnEditedEnvelopeChangesTheSoundOnlyForTheVoicesSwitchedOn) {
    ShortInstrument();
    ScratchDir dir;
    const InstrumentParams original = SavedImage(dir.Path("original.kvx"));
    // On (every voice is switched on by default), the envelope's first point dragged down.
    Script s;
    s.WaitPasses(5).Key('B');
    // The waits between moving, pressing and releasing give the screen passes in which to see each
    // step of the drag.
    s.MoveTo(20, 50).WaitPasses(kHoldPasses).Press().WaitPasses(kHoldPasses);
    s.MoveTo(20, 150).WaitPasses(kHoldPasses).Release().WaitPasses(kHoldPasses);
    RunWith(s);
    const InstrumentParams edited = SaveThroughDialog(dir.Path("edited.kvx"));
    const auto changed = ChangedBytes(original, edited);
    EXPECT_FALSE(changed.empty());
    // The edit may reach the band width block only, so the difference in sound below comes from
    // there.
    EXPECT_TRUE(OnlyInside(changed, edited, edited.BandWidthParams));
    EXPECT_NE(RenderedFile(edited), RenderedFile(original));

    // The same effect with both voices switched off again sounds as before.
    gParams = edited;
    Script off;
    // Both flags are 1 here, so a left drag starting on voice 1 paints 0 over the two.
    DragOverCells(off, Cells(), {1, 2});
    RunWith(off);
    const InstrumentParams voicesOff = SaveThroughDialog(dir.Path("off.kvx"));
    // The effect itself is still on and the edited envelope is kept, so the equal render below is
    // due to the voices' flags alone.
    EXPECT_EQ(voicesOff.BandWidthParams[BandWidthBytes::kOn], 1);
    EXPECT_EQ(RenderedFile(voicesOff), RenderedFile(original));
}
