// The smoothing / low-pass screen driven by scripted mouse and keys: the
// sliders' right-click defaults and readouts, the selector, the keys, the
// noise of the upper harmonics, and an edit that reaches the rendered sound.
#include <gtest/gtest.h>

#include "global_effect_support.h"
#include "params/param_layout.h"
#include "platform/key_codes.h"
#include "screens/global/smoothing_screen.h"
#include "support/scratch_dir.h"
#include "ui/screen_probe.h"

namespace {

// Runs the smoothing screen against scripted input and checks the parameter bytes, the pixels and,
// in the last test, the rendered sound. A test queues its steps in a Script and hands it to
// RunWith, which plays it on a scripted display. Checks inside Call run at that point of the
// script, while those after RunWith see the final state. S() points into the global gParams, so
// lambdas without captures can read the live bytes.
std::uint8_t* S() { return gParams.SmoothingParams; }

// Leave(s) comes before the run, so a test must queue all its own steps before calling this.
void RunWith(Script& s) {
    Leave(s);
    ScriptedDisplay run(s);
    SmoothingScreen();
    EXPECT_TRUE(run.Finished());
}

class SmoothingScreenTest : public ScreenTest {};

}  // namespace

TEST_F(SmoothingScreenTest, RightClicksGiveTheSlidersDefaults) {
    // The clicks land at x = 470, where a left click would store (470 - 360) * 2 = 220, so 64 and
    // 170 can only come from the right button.
    struct Case {
        int row;
        int byte;
        int value;
    } cases[] = {{200, 6, 64}, {218, 5, 170}};
    for (const Case& c : cases) {
        ClearAllParams();
        // A start value of 10 puts the old thumb at 360 + 10 / 2 = 365, the pixel that must be
        // erased; the new thumb for 64 sits at 360 + 32 = 392.
        S()[c.byte] = 10;
        Script s;
        HoldClick(s, 470, c.row, kRightButton);
        RunWith(s);
        EXPECT_EQ(S()[c.byte], c.value) << "byte " << c.byte;
        EXPECT_EQ(GetPixel(360 + c.value / 2, c.row + 6), 10) << "thumb of byte " << c.byte;
        EXPECT_EQ(GetPixel(365, c.row + 6), 0) << "old thumb of byte " << c.byte;
    }
}

TEST_F(SmoothingScreenTest, LeftButtonSetsTwiceThePixelOffset) {
    Script s;
    // The track starts at x = 360: (400 - 360) * 2 = 80 here, and (487 - 360) * 2 = 254 for the
    // next click.
    HoldClick(s, 400, 200);
    HoldClick(s, 487, 218);
    RunWith(s);
    EXPECT_EQ(S()[SmoothingBytes::kResonance], 80);
    EXPECT_EQ(S()[SmoothingBytes::kMaxFrequency], 254);
}

TEST_F(SmoothingScreenTest, ReadoutsShowTheCutOffAndTheResonance) {
    gSettings.SampleRate = 44100;
    UpdateNoteFrequency();
    EXPECT_EQ(LpfMaxFrequency(170, 44100, 261.63), 14730);  // 170/256 of the way from 261.63 to 22050 Hz
    // 261.63 becomes 262, so the result is rounded, not cut off.
    EXPECT_EQ(LpfMaxFrequency(0, 44100, 261.63), 262);
    EXPECT_EQ(LpfResonanceTenths(64), 25);
    EXPECT_EQ(LpfResonanceTenths(0), 0);
    EXPECT_EQ(LpfResonanceTenths(254), 99);
    Script s;
    HoldClick(s, 470, 218, kRightButton);
    HoldClick(s, 470, 200, kRightButton);
    s.Call([] {
        const int hz = LpfMaxFrequency(170, 44100, gNoteFrequency);
        EXPECT_TRUE(RegionShowsText(495, 208, 550, 225, 500, 211, std::to_string(hz) + " Hz", 11));
        EXPECT_TRUE(RegionShowsText(495, 190, 498, 207, 500, 193, "", 11));
        EXPECT_FALSE(InkIn(500, 193, 530, 205).Empty());
        EXPECT_TRUE(AllInkIs(495, 190, 530, 207, 11));
    });
    RunWith(s);
}

TEST_F(SmoothingScreenTest, SelectorKeysAndTitleBar) {
    // Both bytes start opposite to the value expected first, so the click on "Smooth" and the
    // first m each have to change something.
    S()[SmoothingBytes::kKind] = 1;
    S()[SmoothingBytes::kMaximize] = 0;
    Script s;
    HoldClick(s, 270, 210);  // "Smooth"
    s.Call([] {
        EXPECT_EQ(S()[SmoothingBytes::kKind], 0);
        EXPECT_EQ(GetPixel(289, 214), 4);
        EXPECT_EQ(GetPixel(289, 199), 0);
    });
    HoldClick(s, 270, 198);  // " LPF"
    s.Call([] { EXPECT_EQ(S()[SmoothingBytes::kKind], 1); });
    s.WaitPasses(5).Key('m').WaitPasses(5).Call([] {
        EXPECT_EQ(S()[SmoothingBytes::kMaximize], 1);
        EXPECT_TRUE(AllInkIs(20, 205, 120, 230, 12));
        EXPECT_FALSE(InkIn(20, 205, 120, 230).Empty());
    });
    s.Key('m').WaitPasses(5).Call([] {
        EXPECT_EQ(S()[SmoothingBytes::kMaximize], 0);
        EXPECT_TRUE(AllInkIs(20, 205, 120, 230, 8));
    });
    s.Key('s').WaitPasses(5).Call([] { EXPECT_EQ(S()[SmoothingBytes::kOn], 1); });
    HoldClick(s, 300, 10);
    s.Call([] { EXPECT_EQ(S()[SmoothingBytes::kOn], 0); });
    RunWith(s);
}

TEST_F(SmoothingScreenTest, SweepingFromAnActiveVoiceSwitchesTheCrossedOnesOff) {
    for (int v = 1; v <= 16; ++v) S()[SmoothingBytes::VoiceFlag(v)] = static_cast<std::uint8_t>(v % 2);
    Script s;
    // The cell where a drag starts decides for the whole sweep: voice 1 is on, so 1 to 4 end at 0;
    // voice 10 is off, so 10 to 12 end at 1, even 11, which was on already.
    DragOverCells(s, kLargeVoiceCells, {1, 2, 3, 4});
    DragOverCells(s, kLargeVoiceCells, {10, 11, 12});
    RunWith(s);
    for (int v = 1; v <= 4; ++v) EXPECT_EQ(S()[SmoothingBytes::VoiceFlag(v)], 0) << v;
    for (int v = 10; v <= 12; ++v) EXPECT_EQ(S()[SmoothingBytes::VoiceFlag(v)], 1) << v;
    EXPECT_EQ(S()[SmoothingBytes::VoiceFlag(5)], 1);
}

TEST_F(SmoothingScreenTest, OnlyUpperHarmonicsDrawTheSameNoiseOnEveryRedraw) {
    gParams.HarmonicCount = 64;
    for (int k = 33; k <= 40; ++k) gParams.Harmonics[2][k - 1] = 200;
    const std::vector<int> sketch = VoiceCellSketch(gParams, kLargeVoiceCells, 3);
    EXPECT_EQ(sketch, VoiceCellSketch(gParams, kLargeVoiceCells, 3));
    EXPECT_NE(sketch, std::vector<int>(sketch.size(), 0)) << "the noise shows";
    EXPECT_NE(sketch, VoiceCellSketch(gParams, kLargeVoiceCellsExact, 3)) << "summed exactly they are silent here";
    const int x0 = CellOriginX(kLargeVoiceCells, 3), y0 = CellOriginY(kLargeVoiceCells, 3);
    std::vector<int> first;
    Script s;
    s.WaitPasses(5).Call([&] {
        first = RegionPixels(x0, y0, x0 + 64, y0 + 30);
        CheckShot("smoothing-screen");
    });
    // The earlier step fills first during the run, and the capture by reference lets this one
    // compare with the pixels saved before F1.
    s.ExtendedKey(kScanF1).WaitPasses(20).Call([&] { EXPECT_EQ(RegionPixels(x0, y0, x0 + 64, y0 + 30), first); });
    RunWith(s);
}

TEST_F(SmoothingScreenTest, FlangedVoicesAreMarked) {
    gParams.FlangerParams[FlangerBytes::kOn] = 1;
    gParams.FlangerParams[FlangerBytes::VoiceFlag(2)] = 0;  // voice 2 not flanged
    Script s;
    s.WaitPasses(5).Call([] {
        const int x1 = CellOriginX(kLargeVoiceCells, 1) + 36, y1 = CellOriginY(kLargeVoiceCells, 1) - 12;
        EXPECT_FALSE(InkIn(x1, y1, x1 + 20, y1 + 10).Empty());
        EXPECT_TRUE(AllInkIs(x1, y1, x1 + 20, y1 + 10, 2));
        const int x2 = CellOriginX(kLargeVoiceCells, 2) + 36, y2 = CellOriginY(kLargeVoiceCells, 2) - 12;
        EXPECT_TRUE(AllInkIs(x2, y2, x2 + 20, y2 + 10, 8));
    });
    RunWith(s);
}

TEST_F(SmoothingScreenTest, TheLowPassFilterChangesTheSoundAndSwitchingItOffRestoresIt) {
    ShortInstrument();
    ScratchDir dir;
    const InstrumentParams original = SavedImage(dir.Path("original.kvx"));
    Script s;
    HoldClick(s, 300, 10);    // on
    HoldClick(s, 270, 198);   // " LPF"
    // Stores (362 - 360) * 2 = 4, only 4/256 of the way up from the note: about 602 Hz for a note
    // of 261.63 Hz at 44100.
    HoldClick(s, 362, 218);   // "LPF Maxf." near the note's frequency
    RunWith(s);
    const InstrumentParams edited = SaveThroughDialog(dir.Path("edited.kvx"));
    const auto changed = ChangedBytes(original, edited);
    EXPECT_FALSE(changed.empty());
    EXPECT_TRUE(OnlyInside(changed, edited, edited.SmoothingParams));
    EXPECT_NE(RenderedFile(edited), RenderedFile(original));

    gParams = edited;
    Script off;
    // Only the on switch is flipped back; the edited kind and cut-off stay in the block, so the
    // equal rendering below shows that they have no effect while it is off.
    off.WaitPasses(5).Key('S');
    RunWith(off);
    EXPECT_EQ(RenderedFile(SaveThroughDialog(dir.Path("off.kvx"))), RenderedFile(original));
}
