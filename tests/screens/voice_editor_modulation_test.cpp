// The modulation panels of the voice editor: what their controls store and
// how their readouts are written.
#include <gtest/gtest.h>

#include "params/param_layout.h"
#include "screens/voice/envelope_panel.h"
#include "screens/voice/glissando_panel.h"
#include "screens/voice/tremolo_panel.h"
#include "screens/voice/vibrato_panel.h"
#include "voice_editor_support.h"

namespace {

class VoiceEditorModulation : public VoiceEditorTest {
protected:
    // True when some pixel of the box has the colour.
    static bool BoxHasColour(int x1, int y1, int x2, int y2, int colour) {
        for (int y = y1; y <= y2; ++y) {
            for (int x = x1; x <= x2; ++x) {
                if (GetPixel(x, y) == colour) return true;
            }
        }
        return false;
    }
};

// Percentages are value x 100 / 255, rounded and padded to a fixed width: 10 gives 3.9 and reads
// 4, 100 gives 39.2 and reads 39. A tremolo depth of 0 drops the percent sign.
TEST(VoiceEditorReadouts, Texts) {
    EXPECT_EQ(TremoloRateText(0), "0.03 Hz");
    EXPECT_EQ(TremoloRateText(252), "6.92 Hz");
    EXPECT_EQ(TremoloRateText(255), "7.00 Hz");
    EXPECT_EQ(TremoloRateText(37), "1.04 Hz");
    EXPECT_EQ(TremoloDepthText(0), "  0");
    EXPECT_EQ(TremoloDepthText(10), "  4%");
    EXPECT_EQ(TremoloDepthText(100), " 39%");
    EXPECT_EQ(TremoloDepthText(255), "100%");
    EXPECT_EQ(VibratoRateText(0), "0.02Hz");
    EXPECT_EQ(VibratoRateText(255), "6.00Hz");
    EXPECT_EQ(VibratoDepthText(20), "  8");
    EXPECT_EQ(VibratoDepthText(100), " 39");
    EXPECT_EQ(VibratoDepthText(255), "100");
    // Phases are shown in degrees as value x 180 / 128: 127 gives 178.6 and reads 179, -3 gives
    // -4.2 and reads -4. Byte F8 is the degree sign of the DOS character set.
    EXPECT_EQ(VibratoPhaseText(-128), "-180\xF8");
    EXPECT_EQ(VibratoPhaseText(0), "   0\xF8");
    EXPECT_EQ(VibratoPhaseText(127), " 179\xF8");
    EXPECT_EQ(VibratoPhaseText(-3), "  -4\xF8");
    EXPECT_EQ(AttackDepthPercent(65012), 99);
}

// Row 60 is the middle of the glissando bar, and the depth is (60 - row) x 128 / 60. Row 1 gives
// 125.9, hence 126, and row 120 gives -128.
TEST(VoiceEditorReadouts, ControlRules) {
    EXPECT_EQ(GlissandoDepthForRow(1), 126);
    EXPECT_EQ(GlissandoDepthForRow(120), -128);
    EXPECT_EQ(GlissandoDepthForRow(60), 0);
    EXPECT_EQ(GlissandoTimeForOffset(199), 255);
    // The depth band has 125 steps and the other envelope words 250: 124 x 65536 / 125 = 65011.7
    // and 249 x 65536 / 250 = 65273.9. The last offset of each therefore still fits in 16 bits.
    EXPECT_EQ(AttackDepthForOffset(124), 65012);
    EXPECT_EQ(EnvelopeWordForOffset(0), 0);
    EXPECT_EQ(EnvelopeWordForOffset(249), 65274);
    EXPECT_EQ(TremoloValueForOffset(69), 252);
    // Row 2 is the phase, whose 64 steps run over the signed range with 0 in the middle.
    EXPECT_EQ(VibratoValueForOffset(2, 32), 0);
    EXPECT_EQ(VibratoValueForOffset(2, 0), -128);
    EXPECT_EQ(VibratoValueForOffset(2, 64), 127);
}

TEST(VoiceEditorReadouts, GlissandoCurveAndEnvelopeGraph) {
    EXPECT_EQ(GlissandoCurveOffset(126, 0, 0), 0);  // no time: no glide
    EXPECT_EQ(GlissandoCurveOffset(126, 0, 100), 0);
    // The full downward depth starts 60 rows off the centre line. With time 128 the glide is over
    // by column 100 and stays at 0 afterwards.
    EXPECT_EQ(GlissandoCurveOffset(-128, 255, 0), 60);
    EXPECT_EQ(GlissandoCurveOffset(-128, 128, 100), 0);
    EXPECT_EQ(GlissandoCurveOffset(-128, 128, 150), 0);
    // Double attack of attack word 65536 x 0.4: P = 0.4 x 250 / 0.2 x 0.1 = 50 columns.
    const std::uint16_t attack = 26214;
    EXPECT_NEAR(EnvelopeGraphValue(0, 0, attack, 32768), 1.0, 1e-9);
    // Depth 32768 is one half, so midway through the first 50 columns the value is 1 - 0.5 x 0.5 =
    // 0.75. Midway through the second 50 it is 0.5, and from column 100 on it is 0. The wider
    // tolerance allows for 26214 being a rounded 0.4.
    EXPECT_NEAR(EnvelopeGraphValue(25, 0, attack, 32768), 0.75, 1e-3);
    EXPECT_NEAR(EnvelopeGraphValue(75, 0, attack, 32768), 0.5, 1e-3);
    EXPECT_EQ(EnvelopeGraphValue(100, 0, attack, 32768), 0.0);
    EXPECT_EQ(EnvelopeGraphValue(250, 0, attack, 32768), 0.0);
    EXPECT_NEAR(EnvelopeGraphValue(125, 0, 0, 0), 1.0, 1e-12);
}

TEST_F(VoiceEditorModulation, GlissandoDepthEndsAndRightClick) {
    std::int8_t top = 0, bottom = 0;
    Script s;
    HoldClick(s, 231, 261);
    // Each value is caught while the script runs, because the later clicks overwrite it. The cast
    // brings back the sign of the stored byte.
    s.Call([&] { top = static_cast<std::int8_t>(gParams.VoiceGlissando[0][GlissandoBytes::kAmount]); });
    HoldClick(s, 231, 380);
    s.Call([&] {
        bottom = static_cast<std::int8_t>(gParams.VoiceGlissando[0][GlissandoBytes::kAmount]);
        EXPECT_FALSE(BoxHasColour(141, 248, 165, 258, 3));  // "(off)" hidden
    });
    // The row under the pointer does not count for the right button: the depth goes back to 0 and
    // the "(off)" label returns.
    HoldClick(s, 229, 300, kRightButton);
    s.Call([&] { EXPECT_TRUE(BoxHasColour(141, 248, 165, 258, 3)); });
    RunEditor(s);
    EXPECT_EQ(top, 126);
    EXPECT_EQ(bottom, -128);
    EXPECT_EQ(gParams.VoiceGlissando[0][GlissandoBytes::kAmount], 0);
}

TEST_F(VoiceEditorModulation, GlissandoTimeRedrawsTheCurve) {
    gParams.VoiceGlissando[0][GlissandoBytes::kAmount] = static_cast<std::uint8_t>(-128);
    gParams.VoiceGlissando[0][GlissandoBytes::kDuration] = 0;
    Script s;
    s.WaitPasses(kStep).Call([] { EXPECT_EQ(GetPixel(16, 320), 3); });  // time 0: flat
    // The bar starts at column 16, so this is offset 199, its last step, which stores 255.
    HoldClick(s, 216 - 1, 405);
    s.Call([] {
        // Row 380 is 60 rows below the centre line at row 320, the full depth of -128.
        EXPECT_EQ(GetPixel(16, 380), 11);  // the glide starts an octave down
        EXPECT_EQ(GetPixel(16, 320), 9);   // the centre line got its colour back
    });
    RunEditor(s);
    EXPECT_EQ(gParams.VoiceGlissando[0][GlissandoBytes::kDuration], 255);
}

TEST_F(VoiceEditorModulation, AttackDepthAtItsEnd) {
    Script s;
    // The band starts at column 286, so this is offset 124, the last one that is accepted.
    HoldClick(s, 410, 465);
    s.Call([&] {
        EXPECT_TRUE(BoxHasColour(386, 445, 416, 456, 11));  // the percentage
        EXPECT_TRUE(BoxHasColour(287, 321, 535, 389, 12));  // the double-attack curve colour
    });
    HoldClick(s, 350, 465, kRightButton);
    s.Call([&] { EXPECT_TRUE(BoxHasColour(386, 445, 416, 456, 3)); });  // "(off)" again
    // Offset 125 would mean the word 65536, which 16 bits cannot hold. The click must be ignored,
    // so the 0 left by the right click remains.
    HoldClick(s, 411, 465);  // beyond the band
    RunEditor(s);
    EXPECT_EQ(gParams.VoiceAttackDepth[0], 0);
}

TEST_F(VoiceEditorModulation, EnvelopeControlsStoreTheirWords) {
    Script s;
    HoldClick(s, 410, 465);
    s.Call([] { EXPECT_EQ(gParams.VoiceAttackDepth[0], 65012); });
    // Half of 250 steps gives 32768, and the 50 steps below give 13107.2, stored as 13107.
    HoldClick(s, 286 + 125, 415);
    HoldClick(s, 286 + 50, 440);
    RunEditor(s);
    EXPECT_EQ(gParams.VoiceDecay[0], 32768);
    EXPECT_EQ(gParams.VoiceAttack[0], 13107);
}

TEST_F(VoiceEditorModulation, TremoloControls) {
    Script s;
    HoldClick(s, 550, 344);
    // Read between the clicks, since the next one moves the rate to its other end.
    s.Call([] { EXPECT_EQ(gParams.VoiceTremolo[0][TremoloBytes::kRate], 0); });
    HoldClick(s, 619, 344);
    // Offset 35 of 70 is the middle of the depth bar and stores 128.
    HoldClick(s, 585, 374);
    // Held for many passes over the picture: the phase flips once.
    s.MoveTo(580, 400).WaitPasses(kStep).Press().WaitPasses(10 * kStep).Release().WaitPasses(kStep);
    RunEditor(s);
    EXPECT_EQ(gParams.VoiceTremolo[0][TremoloBytes::kRate], 252);
    EXPECT_EQ(gParams.VoiceTremolo[0][TremoloBytes::kDepth], 128);
    EXPECT_EQ(gParams.VoiceTremolo[0][TremoloBytes::kPhase], 1);
}

// Starts from values other than 0, so that both right clicks have something to reset.
TEST_F(VoiceEditorModulation, TremoloPhaseRightClickAndDepthDefault) {
    gParams.VoiceTremolo[0][TremoloBytes::kDepth] = 100;
    gParams.VoiceTremolo[0][TremoloBytes::kPhase] = 1;
    Script s;
    HoldClick(s, 600, 390, kRightButton);
    HoldClick(s, 600, 374, kRightButton);
    s.Call([&] { EXPECT_TRUE(BoxHasColour(570, 407, 600, 420, 2)); });  // "None"
    RunEditor(s);
    EXPECT_EQ(gParams.VoiceTremolo[0][TremoloBytes::kPhase], 0);
    EXPECT_EQ(gParams.VoiceTremolo[0][TremoloBytes::kDepth], 0);
}

TEST_F(VoiceEditorModulation, VibratoRowsAndDefaults) {
    gParams.VoiceVibrato[0][VibratoBytes::kDepth] = 50;
    Script s;
    HoldClick(s, 116, 440);
    HoldClick(s, 52, 468);
    // The left end of the phase row is -128, not 0. It is checked here because the next right
    // click centres the phase again.
    s.Call([] { EXPECT_EQ(static_cast<std::int8_t>(gParams.VoiceVibrato[0][VibratoBytes::kPhase]), -128); });
    HoldClick(s, 60, 468, kRightButton);
    HoldClick(s, 100, 454, kRightButton);
    HoldClick(s, 100, 440, kRightButton);  // the rate has no default
    RunEditor(s);
    // Still the value from the left click at the start, which proves that the right click on the
    // rate row changed nothing.
    EXPECT_EQ(gParams.VoiceVibrato[0][VibratoBytes::kRate], 191);  // Round(48 / 64 x 255)
    EXPECT_EQ(gParams.VoiceVibrato[0][VibratoBytes::kPhase], 0);
    EXPECT_EQ(gParams.VoiceVibrato[0][VibratoBytes::kDepth], 0);
}

}  // namespace
