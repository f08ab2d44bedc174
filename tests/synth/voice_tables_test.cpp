#include "synth/voice_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "synth/fourier_transform.h"
#include "synth/rounding.h"
#include "synth_test_support.h"

namespace {

class VoiceTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        p = ClearedParams();
        Refresh();
        in.params = &p;
        in.amplitudes = &amps;
        in.harmonicCount = 64;
        in.configuredRate = 44100;
        in.frequency = 261.63;
        in.noteFrequency = 261.63;
    }
    void Refresh() {
        for (int v = 0; v < kMaxVoices; ++v)
            for (int k = 0; k < kMaxHarmonics; ++k) amps[v][k] = p.Harmonics[v][k];
    }
    // Magnitude of harmonic k of a table.
    static double Harmonic(const VoiceTable& t, int k) {
        std::vector<double> re(256), im(256, 0.0), ro(256), io(256);
        for (int i = 0; i < 256; ++i) re[i] = t[i];
        ForwardTransform(256, re.data(), im.data(), ro.data(), io.data());
        return std::hypot(ro[k], io[k]) / 128.0;
    }
    void FillHarmonics(int v, int count, int a) {
        for (int k = 0; k < count; ++k) p.Harmonics[v - 1][k] = static_cast<std::uint8_t>(a);
        Refresh();
    }

    InstrumentParams p{};
    WorkingAmplitudes amps{};
    TableInputs in;
};

TEST_F(VoiceTablesTest, PureFirstHarmonicIsAScaledSine) {
    const VoiceTable t = BuildCarrierTable(in, 1);
    for (int i = 0; i < 256; ++i) EXPECT_NEAR(t[i], 32504 * std::sin(2 * kPi * i / 256), 1.0) << i;
}

TEST_F(VoiceTablesTest, HarmonicsFromHalfTheRateAreRemoved) {
    FillHarmonics(1, 32, 100);
    in.frequency = 1000.0;  // e = 22 at 44100 Hz
    const VoiceTable t = BuildCarrierTable(in, 1);
    for (int k = 1; k <= 21; ++k) EXPECT_GT(Harmonic(t, k), 100.0) << k;
    for (int k = 22; k <= 40; ++k) EXPECT_LT(Harmonic(t, k), 2.0) << k;

    in.frequency = 10000.0;  // above R / 5: e = 2, nothing is removed
    const VoiceTable high = BuildCarrierTable(in, 1);
    for (int k = 1; k <= 32; ++k) EXPECT_GT(Harmonic(high, k), 100.0) << k;
}

TEST_F(VoiceTablesTest, NegativeVolumeNegatesTheTable) {
    FillHarmonics(1, 7, 90);
    p.Phases[0][2] = 40;
    p.VoiceShape[0] = 1;
    const VoiceTable up = BuildCarrierTable(in, 1);
    p.VoiceVolume[0] = -127;
    const VoiceTable down = BuildCarrierTable(in, 1);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(down[i], -up[i]) << i;
}

TEST_F(VoiceTablesTest, ResonanceActsOnlyOnSwitchedVoices) {
    FillHarmonics(1, 16, 200);
    const VoiceTable plain = BuildCarrierTable(in, 1);
    p.ResonanceParams[0] = 1;  // default curve level 0 passes all; the cuts (128) halve
    p.ResonanceParams[52] = 0;
    EXPECT_EQ(BuildCarrierTable(in, 1), plain);
    p.ResonanceParams[52] = 1;
    p.ResonanceParams[84] = 255;  // cut harmonic 1 entirely
    const VoiceTable cut = BuildCarrierTable(in, 1);
    EXPECT_LT(Harmonic(cut, 1), 2.0);
    EXPECT_GT(Harmonic(cut, 2), 100.0);
}

TEST_F(VoiceTablesTest, ResonanceCurve) {
    // Default curve: two points at level 0 spanning 100 steps: passes everything.
    EXPECT_EQ(ResonanceCurve(p, 1000.0), 1.0);
    p.ResonanceParams[7] = 255;  // point 2 at level 255
    EXPECT_NEAR(ResonanceCurve(p, 2500.0), 0.5, 1e-12);
    EXPECT_NEAR(ResonanceCurve(p, 9000.0), 0.0, 1e-12);  // above 5000 Hz: the last level
    // Steps summing to 0 (only from a file): the first level everywhere.
    p.ResonanceParams[8] = 0;
    p.ResonanceParams[9] = 0;
    p.ResonanceParams[4] = 51;
    EXPECT_NEAR(ResonanceCurve(p, 2500.0), 0.8, 1e-12);
    p.ResonanceParams[2] = 0;  // no points at all
    EXPECT_NEAR(ResonanceCurve(p, 2500.0), 0.8, 1e-12);
}

TEST_F(VoiceTablesTest, FrequencyModulatorWithShapeKeepsAllHarmonics) {
    p.TransformType[0] = 1;
    p.ModShape[0] = 3;  // square: odd harmonics far above e
    in.frequency = 1000.0;
    const VoiceTable square = BuildModulatorTable(in, 1);
    EXPECT_GT(Harmonic(square, 23), 50.0);
    p.TransformType[0] = 2;  // a crossfade modulator is cleaned up like a carrier
    const VoiceTable cleaned = BuildModulatorTable(in, 1);
    EXPECT_LT(Harmonic(cleaned, 23), 2.0);
}

TEST_F(VoiceTablesTest, SilentVoiceGivesZeroTable) {
    const VoiceTable t = BuildCarrierTable(in, 2);
    for (auto x : t) EXPECT_EQ(x, 0);
}

}  // namespace
