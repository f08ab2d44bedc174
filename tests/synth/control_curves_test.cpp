#include <gtest/gtest.h>

#include <cstring>

#include "params/envelope.h"
#include "params/voice_routines.h"
#include "synth/envelope_curve.h"
#include "synth_test_support.h"

namespace {

TEST(VoiceRoutines, VoiceFrequencyInBothScales) {
    InstrumentParams p = ClearedParams();
    p.FreqScaleMode = 1;
    EXPECT_EQ(VoiceFrequency(p, 0, 261.63), 261.63);
    EXPECT_DOUBLE_EQ(VoiceFrequency(p, 32767, 261.63), 266.86);
    p.FreqScaleMode = 0;
    EXPECT_EQ(VoiceFrequency(p, 0, 261.63), 261.63);
    EXPECT_DOUBLE_EQ(VoiceFrequency(p, 32767, 261.63), 266.63);
}

TEST(VoiceRoutines, HarmonicsAboveTheCountAreIgnored) {
    InstrumentParams p = ClearedParams();
    p.Harmonics[0][0] = 0;
    p.Harmonics[0][39] = 9;  // harmonic 40
    EXPECT_FALSE(VoiceHasHarmonics(p, 1));
    p.HarmonicCount = 64;
    EXPECT_TRUE(VoiceHasHarmonics(p, 1));
}

TEST(VoiceRoutines, RatesAndCutoff) {
    EXPECT_DOUBLE_EQ(TremoloRateHz(0), 0.02734375);
    EXPECT_DOUBLE_EQ(TremoloRateHz(255), 7.0);
    EXPECT_DOUBLE_EQ(VibratoRateHz(255), 6.0);
    EXPECT_EQ(NyquistHarmonic(44100, 1000), 22);
}

TEST(VoiceRoutines, CopyVoiceCopiesTheVoiceButNotTheEffectSwitches) {
    InstrumentParams p = ClearedParams();
    p.VoiceDecay[0] = 1234;
    p.ResonanceParams[52] = 0;
    p.SmoothingParams[103] = 0;
    CopyVoice(p, 1, 5);
    EXPECT_EQ(p.Harmonics[4][0], 255);
    EXPECT_EQ(int{p.VoiceDecay[4]}, 1234);  // a copy: the field is packed
    EXPECT_EQ(p.ResonanceParams[56], 0);
    EXPECT_EQ(p.SmoothingParams[107], 1);
    const InstrumentParams before = p;
    CopyVoice(p, 3, 3);
    EXPECT_EQ(std::memcmp(&p, &before, sizeof p), 0);
}

TEST(EvaluateEnvelope, InterpolatesAndHoldsTheLastLevel) {
    InstrumentParams p = ClearedParams();
    EnvelopeRef curve = TransformEnvelope(p, 1);  // levels 0 and 255 over 5 s
    EXPECT_EQ(EvaluateEnvelope(curve, 5, 0), 0);
    EXPECT_DOUBLE_EQ(EvaluateEnvelope(curve, 5, 2.5), 127.5);
    EXPECT_EQ(EvaluateEnvelope(curve, 5, 7), 255);
    curve.SetTime(2, 0);  // every step 0: the first level at every t
    curve.SetLevel(1, 77);
    for (double t : {0.0, 1.0, 9.0}) EXPECT_EQ(EvaluateEnvelope(curve, 5, t), 77);
    curve.SetPointCount(200);  // a count beyond storage reads only what is stored
    EXPECT_GE(EvaluateEnvelope(curve, 5, 3.3), 0.0);
}

}  // namespace
