// The start screen driven by scripted mouse and keys: cell codes, marking,
// copying and combining, "C", the keys, the exit question and close requests.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "params/param_layout.h"
#include "platform/key_codes.h"
#include "params/voice_routines.h"
#include "platform/keyboard.h"
#include "screen_test_support.h"
#include "screens/global/start_screen.h"
#include "screens/global/voice_thumbnail.h"
#include "ui/screen_probe.h"

namespace {

// The centre of a voice's cell.
int CellX(const VoiceGrid& g, int voice) { return g.X0(voice - 1) + 64; }
// Voices count from 1 but the grid's cells from 0, hence the voice - 1 here and in CellX.
int CellY(const VoiceGrid& g, int voice) { return g.Y0(voice - 1) + g.cellHeight / 2; }

// Worked out afresh from gParams on each call, so it follows a change made by SetVoiceGrid.
VoiceGrid Grid() { return GridForVoiceCount(VoiceLimit(gParams)); }

// The coordinates are fixed when the click is queued, not when it is played, so the grid size has
// to be chosen before this is called.
Script& ClickVoice(Script& s, int voice, unsigned buttons = kLeftButton) {
    return HoldClick(s, CellX(Grid(), voice), CellY(Grid(), voice), buttons);
}

// Ends a script by answering the exit question with Enter.
Script& Quit(Script& s) { return s.Key('q').WaitPasses(10).Key(kKeyEnter); }

// Compares all kMaxHarmonics bytes whatever HarmonicCount is, but of the other settings only shape
// and detune; volume, filter and modulation may differ and the voices still count as the same.
bool SameVoice(int a, int b) {
    const int i = a - 1, j = b - 1;
    return std::memcmp(gParams.Harmonics[i], gParams.Harmonics[j], kMaxHarmonics) == 0 &&
           std::memcmp(gParams.Phases[i], gParams.Phases[j], kMaxHarmonics) == 0 &&
           gParams.VoiceShape[i] == gParams.VoiceShape[j] && gParams.VoiceDetune[i] == gParams.VoiceDetune[j];
}

}  // namespace

class StartScreenTest : public ScreenTest {};

TEST_F(StartScreenTest, LeftClickOnACellReturnsItsIndex) {
    // The same voice lies at different pixels in the two grids, yet must give the same index:
    // voice 7 returns 6 in both.
    for (const bool large : {false, true}) {
        SetVoiceGrid(large);
        for (const int voice : {1, 7, 16}) {
            Script s;
            ClickVoice(s, voice);
            ScriptedDisplay run(s);
            EXPECT_EQ(RunStartScreen(), voice - 1) << "voice " << voice << (large ? " of 32" : " of 16");
        }
    }
    // The loop's last pass left the 32-voice grid on, which is what makes voice 32 clickable here.
    Script s;
    ClickVoice(s, 32);
    ScriptedDisplay run(s);
    EXPECT_EQ(RunStartScreen(), 31);
}

TEST_F(StartScreenTest, GridGapsAndTheAreaAroundItAreNoCells) {
    // The edges of a cell belong to it: cell 0 covers x 25 to 153 and y 25 to 105. With 153 pixels
    // from column to column, the last one ends at 25 + 3 * 153 + 128 = 612, so 613 is outside.
    const VoiceGrid g16 = GridForVoiceCount(16);
    EXPECT_EQ(g16.CellAt(25, 25), 0);
    EXPECT_EQ(g16.CellAt(153, 105), 0);
    EXPECT_EQ(g16.CellAt(154, 60), -1);   // the gap between columns
    EXPECT_EQ(g16.CellAt(178, 60), 1);
    EXPECT_EQ(g16.CellAt(60, 106), -1);   // between rows
    EXPECT_EQ(g16.CellAt(24, 60), -1);
    EXPECT_EQ(g16.CellAt(612, 420), 15);
    EXPECT_EQ(g16.CellAt(613, 420), -1);
    EXPECT_EQ(g16.CellAt(612, 421), -1);
    // Index 4 is already below index 0, so this grid too has four columns, now with eight rows,
    // and its last cell is 31.
    const VoiceGrid g32 = GridForVoiceCount(32);
    EXPECT_EQ(g32.CellAt(35, 10), 0);
    EXPECT_EQ(g32.CellAt(40, 50), -1);
    EXPECT_EQ(g32.CellAt(40, 64), 4);
    EXPECT_EQ(g32.CellAt(572, 427), 31);
    EXPECT_EQ(g32.CellAt(572, 428), -1);
}

TEST_F(StartScreenTest, RightClickMarksAndUnmarksOnlySoundingVoices) {
    MakeSounding(3);
    const VoiceGrid g = Grid();
    Script s;
    ClickVoice(s, 2, kRightButton).Call([] { EXPECT_EQ(MarkedVoice, 0); });  // empty: nothing
    ClickVoice(s, 3, kRightButton).Call([&] {
        // MarkedVoice holds the voice number, not the cell index, which leaves 0 free to mean that
        // nothing is marked.
        EXPECT_EQ(MarkedVoice, 3);
        // The mark is a frame drawn just outside the cell: one and two pixels left of X0, and two
        // beyond the right edge at X0 + 128. That is why removing it must put the background, 0,
        // back there.
        EXPECT_EQ(GetPixel(g.X0(2) - 1, g.Y0(2) - 1), 12);
        EXPECT_EQ(GetPixel(g.X0(2) - 2, g.Y0(2) + 40), 12);
        EXPECT_EQ(GetPixel(g.X0(2) + 130, g.Y0(2) + g.cellHeight + 2), 12);
    });
    ClickVoice(s, 3, kRightButton).Call([&] {
        EXPECT_EQ(MarkedVoice, 0);
        EXPECT_EQ(GetPixel(g.X0(2) - 1, g.Y0(2) - 1), 0);
    });
    ClickVoice(s, 5);  // with nothing marked a left click edits
    ScriptedDisplay run(s);
    EXPECT_EQ(RunStartScreen(), 4);
}

TEST_F(StartScreenTest, MarkedVoiceOntoASoundingVoiceOrItselfReturnsTheCombineCode) {
    struct Case {
        bool large;
        int target;
    } cases[] = {{false, 6}, {false, 3}, {true, 6}, {true, 3}};
    for (const Case& c : cases) {
        // Grid() reads its size from gParams, so the order matters: clear, choose the grid, and
        // only then queue the clicks.
        ClearAllParams();
        SetVoiceGrid(c.large);
        MakeSounding(3);
        MakeSounding(6);
        Script s;
        ClickVoice(s, 3, kRightButton);
        ClickVoice(s, c.target);
        ScriptedDisplay run(s);
        const int n = c.large ? 32 : 16;
        // The combine codes start at twice the voice count: target 6 gives 32 + 5 = 37 with 16
        // voices and 64 + 5 = 69 with 32. Dropping a voice on itself follows the same rule, so
        // target 3 gives 34 or 66.
        EXPECT_EQ(RunStartScreen(), 2 * n + c.target - 1) << "target " << c.target;
        EXPECT_EQ(MarkedVoice, 3);  // kept for the combine screen
    }
}

TEST_F(StartScreenTest, MarkedVoiceOntoAnEmptyVoiceCopiesItAndDropsTheMark) {
    MakeSounding(2, 6, 3);
    gParams.VoiceDetune[1] = 1200;
    // A snapshot from before the copy, used at the end to show that voice 2 itself was neither
    // moved nor altered.
    const auto source = gParams;
    Script s;
    ClickVoice(s, 2, kRightButton);
    ClickVoice(s, 9).Call([] {
        EXPECT_EQ(MarkedVoice, 0);
        EXPECT_TRUE(SameVoice(2, 9));
        const VoiceGrid g = Grid();
        EXPECT_EQ(GetPixel(g.X0(1) - 1, g.Y0(1) - 1), 0);  // the mark is erased
    });
    ClickVoice(s, 11);  // now an edit again
    ScriptedDisplay run(s);
    // Index 10 is the plain edit code for voice 11. Had the mark survived the copy, this click on
    // another empty voice would have copied again instead of ending the screen.
    EXPECT_EQ(RunStartScreen(), 10);
    EXPECT_EQ(std::memcmp(gParams.Harmonics[1], source.Harmonics[1], kMaxHarmonics), 0);
    EXPECT_EQ(gParams.VoiceDetune[1], 1200);
}

TEST_F(StartScreenTest, KeyCResetsOnlyTheMarkedVoice) {
    MakeSounding(4);
    MakeSounding(5);
    gParams.VoiceVolume[3] = 20;
    Script s;
    s.Key('c').WaitPasses(10);  // nothing marked: nothing
    // The ten passes queued before this give the screen time to act on the key, so finding the
    // harmonics intact means the key was ignored and not just unread.
    s.Call([] { EXPECT_TRUE(VoiceHasHarmonics(gParams, 4)); });
    ClickVoice(s, 4, kRightButton).Key('c').WaitPasses(10).Call([] {
        EXPECT_EQ(MarkedVoice, 0);
        EXPECT_FALSE(VoiceHasHarmonics(gParams, 4));
        // The volume goes from 20 back to 127, so the key resets the voice's settings as well as
        // its harmonics.
        EXPECT_EQ(gParams.VoiceVolume[3], 127);
        EXPECT_TRUE(VoiceHasHarmonics(gParams, 5));
    });
    Quit(s);
    ScriptedDisplay run(s);
    EXPECT_EQ(RunStartScreen(), 255);
    // The cleared voice is drawn as a silent one.
    const VoiceGrid g = Grid();
    EXPECT_EQ(GetPixel(g.X0(3) + 64, g.Y0(3) + g.cellHeight / 2), 10);
}

TEST_F(StartScreenTest, KeysReturnTheirCodes) {
    // Letters are accepted in either case, as the mixed table shows. Extended keys carry a scan
    // code instead of a character, so the flag selects the call that queues them.
    const struct {
        int key;
        bool extended;
        int code;
    } cases[] = {{'v', false, 1000}, {'R', false, 1050}, {'m', false, 1100}, {'n', false, 1150},
                 {'o', false, 1200}, {'s', false, 1250}, {'f', false, 1260}, {kScanF1, true, 1370}};
    for (const auto& c : cases) {
        Script s;
        // If one of these four keys ended the screen, the code returned would not be the one in
        // the table. Esc and Enter matter only while the exit question is up.
        s.Key('x').ExtendedKey(kScanUp).Key(kKeyEsc).Key(kKeyEnter);  // ignored
        if (c.extended) {
            s.ExtendedKey(c.key);
        } else {
            s.Key(c.key);
        }
        ScriptedDisplay run(s);
        EXPECT_EQ(RunStartScreen(), c.code) << c.key;
    }
}

// Buttons and keys share their codes, for example 1150 for both 'n' and the button at 70,450;
// 1270, 1300, 1350 and 1360 appear only here. The exit button is left out because it opens a
// question instead of returning at once.
TEST_F(StartScreenTest, ButtonsReturnTheirCodes) {
    const struct {
        int x, y, code;
    } cases[] = {{70, 450, 1150}, {70, 467, 1200}, {160, 450, 1260}, {160, 467, 1270}, {240, 450, 1250},
                 {240, 467, 1050}, {310, 467, 1000}, {310, 450, 1100}, {390, 450, 1300}, {390, 467, 1350},
                 {460, 450, 1360}, {590, 450, 1370}};
    for (const auto& c : cases) {
        Script s;
        HoldClick(s, c.x, c.y);
        ScriptedDisplay run(s);
        EXPECT_EQ(RunStartScreen(), c.code) << c.x << "," << c.y;
    }
}

TEST_F(StartScreenTest, ExitQuestionOkEndsCancelRedrawsAndDropsTheMark) {
    MakeSounding(1);
    {
        Script s;
        HoldClick(s, 590, 467).WaitPasses(10).Call([] {
            // The same pixel is 8 while the box covers it and 0 once the screen below has been
            // redrawn, so it serves as the test for the box in both halves.
            EXPECT_EQ(GetPixel(125 + 300, 150 + 105), 8);  // the box is up
        });
        HoldClick(s, 250, 215);  // "Ok"
        ScriptedDisplay run(s);
        EXPECT_EQ(RunStartScreen(), 255);
    }
    Script s;
    ClickVoice(s, 1, kRightButton);
    s.Key('Q').WaitPasses(10);
    HoldClick(s, 390, 205).Call([] {  // "Cancel", over voice 7: the box is gone and the mark with it
        EXPECT_EQ(MarkedVoice, 0);
        EXPECT_EQ(GetPixel(125 + 300, 150 + 105), 0);
    });
    // The press that answered was not taken as a click on the cell under it.
    s.Key(kKeyEsc).Key('q').WaitPasses(10).Key(kKeyEsc).WaitPasses(10).Key('Q').WaitPasses(10).Key(kKeyEnter);
    // Had the press on "Cancel" also reached the cell under it, the screen would have returned 6
    // for voice 7. The steps above then cancel a second question with Esc and accept a third with
    // Enter.
    ScriptedDisplay run(s);
    EXPECT_EQ(RunStartScreen(), 255);
}

TEST_F(StartScreenTest, CloseRequestAsksAndASecondCloseAnswersOk) {
    {
        Script s;
        s.WaitPasses(10).Close().WaitPasses(20).Call([] {
            EXPECT_EQ(GetPixel(425, 255), 8);  // "Exit Progam ?" is up, not cancelled by the Esc
        });
        // The question is already open, so this second request counts as "Ok" and the screen ends
        // without a key or click.
        s.Close();
        ScriptedDisplay run(s);
        EXPECT_EQ(RunStartScreen(), 255);
    }
    {
        // One close request and Cancel: the screen stays.
        Script s;
        s.WaitPasses(10).Close().WaitPasses(20);
        HoldClick(s, 390, 215);
        // Getting 1100 back proves that the screen went on reading keys after the question was
        // cancelled.
        s.Key('m');
        ScriptedDisplay run(s);
        EXPECT_EQ(RunStartScreen(), 1100);
    }
}

TEST_F(StartScreenTest, PixelsOfFramesButtonTextsAndASilentVoice) {
    gParams.Harmonics[0][0] = 0;  // voice 1 is silent, voice 2 sounds
    MakeSounding(2);
    gParams.ResonanceParams[ResonanceBytes::kOn] = 1;
    Script s;
    // The pointer is parked right of the grid, since a cell under it would have its frame in
    // colour 11 instead of 9.
    s.MoveTo(630, 300).WaitPasses(10).Call([] {
        const VoiceGrid g = Grid();
        EXPECT_EQ(GetPixel(0, 0), 9);
        EXPECT_EQ(GetPixel(639, 479), 9);
        // A silent voice: frame 9, the centre line in colour 10, number in colour 9.
        const int x0 = g.X0(0), y0 = g.Y0(0), h = g.cellHeight;
        EXPECT_EQ(GetPixel(x0, y0), 9);
        EXPECT_EQ(GetPixel(x0 + 128, y0 + h), 9);
        // ASSERT leaves the lambda at the first wrong pixel, so a missing line gives one message
        // instead of 125, but the checks after it are then skipped.
        for (int x = x0 + 2; x <= x0 + 126; ++x) ASSERT_EQ(GetPixel(x, y0 + h / 2), 10) << x;
        EXPECT_EQ(GetPixel(x0 + 1, y0 + h / 2), 0);
        EXPECT_TRUE(AllInkIs(x0 + 48, y0 + h + 4, x0 + 71, y0 + h + 11, 9));
        EXPECT_TRUE(AllInkIs(x0 + 1, y0 + 1, x0 + 127, y0 + h / 2 - 1, 0));  // no badges
        // A sounding voice: number in colour 11 and the volume badge.
        const int x1 = g.X0(1), y1 = g.Y0(1);
        EXPECT_TRUE(AllInkIs(x1 + 48, y1 + h + 4, x1 + 71, y1 + h + 11, 11));
        EXPECT_EQ(GetPixel(x1 + 126, y1 + 3), 1);
        EXPECT_EQ(GetPixel(x1 + 126, y1 + h - 4), 1);
        // Button texts in their colours, frames in 9.
        EXPECT_TRUE(AllInkIs(26, 444, 114, 455, 14));   // "Resonance - On"
        // The colour check is paired with this one so that a missing text cannot go unnoticed.
        EXPECT_FALSE(InkIn(26, 444, 114, 455).Empty());
        EXPECT_TRUE(AllInkIs(26, 461, 114, 472, 11));   // "Smooth/LPF- Off"
        EXPECT_TRUE(AllInkIs(278, 461, 346, 472, 11));  // "Vcs. Params."
        EXPECT_TRUE(AllInkIs(556, 461, 619, 472, 14));  // "Exit Prog. "
        // The frames lie one pixel outside the text areas: 25,443 is the upper left corner of the
        // first button, 620,473 the lower right one of the exit button.
        EXPECT_EQ(GetPixel(25, 443), 9);
        EXPECT_EQ(GetPixel(620, 473), 9);
        EXPECT_TRUE(AllInkIs(427, 461, 550, 472, 15));  // the credits line
        EXPECT_FALSE(InkIn(427, 461, 550, 472).Empty());
    });
    // Hovering a cell frames it in colour 11, leaving it puts colour 9 back.
    s.MoveTo(CellX(Grid(), 6), CellY(Grid(), 6)).WaitPasses(10).Call([] {
        EXPECT_EQ(GetPixel(Grid().X0(5), Grid().Y0(5)), 11);
    });
    s.MoveTo(630, 300).WaitPasses(10).Call([] { EXPECT_EQ(GetPixel(Grid().X0(5), Grid().Y0(5)), 9); });
    Quit(s);
    ScriptedDisplay run(s);
    EXPECT_EQ(RunStartScreen(), 255);
}

// The colours found in a region of the screen.
std::set<int> ColoursIn(int x1, int y1, int x2, int y2) {
    // Both bounds are included and the background counts as a colour too, so a result of exactly 4
    // and 10 means that the bar has no gaps showing 0.
    std::set<int> colours;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) colours.insert(GetPixel(x, y));
    return colours;
}

TEST_F(StartScreenTest, FilterAndTransformTagsAreWrittenInTheWaveformColourOnRedBars) {
    MakeSounding(1);
    gParams.VoiceFilter[0][FilterBytes::kShape] = 1;
    MakeSounding(2);
    gParams.TransformType[1] = 1;
    MakeSounding(3);
    gParams.TransformType[2] = 2;
    gParams.VoiceFilter[2][FilterBytes::kShape] = 1;  // TR covers the left part of the filter tag
    ClearScreen();
    const VoiceGrid g = GridForVoiceCount(16);
    // Draws the three cells directly, without running the screen, so no frames of a mark or
    // pointer get in the way.
    for (int cell = 0; cell < 3; ++cell) DrawVoiceThumbnail(gParams, g, cell);

    // Rows y0 + 3 .. y0 + 14 hold only the bar and the tag's strokes.
    const int x0 = g.X0(0), y0 = g.Y0(0);
    EXPECT_EQ(ColoursIn(x0 + 2, y0 + 3, x0 + 34, y0 + 14), (std::set<int>{4, 10})) << "Filter";
    const int x1 = g.X0(1), y1 = g.Y0(1);
    EXPECT_EQ(ColoursIn(x1 + 2, y1 + 3, x1 + 16, y1 + 14), (std::set<int>{4, 10})) << "FM";
    EXPECT_EQ(GetPixel(x1 + 20, y1 + 8), 0) << "FM has a short bar and no filter tag";
    // Voice 3 has both a filter and a transform; the bar must keep the full width of the filter
    // tag, 34 pixels, not shrink to the short one of FM.
    const int x2 = g.X0(2), y2 = g.Y0(2);
    EXPECT_EQ(ColoursIn(x2 + 2, y2 + 3, x2 + 34, y2 + 14), (std::set<int>{4, 10})) << "TR over Filter";
}

TEST(VoiceBadges, Texts) {
    // The sign has a column of its own and the number is padded to three places. Fractions are cut
    // off: -5 is 3.9 percent of full volume and shows as 3.
    EXPECT_EQ(VolumeBadgeText(127), " 100%");
    EXPECT_EQ(VolumeBadgeText(-128), "-100%");
    EXPECT_EQ(VolumeBadgeText(64), "  50%");
    EXPECT_EQ(VolumeBadgeText(-5), "-  3%");
    EXPECT_EQ(VolumeBadgeText(0), "   0%");
    EXPECT_EQ(FrequencyBadgeText(261.63), "261.63Hz");
    EXPECT_EQ(FrequencyBadgeText(27.5), " 27.50Hz");
    EXPECT_EQ(FrequencyBadgeText(440.05), "440.05Hz");
    // Rounding has to carry into the whole number, giving 262.00. The text stays eight characters
    // wide, so a frequency of four digits, as on the next line, keeps only one decimal.
    EXPECT_EQ(FrequencyBadgeText(261.9999999), "262.00Hz");
    EXPECT_EQ(FrequencyBadgeText(1046.5), "1046.5Hz");
    ClearAllParams();
    EXPECT_EQ(ModulationBadgeText(gParams, 1), "");
    gParams.VoiceAttack[0] = 1;
    gParams.VoiceGlissando[0][GlissandoBytes::kAmount] = 0xFF;  // -1
    // Each modulation has a fixed column, blank when unused, so G stands at the same place here as
    // in the full text below. The amount is read as signed: 0xFF is -1 and gives Gd, 1 gives Gu.
    EXPECT_EQ(ModulationBadgeText(gParams, 1), "A        Gd ");
    gParams.VoiceAttackDepth[0] = 1;
    gParams.VoiceDecay[0] = 1;
    gParams.VoiceTremolo[0][TremoloBytes::kDepth] = 1;
    gParams.VoiceVibrato[0][VibratoBytes::kDepth] = 1;
    gParams.VoiceGlissando[0][GlissandoBytes::kAmount] = 1;
    EXPECT_EQ(ModulationBadgeText(gParams, 1), "Db D T V Gu ");
}

TEST_F(StartScreenTest, AHarmonicCountOfZeroShowsEveryVoiceSilent) {
    // A foreign file's count of 0 renders silence, so the sketch is flat too.
    MakeSounding(1);
    // The voice's harmonic bytes stay set; the count alone must make it silent, both in the
    // drawing and for VoiceHasHarmonics.
    gParams.HarmonicCount = 0;
    ClearScreen();
    const VoiceGrid g = GridForVoiceCount(16);
    DrawVoiceThumbnail(gParams, g, 0);
    const int x0 = g.X0(0), y0 = g.Y0(0), centre = y0 + g.cellHeight / 2;
    int off = 0, on = 0;
    for (int x = x0 + 2; x <= x0 + 126; ++x) {
        // Skips the top and bottom 15 rows, where badges and tags are drawn, so that colour 10
        // found here belongs to the waveform.
        for (int y = y0 + 15; y <= y0 + g.cellHeight - 15; ++y) {
            if (GetPixel(x, y) != 10) continue;
            (y == centre ? on : off) += 1;
        }
    }
    EXPECT_EQ(off, 0);
    // A full centre line gives 125 pixels, one for each column from x0 + 2 to x0 + 126; the lower
    // limit only makes sure that a line was drawn at all.
    EXPECT_GT(on, 100);
    EXPECT_FALSE(VoiceHasHarmonics(gParams, 1));
}
