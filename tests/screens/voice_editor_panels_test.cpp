// The voice editor's bar panels, drags, recompute rules, shapes and voice
// stepping, driven through the real screen.
#include <gtest/gtest.h>

#include "screens/voice/harmonic_panels.h"
#include "voice_editor_support.h"

namespace {

// Checks how pointer positions in the voice editor turn into stored values, when the waveform is
// recomputed, and which voice the editor asks for when it is left. Scripts press and drag at fixed
// screen positions, and the tests then read gParams, the recompute counter or the plotted curve.
// The counter is compared as a difference taken after the first wait, so that the drawing on
// opening does not count.
class VoiceEditorPanels : public VoiceEditorTest {};

TEST(VoiceEditorRules, ValueToPixelRules) {
    EXPECT_EQ(AmplitudeHeadOffset(255), 0);
    // The amplitude head has 128 rows for 256 values, two per row, with the last row fixed at 0.
    EXPECT_EQ(AmplitudeHeadOffset(0), 127);
    EXPECT_EQ(AmplitudeForHeadOffset(0), 255);
    EXPECT_EQ(AmplitudeForHeadOffset(127), 0);
    EXPECT_EQ(PhaseHeadOffset(127), 1);
    EXPECT_EQ(PhaseHeadOffset(0), 30);
    EXPECT_EQ(PhaseHeadOffset(-128), 60);
    // One row of phase is 128 / 30 = 4.27, rounded away from zero to 5, and 29 rows are 123.7,
    // giving 124. Both end rows mean -128, because a signed byte has no +128; 127 therefore stays
    // one row short of the top.
    const struct {
        int offset, phase;
    } phases[] = {{30, 0}, {29, 5}, {31, -5}, {0, -128}, {60, -128}, {1, 124}, {59, -124}};
    for (const auto& c : phases) EXPECT_EQ(PhaseForHeadOffset(c.offset), c.phase) << "offset " << c.offset;
}

TEST_F(VoiceEditorPanels, ClickColumnsSelectHarmonicsWithSixteen) {
    Script s;
    // Cells are 20 columns wide, with 305 inside the first and 605 inside the sixteenth. Row 50 is
    // offset 0, hence the full 255.
    HoldClick(s, 300, 50);   // left half of harmonic 1's cell
    HoldClick(s, 625, 50);   // beyond the last harmonic
    HoldClick(s, 605, 100);  // harmonic 16
    RunEditor(s);
    EXPECT_EQ(Amp(1, 1), 255);
    EXPECT_EQ(Amp(1, 16), AmplitudeForHeadOffset(100 - 1 - 49));
    for (int k = 2; k <= 15; ++k) EXPECT_EQ(Amp(1, k), 0) << "harmonic " << k;
}

TEST_F(VoiceEditorPanels, RealTimeRecomputesOnEveryStep) {
    long before = 0, after = 0;
    Script s;
    s.WaitPasses(kStep).Call([&] { before = WaveformRecomputeCount(); });
    // Rows 50 to 177 are 128 positions: the press counts as the first and the release adds none.
    DragVertically(s, 305, 50, 177);
    s.Call([&] { after = WaveformRecomputeCount(); });
    RunEditor(s);
    EXPECT_EQ(after - before, 128);  // amplitudes 255 .. 0, one per pixel row
    EXPECT_EQ(Amp(1, 1), 0);
}

TEST_F(VoiceEditorPanels, RealTimeOffRecomputesOnceAfterRelease) {
    gSettings.RealTimeOff = 1;
    long before = 0, held = 0, after = 0;
    Script s;
    s.WaitPasses(kStep).Call([&] { before = WaveformRecomputeCount(); });
    s.MoveTo(305, 50).WaitPasses(kStep).Press().WaitPasses(kStep);
    // The amplitude must follow all 70 moves even though the curve waits for the release.
    for (int y = 51; y <= 120; ++y) s.MoveTo(305, y).WaitPasses(kStep);
    s.Call([&] { held = WaveformRecomputeCount(); });
    s.Release().WaitPasses(kStep).Call([&] { after = WaveformRecomputeCount(); });
    RunEditor(s);
    EXPECT_EQ(held, before);
    EXPECT_EQ(after - before, 1);
    EXPECT_EQ(Amp(1, 1), AmplitudeForHeadOffset(120 - 1 - 49));
}

TEST_F(VoiceEditorPanels, RightDragSilencesAndZeroesPhases) {
    for (int k = 1; k <= 6; ++k) {
        Amp(1, k) = 200;
        Phase(1, k) = static_cast<std::int8_t>(10 * k);
    }
    Script s;
    DragHorizontally(s, 100, 300, 365, kRightButton);  // harmonics 1 .. 4
    RunEditor(s);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(Amp(1, k), 0) << "harmonic " << k;
        EXPECT_EQ(Phase(1, k), 0) << "harmonic " << k;
    }
    EXPECT_EQ(Amp(1, 5), 200);
    EXPECT_EQ(Phase(1, 5), 50);
}

TEST_F(VoiceEditorPanels, PhaseHeadAtEitherEndStoresMinus128) {
    Amp(1, 1) = 255;
    Amp(1, 2) = 255;
    Script s;
    // Row 246 is the middle, 30 rows from either end.
    DragVertically(s, 305, 246, 216);  // up to the top row of harmonic 1
    DragVertically(s, 325, 246, 276);  // down to the bottom row of harmonic 2
    RunEditor(s);
    EXPECT_EQ(Phase(1, 1), -128);
    EXPECT_EQ(Phase(1, 2), -128);
}

TEST_F(VoiceEditorPanels, ArrowKeysAndStepButtonWrap) {
    const struct {
        int voice;
        bool extended;
        int key;     // scan code, or 0 for a click on "L-R+"
        unsigned button;
        int expected;
    } cases[] = {
        {1, true, kScanLeft, 0, 16},
        {16, true, kScanRight, 0, 1},
        {5, true, kScanRight, 0, 6},
        {1, false, 0, kLeftButton, 16},
        {16, false, 0, kRightButton, 1},
        {7, false, 0, kLeftButton, 6},
    };
    for (const auto& c : cases) {
        CurrentVoice = static_cast<std::uint16_t>(c.voice);
        Script s;
        s.WaitPasses(kStep);
        if (c.extended) {
            s.ExtendedKey(c.key);
        } else {
            s.MoveTo(250, 458).WaitPasses(kStep).Press(c.button).WaitPasses(kStep).Release();
        }
        // The wanted voice is only returned; CurrentVoice stays as it was, so switching is left to
        // the caller. The script needs no Esc, because the step itself leaves the editor.
        EXPECT_EQ(RunEditorUntilLeft(s), c.expected) << "voice " << c.voice;
        EXPECT_EQ(CurrentVoice, c.voice);
    }
}

TEST_F(VoiceEditorPanels, ThirtyTwoVoicesWrapAtThirtyTwo) {
    SetVoiceGrid(true);
    CurrentVoice = 32;
    Script s;
    s.WaitPasses(kStep).ExtendedKey(kScanRight);
    EXPECT_EQ(RunEditorUntilLeft(s), 1);
}

TEST_F(VoiceEditorPanels, ExitAndEscReturnZeroAndAVoiceOutsideTheSetBecomesOne) {
    CurrentVoice = 40;
    MarkedVoice = 3;
    Script s;
    HoldClick(s, 170, 458);
    EXPECT_EQ(RunEditorUntilLeft(s), 0);
    EXPECT_EQ(CurrentVoice, 1);
    EXPECT_EQ(MarkedVoice, 0);
}

TEST_F(VoiceEditorPanels, ShapeIconsSelectAndGapsDoNothing) {
    Amp(1, 1) = 255;
    Script s;
    // Icons repeat every 28 columns from column 15; 24 columns in is already past the icon, 5 is
    // well inside it.
    HoldClick(s, 15 + 28 * 3 + 24, 235);  // the gap after icon 3
    s.Call([] { EXPECT_EQ(gParams.VoiceShape[0], 0); });
    HoldClick(s, 15 + 28 * 3 + 5, 235);
    RunEditor(s);
    EXPECT_EQ(gParams.VoiceShape[0], 3);
}

TEST_F(VoiceEditorPanels, AShapeFromAFileOutsideTheEightLeavesThePhasePanelAlone) {
    Amp(1, 1) = 255;
    gParams.VoiceShape[0] = 9;  // its icon would sit over the phase panel's left edge
    Script s;
    // Shape 9 would put an icon at 15 + 28 x 9 = 267, reaching over column 285. The click makes
    // the editor change away from that shape, and the edge must survive this too.
    HoldClick(s, 15 + 28 * 2 + 5, 235);
    s.Call([] {
        for (int y = 224; y <= 246; ++y) EXPECT_EQ(GetPixel(285, y), 9) << "row " << y;
    });
    RunEditor(s);
    EXPECT_EQ(gParams.VoiceShape[0], 2);
}

TEST_F(VoiceEditorPanels, SquareShapeIsPlottedFromTheShapeFunction) {
    Amp(1, 1) = 255;
    gParams.VoiceShape[0] = 3;
    PlottedWave wave{};
    Script s;
    s.WaitPasses(kStep).Call([&] {
        const TestWaveform t = CurrentTestWaveform();
        for (int n = 0; n < 256; ++n) wave[n] = t[n];
    });
    RunEditor(s);
    // A sine would be only about 19 at point 10, so the flat 80 shows that the shape was used.
    EXPECT_EQ(wave[10], 80);
    EXPECT_EQ(wave[200], -80);
}

TEST_F(VoiceEditorPanels, RightDragOnAPulseParameterWaitsForRelease) {
    Amp(1, 1) = 255;
    gParams.VoiceShape[0] = 7;
    gParams.VoiceShapeParam[0] = 0;
    gSettings.RealTimeOff = 1;
    long before = 0, held = 0, after = 0;
    Script s;
    s.WaitPasses(kStep).Call([&] { before = WaveformRecomputeCount(); });
    // The slider starts at column 240, so 260 is offset 20, and 20 x 255 / 30 = 170.
    s.MoveTo(250, 235).WaitPasses(kStep).Press().WaitPasses(kStep).MoveTo(260, 235).WaitPasses(kStep);
    s.Call([&] { held = WaveformRecomputeCount(); }).Release().WaitPasses(kStep);
    s.Call([&] { after = WaveformRecomputeCount(); });
    RunEditor(s);
    EXPECT_EQ(held, before);
    EXPECT_EQ(after - before, 1);
    EXPECT_EQ(gParams.VoiceShapeParam[0], 170);  // offset 20 of 30
}

}  // namespace
