/*
 * Checks the parameter helpers and the envelope evaluation that work directly on an instrument
 * record. Each test edits a fresh default record, either through its fields or through an
 * EnvelopeRef that writes into it, and compares the result with values worked out by hand. Voice,
 * harmonic and envelope point numbers passed to the functions count from 1, while the arrays count
 * from 0.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "params/envelope.h"
#include "params/param_layout.h"
#include "params/voice_routines.h"
#include "synth/envelope_curve.h"
#include "synth_test_support.h"

namespace {

TEST(VoiceRoutines, VoiceFrequencyInBothScales) {
    InstrumentParams p = DefaultParams();
    p.FreqScaleMode = 1;
    EXPECT_EQ(VoiceFrequency(p, 0, 261.63), 261.63);
    // The same offset of 32767 adds 5.23 Hz in mode 1 and 5.00 Hz in mode 0. An offset of 0 must
    // return the base frequency exactly in both.
    EXPECT_DOUBLE_EQ(VoiceFrequency(p, 32767, 261.63), 266.86);
    p.FreqScaleMode = 0;
    EXPECT_EQ(VoiceFrequency(p, 0, 261.63), 261.63);
    EXPECT_DOUBLE_EQ(VoiceFrequency(p, 32767, 261.63), 266.63);
}

TEST(VoiceRoutines, HarmonicsAboveTheCountAreIgnored) {
    InstrumentParams p = DefaultParams();
    p.Harmonics[0][0] = 0;
    p.Harmonics[0][39] = 9;  // harmonic 40
    // The default harmonic count is below 40, so the one non-zero harmonic does not make the voice
    // sound until the count is raised.
    EXPECT_FALSE(VoiceHasHarmonics(p, 1));
    p.HarmonicCount = 64;
    EXPECT_TRUE(VoiceHasHarmonics(p, 1));
    p.HarmonicCount = 200;  // read as 64
    EXPECT_TRUE(VoiceHasHarmonics(p, 1));
    p.Harmonics[0][0] = 255;
    p.HarmonicCount = 0;  // no harmonics at all
    EXPECT_FALSE(VoiceHasHarmonics(p, 1));
}

TEST(VoiceRoutines, RatesAndCutoff) {
    // Byte 0 is not a standstill: 0.02734375 is 7 / 256, and byte 255 gives the full 7 Hz.
    EXPECT_DOUBLE_EQ(TremoloRateHz(0), 0.02734375);
    EXPECT_DOUBLE_EQ(TremoloRateHz(255), 7.0);
    EXPECT_DOUBLE_EQ(VibratoRateHz(255), 6.0);
    // Half of 44100 is 22050, and 22050 / 1000 = 22.05 is cut to 22.
    EXPECT_EQ(NyquistHarmonic(44100, 1000), 22);
}

TEST(VoiceRoutines, CopyVoiceCopiesTheResonanceSwitchButNotTheSmoothingSwitch) {
    InstrumentParams p = DefaultParams();
    p.VoiceDecay[0] = 1234;
    p.ResonanceParams[ResonanceBytes::VoiceFlag(1)] = 0;
    p.SmoothingParams[SmoothingBytes::VoiceFlag(1)] = 0;
    CopyVoice(p, 1, 5);
    EXPECT_EQ(p.Harmonics[4][0], 255);
    EXPECT_EQ(int{p.VoiceDecay[4]}, 1234);  // a copy: the field is packed
    EXPECT_EQ(p.ResonanceParams[ResonanceBytes::VoiceFlag(5)], 0);
    // The source has its smoothing switch off, yet voice 5 keeps its own 1.
    EXPECT_EQ(p.SmoothingParams[SmoothingBytes::VoiceFlag(5)], 1);
    const InstrumentParams before = p;
    CopyVoice(p, 3, 3);
    // Copying a voice onto itself must leave every byte of the record alone, so the whole struct
    // is compared.
    EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0);
}

TEST(EvaluateEnvelope, InterpolatesAndHoldsTheLastLevel) {
    InstrumentParams p = DefaultParams();
    EnvelopeRef curve = TransformEnvelope(p, 1);  // levels 0 and 255 over 5 s
    EXPECT_EQ(EvaluateEnvelope(curve, 5, 0), 0);
    EXPECT_DOUBLE_EQ(EvaluateEnvelope(curve, 5, 2.5), 127.5);
    EXPECT_EQ(EvaluateEnvelope(curve, 5, 7), 255);
    // The steps now add up to 0, so there is no length to scale the time by.
    curve.SetTime(2, 0);  // every step 0: the first level at every t
    curve.SetLevel(1, 77);
    for (double t : {0.0, 1.0, 9.0}) EXPECT_EQ(EvaluateEnvelope(curve, 5, t), 77);
    // A count beyond storage reads only the points the record holds.
    for (int i = 1; i <= curve.Capacity(); ++i) {
        curve.SetLevel(i, 7 * i);
        curve.SetTime(i, i == 1 ? 0 : 10);
    }
    curve.SetPointCount(curve.Capacity());
    const double stored = EvaluateEnvelope(curve, 5, 3.3);
    curve.SetPointCount(200);
    // Point count 200 must give the same curve as a count equal to the capacity, both between
    // points and past the end.
    EXPECT_EQ(EvaluateEnvelope(curve, 5, 3.3), stored);
    EXPECT_EQ(EvaluateEnvelope(curve, 5, 9), 7 * curve.Capacity());
}

TEST(EvaluateEnvelope, AZeroStepIsAJumpTakenJustAfterItsTime) {
    InstrumentParams p = DefaultParams();
    EnvelopeRef curve = TransformEnvelope(p, 1);
    const int levels[] = {0, 100, 200, 50};
    // The 20 units spread over 5 s, so one unit is 0.25 s.
    const int steps[] = {0, 10, 0, 10};  // positions 0, 10, 10, 20
    curve.SetPointCount(4);
    for (int i = 1; i <= 4; ++i) {
        curve.SetLevel(i, levels[i - 1]);
        curve.SetTime(i, steps[i - 1]);
    }
    struct Case {
        double t;
        double level;
    };
    // At 1.0 s the position is 4, giving 40. At 2.5 s it is exactly 10, which still has the level
    // before the jump, 100. At 3.75 s it is 15, halfway from 200 to 50, giving 125. Past the end
    // the last level holds.
    for (const Case c : {Case{1.0, 40.0}, Case{2.5, 100.0}, Case{3.75, 125.0}, Case{5.0, 50.0},
                         Case{6.0, 50.0}}) {
        EXPECT_DOUBLE_EQ(EvaluateEnvelope(curve, 5, c.t), c.level) << c.t;
    }
    // Just after the jump the level is already 200, less a tiny step of the fall towards 50.
    EXPECT_NEAR(EvaluateEnvelope(curve, 5, 2.5000001), 200.0, 0.001);
}

}  // namespace
