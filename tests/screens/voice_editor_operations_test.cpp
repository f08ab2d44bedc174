// The voice edit operations: Clear, Smooth, Convert to sine, the phase
// shift and offset, freehand mode and the full-screen view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/sound_driver.h"
#include "params/param_layout.h"
#include "platform/keyboard.h"
#include "screens/voice/voice_operations.h"
#include "voice_editor_support.h"

namespace {

// Drives the real voice editor with scripted clicks and keys, then compares the amplitudes, phases
// and shape in the shared gParams, or pixels on the screen, with values worked out by hand. The
// parameters have to be written before the run, because the editor works on that set in place, and
// RunEditor adds the Esc that leaves it. What shows only while a mode is open is sampled by a Call
// inside the script and checked there or after the run.
class VoiceEditorOperations : public VoiceEditorTest {
protected:
    // Copies the raw bytes of the set, so that a comparison also notices a change in a field the
    // test does not name.
    static std::vector<std::uint8_t> Image() {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&gParams);
        return {bytes, bytes + sizeof gParams};
    }
    // True when some pixel of the box has the colour.
    static bool BoxHasColour(int x1, int y1, int x2, int y2, int colour) {
        for (int y = y1; y <= y2; ++y) {
            for (int x = x1; x <= x2; ++x) {
                if (GetPixel(x, y) == colour) return true;
            }
        }
        return false;
    }
    // Takes a copy, so that curves from different moments of one script can be compared after the
    // run. Index n is screen column 15 + n, and the value is the row minus 120.
    static PlottedWave TestTone() {
        PlottedWave wave{};
        const TestWaveform t = CurrentTestWaveform();
        for (int n = 0; n < 256; ++n) wave[n] = t[n];
        return wave;
    }
};

TEST_F(VoiceEditorOperations, ConvertToSineGivesASingleHarmonicBack) {
    for (int k : {1, 3, 16}) {
        // Without a fresh set, the harmonic of the round before would still sound beside the new
        // one.
        FreshParams(16);
        Amp(1, k) = 255;
        Script s;
        s.WaitPasses(kStep).Key(' ');
        RunEditor(s);
        for (int j = 1; j <= 16; ++j) {
            if (j == k) {
                EXPECT_GE(Amp(1, j), 254) << "harmonic " << k;
                EXPECT_LE(std::abs(Phase(1, j)), 1) << "harmonic " << k;
            } else {
                EXPECT_EQ(Amp(1, j), 0) << "harmonic " << j << " of " << k;
            }
        }
    }
}

TEST_F(VoiceEditorOperations, ConvertToSineOfAnotherShapeMakesItASine) {
    Amp(1, 1) = 255;
    gParams.VoiceShape[0] = 1;  // the saw: harmonics 1/k
    Script s;
    // The saw's fundamental becomes the loudest harmonic at 255, so the second is 255 / 2 = 127.5
    // and the third 255 / 3 = 85; the margin of 3 is for rounding.
    HoldClick(s, 230, 425);
    RunEditor(s);
    EXPECT_EQ(gParams.VoiceShape[0], 0);
    EXPECT_EQ(Amp(1, 1), 255);
    EXPECT_NEAR(Amp(1, 2), 128, 3);
    EXPECT_NEAR(Amp(1, 3), 85, 3);
}

TEST_F(VoiceEditorOperations, SmoothTapersThirtyTwoFullHarmonics) {
    gParams.HarmonicCount = 32;
    for (int k = 1; k <= 64; ++k) Amp(1, k) = 255;
    Script s;
    s.WaitPasses(kStep).Key('M');
    RunEditor(s);
    EXPECT_EQ(Amp(1, 1), 255);
    // Harmonic k is scaled by (33 - k) / 32 and the fraction dropped: 17 / 32 of 255 gives 135
    // here, and the last one gets 255 / 32 = 7.97, stored as 7.
    EXPECT_EQ(Amp(1, 16), 255 * 17 / 32);
    EXPECT_EQ(Amp(1, 32), 7);
    EXPECT_EQ(Amp(1, 33), 255);  // above HarmonicCount
}

TEST_F(VoiceEditorOperations, SmoothRescalesAndDoesNothingForOtherShapes) {
    // The bank refers to voice 2's own arrays: the amplitudes are written after it is made, and
    // the results are read back through gParams.
    HarmonicBank bank = CarrierBank(gParams, 2);
    Amp(2, 1) = 100;
    Amp(2, 2) = 50;
    Phase(2, 16) = 9;
    SmoothBank(bank, 16);
    EXPECT_EQ(Amp(2, 1), 255);  // 100 stays the peak
    EXPECT_EQ(Amp(2, 2), 117);  // 50 x 15 div 16 = 46, then 46 / 100 x 255
    EXPECT_EQ(Phase(2, 16), 0);

    // Under shape 0 the second harmonic would drop to 255 x 15 / 16 = 239, so a value still at 255
    // shows that shape 2 was left alone.
    Amp(1, 1) = 255;
    Amp(1, 2) = 255;
    gParams.VoiceShape[0] = 2;
    Script s;
    HoldClick(s, 175, 425);
    RunEditor(s);
    EXPECT_EQ(Amp(1, 2), 255);
}

TEST_F(VoiceEditorOperations, ClearSilencesOnlyTheEditedHarmonics) {
    gParams.HarmonicCount = 32;
    for (int k = 1; k <= 64; ++k) {
        Amp(1, k) = 9;
        Phase(1, k) = 3;
    }
    Script s;
    HoldClick(s, 190, 210);
    RunEditor(s);
    EXPECT_EQ(Amp(1, 32), 0);
    EXPECT_EQ(Phase(1, 1), 0);
    EXPECT_EQ(Amp(1, 33), 9);
    EXPECT_EQ(Phase(1, 33), 3);
}

TEST_F(VoiceEditorOperations, PhaseShiftOfAQuarterPeriod) {
    Amp(1, 1) = 255;
    Amp(1, 2) = 100;
    Phase(1, 4) = 20;  // silent harmonic: its phase goes to 0
    Script s;
    // The shift is the pointer's row minus 128, here 64 of the 256 steps of a period. Harmonic k
    // turns by k times that, so the second gets 2 x 64 = 128, which a signed byte holds as -128.
    s.WaitPasses(kStep).Key('P').WaitPasses(kStep).MoveTo(128, 192).WaitPasses(kStep).Key(kKeyEnter);
    RunEditor(s);
    EXPECT_EQ(Phase(1, 1), 64);
    EXPECT_EQ(Phase(1, 2), -128);
    EXPECT_EQ(Phase(1, 4), 0);
}

TEST_F(VoiceEditorOperations, PhaseShiftShowsNothingUntilThePointerLeavesRowZero) {
    Amp(1, 1) = 255;
    Phase(1, 1) = 40;
    // Each flag starts at the value that fails its check, so a Call that never runs cannot pass
    // unnoticed.
    bool curveAtStart = true, headAtStart = true, curveMoved = false, headMoved = false;
    Script s;
    s.WaitPasses(kStep).Key('P').WaitPasses(kStep).Call([&] {
        curveAtStart = BoxHasColour(15, 40, 271, 200, 11);
        headAtStart = BoxHasColour(297, 215, 313, 277, 10);
    });
    s.MoveTo(128, 160).WaitPasses(kStep).Call([&] {
        curveMoved = BoxHasColour(15, 40, 271, 200, 11);
        headMoved = BoxHasColour(297, 215, 313, 277, 10);
    });
    s.Key(kKeyEsc);
    RunEditor(s);
    EXPECT_FALSE(curveAtStart);
    EXPECT_FALSE(headAtStart);
    EXPECT_TRUE(curveMoved);
    EXPECT_TRUE(headMoved);
    EXPECT_EQ(Phase(1, 1), 40);
}

TEST_F(VoiceEditorOperations, PhaseShiftEscKeepsThePhasesAndSilenceDoesNothing) {
    Amp(1, 1) = 255;
    Phase(1, 1) = 7;
    Script s;
    s.WaitPasses(kStep).Key('P').WaitPasses(kStep).MoveTo(128, 192).WaitPasses(kStep).Key(kKeyEsc);
    RunEditor(s);
    EXPECT_EQ(Phase(1, 1), 7);

    FreshParams(16);
    Phase(1, 1) = 7;
    Script quiet;
    quiet.WaitPasses(kStep).Key('P');  // nothing to shift: the editor goes on at once
    RunEditor(quiet);
    EXPECT_EQ(Phase(1, 1), 7);
}

TEST_F(VoiceEditorOperations, PhaseOffsetAddsOneValueAndEscRestores) {
    Amp(1, 1) = 255;
    Amp(1, 3) = 255;
    Phase(1, 1) = 10;
    Phase(1, 3) = 120;
    const std::uint8_t realDraw = gSettings.RealDraw;
    Script s;
    // The right button here opens the offset, which adds the same amount whatever the harmonic:
    // row 148 gives 148 - 128 = 20, so 10 becomes 30 and 120 becomes 140, stored as -116. The
    // second round asks for 30 - 128 = -98 and drops it with Esc.
    s.MoveTo(220, 210).WaitPasses(kStep).Press(kRightButton).WaitPasses(kStep).Release().WaitPasses(kStep);
    s.MoveTo(128, 148).WaitPasses(kStep).Key(kKeyEnter).WaitPasses(kStep);
    s.MoveTo(220, 210).WaitPasses(kStep).Press(kRightButton).WaitPasses(kStep).Release().WaitPasses(kStep);
    s.MoveTo(128, 30).WaitPasses(kStep).Key(kKeyEsc);
    RunEditor(s);
    EXPECT_EQ(Phase(1, 1), 30);
    EXPECT_EQ(Phase(1, 3), static_cast<std::int8_t>(140));
    EXPECT_EQ(gSettings.RealDraw, realDraw);
}

TEST_F(VoiceEditorOperations, FreehandCancelLeavesTheVoiceByteForByte) {
    Amp(1, 1) = 200;
    Amp(1, 5) = 90;
    Phase(1, 5) = -40;
    gParams.VoiceShape[0] = 4;
    const std::vector<std::uint8_t> before = Image();
    Script s;
    s.WaitPasses(kStep).Key('F').WaitPasses(kStep);
    DragHorizontally(s, 60, 40, 200, kLeftButton, 4);
    HoldClick(s, 160, 28);  // "Cancel"
    RunEditor(s);
    EXPECT_TRUE(Image() == before);
}

TEST_F(VoiceEditorOperations, FreehandButtonClearsTheWaveformBoxAndTheKeyDoesNot) {
    // A square drawn as segments has a jump from row 200 to row 40; the
    // freehand mode redraws the curve as dots only, on those two rows.
    Amp(1, 1) = 255;
    gParams.VoiceShape[0] = 3;
    // Rows 60 to 180 lie strictly between the two levels, so the dots alone put no colour 10
    // there.
    const auto jumpDrawn = [] { return BoxHasColour(15, 60, 270, 180, 10); };
    bool byKey = false, byButton = true;
    Script s;
    s.WaitPasses(kStep).Key('F').WaitPasses(kStep).Call([&] { byKey = jumpDrawn(); });
    s.Key(kKeyEsc).WaitPasses(kStep);
    HoldClick(s, 240, 441);  // "Freehand"
    s.Call([&] { byButton = jumpDrawn(); }).Key(kKeyEsc);
    RunEditor(s);
    EXPECT_TRUE(byKey);
    EXPECT_FALSE(byButton);
}

TEST_F(VoiceEditorOperations, FreehandRightButtonErasesBackToTheStartingCurve) {
    Amp(1, 2) = 255;
    PlottedWave start{}, drawn{}, erased{};
    Script s;
    s.WaitPasses(kStep).Key('F').WaitPasses(kStep).Call([&] { start = TestTone(); });
    // The drag stops at columns 60, 63, ... 78, 81, so column 80, read below, has to be filled in
    // between two stops. The erasing drag runs from 50 to 130 to cover both ends.
    DragHorizontally(s, 60, 60, 120, kLeftButton, 3);
    s.Call([&] { drawn = TestTone(); });
    DragHorizontally(s, 150, 50, 130, kRightButton, 5);
    s.Call([&] { erased = TestTone(); }).Key(kKeyEsc);
    RunEditor(s);
    EXPECT_EQ(drawn[80 - 15], 60 - 120);
    EXPECT_FALSE(drawn == start);
    EXPECT_TRUE(erased == start);
}

TEST_F(VoiceEditorOperations, FreehandOkConvertsTheDrawing) {
    gParams.VoiceShape[0] = 5;
    Script s;
    s.WaitPasses(kStep).Key('F').WaitPasses(kStep);
    // Half a period up, half down: a square wave drawn by hand.
    DragHorizontally(s, 60, 15, 142, kLeftButton, 1);
    // This half and the one above take 128 columns each, together the 256 points of the period,
    // and a stride of 1 visits them all. The heights are only 60 either way, yet the loudest
    // harmonic must come out as 255.
    DragHorizontally(s, 180, 143, 270, kLeftButton, 1);
    HoldClick(s, 110, 28);  // "OK"
    RunEditor(s);
    EXPECT_EQ(gParams.VoiceShape[0], 0);
    EXPECT_EQ(Amp(1, 1), 255);
    EXPECT_NEAR(Amp(1, 3), 85, 3);  // a square's odd harmonics fall as 1/k
    EXPECT_LE(Amp(1, 2), 3);
}

TEST_F(VoiceEditorOperations, FreehandOkOnAnEmptyDrawingSilencesTheVoice) {
    gParams.VoiceShape[0] = 6;
    Phase(1, 2) = 33;
    Script s;
    // Enter accepts the drawing. No harmonic is there to be scaled up to 255, and the stray phase
    // of 33 must go as well.
    s.WaitPasses(kStep).Key('F').WaitPasses(kStep).Key(kKeyEnter);
    RunEditor(s);
    EXPECT_EQ(gParams.VoiceShape[0], 0);
    for (int k = 1; k <= 16; ++k) {
        EXPECT_EQ(Amp(1, k), 0);
        EXPECT_EQ(Phase(1, k), 0);
    }
}

TEST_F(VoiceEditorOperations, FreehandKeyISmoothsAfterTheConversion) {
    Amp(1, 1) = 255;
    Amp(1, 2) = 255;
    Script s;
    s.WaitPasses(kStep).Key('F').WaitPasses(kStep).Key('I');
    RunEditor(s);
    EXPECT_EQ(Amp(1, 1), 255);
    EXPECT_NEAR(Amp(1, 2), 255 * 15 / 16, 3);
}

TEST_F(VoiceEditorOperations, FullScreenViewEvaluatesTheWrittenAngle) {
    // 2 pi x k / 630 taken in that order: at x = 105 the point falls on row
    // 117, where x / 630 first would round it to 118.
    Amp(1, 1) = 243;
    Phase(1, 1) = 64;
    gSettings.RealDraw = 0;
    Script s;
    s.WaitPasses(kStep).Key('B').WaitPasses(kStep).Call([] {
        // 105 is a sixth of 630, so the angle is pi / 3, and the phase of 64 adds a quarter
        // period: the value is 0.5. Half of the full height of 235 rows is 117.5, so the smallest
        // rounding difference decides the row. The plot starts at column 5 and its axis is row
        // 240.
        EXPECT_EQ(GetPixel(105 + 5, 240 + 117), 10);
        EXPECT_EQ(GetPixel(105 + 5, 240 + 118), 0);
    });
    s.Key('x');
    RunEditor(s);
}

TEST_F(VoiceEditorOperations, FullScreenViewWaitsForAKey) {
    Amp(1, 1) = 255;
    Script s;
    s.WaitPasses(kStep).Key('B').WaitPasses(kStep).Call([] {
        EXPECT_EQ(GetPixel(5, 240), 10);        // sin 0 on the axis
        EXPECT_EQ(GetPixel(5 + 157, 475), 10);  // a quarter period: the lowest row
        EXPECT_EQ(GetPixel(300, 240), 1);
    });
    s.Key('x').WaitPasses(kStep).Call([] { EXPECT_EQ(GetPixel(14, 39), 9); });  // the editor again
    RunEditor(s);
}

}  // namespace

namespace {

TEST_F(VoiceEditorOperations, VoicePreviewRestoresTheParameterSet) {
    Amp(1, 1) = 255;
    Amp(2, 3) = 200;
    gParams.FlangerParams[FlangerBytes::kOn] = 1;
    const std::vector<std::uint8_t> before = Image();
    bool checked = false, restored = false, played = false;
    Script s;
    HoldClick(s, 215, 457);  // "Ch.prw."
    // Esc only once the rendered voice plays, so that it ends the playback
    // rather than cancelling the render.
    for (int i = 0; i < 40; ++i) {
        s.WaitPasses(50).Call([&] {
            if (!SoundPlaying()) return;
            played = true;
            PushKey(kKeyEsc);
        });
    }
    // Compared while the editor is still open, so the preview itself must put the set back, not
    // the exit from the editor.
    s.Call([&] {
        checked = true;
        restored = Image() == before;
    });
    HoldClick(s, 170, 458);  // "Exit"
    ScriptedDisplay run(s, 20000);
    EXPECT_EQ(VoiceEditor(), 0);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(played);
    EXPECT_TRUE(restored);
    EXPECT_FALSE(SoundPlaying());
}

}  // namespace
