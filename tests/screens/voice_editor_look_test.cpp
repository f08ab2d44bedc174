// The voice editor's look: shots for every harmonic count and with every
// panel in use, and the pixels the layout fixes.
#include <gtest/gtest.h>

#include <string>

#include "params/param_layout.h"
#include "voice_editor_support.h"

namespace {

class VoiceEditorLook : public VoiceEditorTest {
protected:
    // Builds a falling spectrum with varied phases. Amplitudes use whole-number division, giving
    // 255, 127, 85, 63 and so on, so harmonic 1 reaches the top of its bar.
    static void SampleVoice(int count) {
        for (int k = 1; k <= count; ++k) {
            gParams.Harmonics[0][k - 1] = static_cast<std::uint8_t>(255 / k);
            // Multiples of 3 get phase 0 so that a dim head can be checked. The others wrap in a
            // signed byte: 16 x 8 = 128 is stored as -128, and 16 x 16 = 256 as 0.
            gParams.Phases[0][k - 1] = static_cast<std::int8_t>(k % 3 == 0 ? 0 : 16 * k);
        }
    }
    // Takes the script by value and appends the shot, so the caller's own checks run first on the
    // same picture. The name is captured by reference, which holds because the editor runs before
    // this returns.
    static void Shoot(const std::string& name, Script s = Script()) {
        s.WaitPasses(kStep).Call([&] { CheckShot(name); });
        RunEditor(s);
    }
};

TEST_F(VoiceEditorLook, EveryHarmonicCount) {
    for (int count : {16, 32, 48, 64}) {
        // Starts each count from fresh parameters, so that nothing from the previous round shows
        // in the next shot.
        FreshParams(count);
        SampleVoice(count);
        // Columns between harmonics: the more bars there are, the closer they stand.
        const int spacing = count == 16 ? 20 : count == 32 ? 10 : count == 48 ? 7 : 5;
        Script s;
        s.WaitPasses(kStep).Call([&] {
            // The frame's right edge follows from count and spacing: 17 x 20 + 295 = 635 for 16
            // harmonics, then 625, 638 and 620.
            const int right = (count + 1) * spacing + 295;
            EXPECT_EQ(GetPixel(right, 120), 9) << count;       // the panel's frame
            // With 48 harmonics the edge is at column 638, so the check for empty space to its
            // right is left out for that count.
            if (right < 638) {
                EXPECT_EQ(GetPixel(right + 1, 120), 0) << count;
            }
            EXPECT_EQ(GetPixel(spacing + 285, 49), 10) << count;  // harmonic 1's head at the top
            EXPECT_EQ(GetPixel(spacing + 285, 100), 9) << count;  // its bar line
            // Harmonic 3's phase is 0: its head is dim, on the centre row.
            EXPECT_EQ(GetPixel(3 * spacing + 285, 246), 2) << count;
        });
        Shoot("voice-editor-" + std::to_string(count), s);
    }
}

// Checks single pixels on frames and icons before the shot, so that a moved panel fails with its
// own line instead of just a differing picture.
TEST_F(VoiceEditorLook, FixedLayout) {
    SampleVoice(8);
    Script s;
    s.WaitPasses(kStep).Call([] {
        EXPECT_EQ(GetPixel(14, 39), 9);    // waveform box
        EXPECT_EQ(GetPixel(272, 201), 9);
        EXPECT_EQ(GetPixel(545, 447), 9);  // "Filter"/"Setup" frame
        EXPECT_EQ(GetPixel(466, 475), 9);  // "Transf. " frame
        // Icons repeat every 28 columns and are 23 wide: the first spans columns 14 to 36, and the
        // eighth ends at 36 + 196 = 232.
        EXPECT_EQ(GetPixel(14 + 28 * 0, 224), 9);  // first shape icon
        EXPECT_EQ(GetPixel(36 + 28 * 7, 246), 9);  // last shape icon
        EXPECT_EQ(GetPixel(15, 419), 9);   // vibrato frame
        EXPECT_EQ(GetPixel(625, 444), 9);  // tremolo frame
        EXPECT_EQ(GetPixel(537, 391), 9);  // envelope frame
    });
    Shoot("voice-editor-layout", s);
}

TEST_F(VoiceEditorLook, NyquistDimsTheDigits) {
    gParams.HarmonicCount = 64;
    gParams.Note = 80;  // high enough that the upper harmonics cannot sound
    // The note was written directly, so the frequency must be recalculated here before the check
    // below reads it.
    UpdateNoteFrequency();
    SampleVoice(64);
    Script s;
    s.WaitPasses(kStep).Call([] {
        const int nyquist = NyquistHarmonic(gSettings.SampleRate, gNoteFrequency);
        // Makes sure the note really puts harmonic 64 out of reach; without that the search for
        // dim digits would prove nothing.
        ASSERT_LT(nyquist, 60);
        bool dim = false, bright = false;
        for (int y = 178; y < 195; ++y) {
            // Looks for the colour anywhere in the digit's small area, so the test does not depend
            // on the shape of the digit. Harmonic 64 covers columns 604 to 607 and harmonic 1
            // columns 289 to 292.
            for (int x = 64 * 5 + 284; x < 64 * 5 + 288; ++x) dim = dim || GetPixel(x, y) == 3;
            for (int x = 5 + 284; x < 5 + 288; ++x) bright = bright || GetPixel(x, y) == 11;
        }
        EXPECT_TRUE(dim);
        EXPECT_TRUE(bright);
    });
    Shoot("voice-editor-nyquist", s);
}

// Gives the glissando, envelope, tremolo, vibrato and shape controls values away from 0, so that
// one shot covers their drawn state.
TEST_F(VoiceEditorLook, ModulationPanelsInUse) {
    SampleVoice(6);
    gParams.VoiceGlissando[0][GlissandoBytes::kAmount] = 90;
    gParams.VoiceGlissando[0][GlissandoBytes::kDuration] = 180;
    gParams.VoiceDecay[0] = 30000;
    gParams.VoiceAttack[0] = 20000;
    gParams.VoiceTremolo[0][TremoloBytes::kRate] = 60;
    gParams.VoiceTremolo[0][TremoloBytes::kDepth] = 150;
    gParams.VoiceTremolo[0][TremoloBytes::kPhase] = 1;
    gParams.VoiceVibrato[0][VibratoBytes::kRate] = 120;
    gParams.VoiceVibrato[0][VibratoBytes::kDepth] = 80;
    // The phase is signed but kept in an unsigned byte, so -60 is stored as 196.
    gParams.VoiceVibrato[0][VibratoBytes::kPhase] = static_cast<std::uint8_t>(-60);
    gParams.VoiceShape[0] = 7;
    gParams.VoiceShapeParam[0] = 40;
    Shoot("voice-editor-modulations");
}

TEST_F(VoiceEditorLook, DoubleAttackFilterAndTransformTags) {
    SampleVoice(4);
    gParams.VoiceAttack[0] = 30000;
    // A second attack needs both words: the attack length and this depth.
    gParams.VoiceAttackDepth[0] = 40000;
    // A filter in use keeps the transform from being opened, which the dark frame below shows.
    gParams.VoiceFilter[0][FilterBytes::kShape] = 2;
    Script s;
    s.WaitPasses(kStep).Call([] {
        EXPECT_EQ(GetPixel(17, 53), 4);   // the red tag
        EXPECT_EQ(GetPixel(466, 457), 1); // "Transf. " refused: dark frame
    });
    Shoot("voice-editor-filter-double-attack", s);

    // The filter must be gone before the transform tag is shot, so the second half starts over
    // from fresh parameters.
    FreshParams(16);
    SampleVoice(4);
    gParams.TransformType[0] = 2;
    Shoot("voice-editor-transform-tag");
}

TEST_F(VoiceEditorLook, HoverAndFreehand) {
    SampleVoice(5);
    Script s;
    // This pixel lies two columns and two rows inside the button's frame. It lights up under the
    // pointer and must go dark again after the pointer leaves.
    s.MoveTo(580, 460).WaitPasses(kStep).Call([] { EXPECT_EQ(GetPixel(547, 449), 1); });
    s.MoveTo(100, 100).WaitPasses(kStep).Call([] { EXPECT_EQ(GetPixel(547, 449), 0); });
    s.Key('F').WaitPasses(kStep);
    DragHorizontally(s, 80, 60, 120, kLeftButton, 6);
    s.Call([] {
        // The mode adds a second frame one pixel outside the normal waveform box, whose corner is
        // at (14, 39).
        EXPECT_EQ(GetPixel(13, 38), 4);  // the red double frame
        CheckShot("voice-editor-freehand");
    });
    // Comes after the shot, because the picture must be taken while the freehand mode is still
    // running.
    s.Key(kKeyEsc);
    RunEditor(s);
}

// Visits three modes in one run. Each is ended by its own key, Esc twice and then the space bar,
// before the next one starts.
TEST_F(VoiceEditorLook, PhaseShiftAndFullScreen) {
    SampleVoice(5);
    Script s;
    s.WaitPasses(kStep).Key('P').WaitPasses(kStep).MoveTo(128, 170).WaitPasses(kStep);
    s.Call([] { CheckShot("voice-editor-phase-shift"); }).Key(kKeyEsc).WaitPasses(kStep);
    // The phase offset: a right click on "Phase", the curve previewed as dots.
    s.MoveTo(220, 210).WaitPasses(kStep).Press(kRightButton).WaitPasses(kStep).Release().WaitPasses(kStep);
    s.MoveTo(128, 100).WaitPasses(kStep).Call([] {
        EXPECT_EQ(gSettings.RealDraw, 0);  // dots while the mode runs
        CheckShot("voice-editor-phase-offset");
    });
    s.Key(kKeyEsc).WaitPasses(kStep);
    s.Key('B').WaitPasses(kStep).Call([] { CheckShot("voice-editor-full-screen"); }).Key(' ');
    RunEditor(s);
}

}  // namespace
