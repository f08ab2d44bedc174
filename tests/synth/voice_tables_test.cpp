/*
 * Builds 256-sample voice tables and checks them in two ways: single properties, often read back
 * as harmonic magnitudes through a forward transform, and whole tables compared sample for sample
 * with LiteralTable on pseudo-random settings. The fixture holds the parameters, a working copy of
 * the harmonic amplitudes, and the inputs that point at both. Carrier amplitudes come from the
 * working copy, so a test that changes p.Harmonics must call Refresh() before it builds.
 */
#include "synth/voice_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "params/param_layout.h"
#include "synth/fourier_transform.h"
#include "synth/rounding.h"
#include "synth/wave_shapes.h"
#include "synth_test_support.h"

namespace {

class VoiceTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        p = DefaultParams();
        Refresh();
        // Both pointers refer to members of this fixture, so later edits to p and amps reach the
        // builder without setting them again.
        in.params = &p;
        in.amplitudes = &amps;
        in.harmonicCount = 64;
        // Here half the rate over the frequency is 44100 / 261.63 / 2 = 84.3, above the 64
        // harmonics summed, so the default sine loses nothing to the cleanup.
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
        // In a transform without scaling, a sine of amplitude A puts 128 x A into bin k; dividing
        // by 128 gives A back in sample units.
        return std::hypot(ro[k], io[k]) / 128.0;
    }
    // v counts from 1, the array rows from 0. Harmonics from count upwards keep their earlier
    // amplitudes.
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
    // 32504 is 32760 x 127 / 128, the peak at volume 127. The tolerance of 1 covers rounding to
    // whole samples.
    for (int i = 0; i < 256; ++i) EXPECT_NEAR(t[i], 32504 * std::sin(2 * kPi * i / 256), 1.0) << i;
}

TEST_F(VoiceTablesTest, HarmonicsFromHalfTheRateAreRemoved) {
    FillHarmonics(1, 32, 100);
    in.frequency = 1000.0;  // e = 22 at 44100 Hz
    const VoiceTable t = BuildCarrierTable(in, 1);
    for (int k = 1; k <= 21; ++k) EXPECT_GT(Harmonic(t, k), 100.0) << k;
    // Harmonics 22 to 32 were filled and must be gone; 33 to 40 were never filled. The limit of 2
    // leaves room for the noise of integer samples.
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
    // Exact equality also needs rounding that is symmetric about zero: if x rounds to n, -x must
    // round to -n.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(down[i], -up[i]) << i;
}

TEST_F(VoiceTablesTest, ResonanceActsOnlyOnSwitchedVoices) {
    FillHarmonics(1, 16, 200);
    const VoiceTable plain = BuildCarrierTable(in, 1);
    p.ResonanceParams[ResonanceBytes::kOn] = 1;  // default curve level 0 passes all; the cuts (128) halve
    p.ResonanceParams[ResonanceBytes::VoiceFlag(1)] = 0;
    EXPECT_EQ(BuildCarrierTable(in, 1), plain);
    p.ResonanceParams[ResonanceBytes::VoiceFlag(1)] = 1;
    // A depth h scales its harmonic by (255 - h) / 255, so 255 gives 0 while the default 128
    // leaves 127 / 255, about a half. Scaling to the peak afterwards keeps harmonic 2 well above
    // the limit.
    p.ResonanceParams[ResonanceBytes::HarmonicDepth(1)] = 255;  // cut harmonic 1 entirely
    const VoiceTable cut = BuildCarrierTable(in, 1);
    EXPECT_LT(Harmonic(cut, 1), 2.0);
    EXPECT_GT(Harmonic(cut, 2), 100.0);
}

TEST_F(VoiceTablesTest, ResonanceCurve) {
    // Default curve: two points at level 0 spanning 100 steps: passes everything.
    EXPECT_EQ(ResonanceCurve(p, 1000.0), 1.0);
    // A level L passes 1 - L / 255. 2500 Hz lies halfway along the 5000 Hz curve, between levels 0
    // and 255, which gives 0.5.
    p.ResonanceParams[ResonanceBytes::Level(2)] = 255;  // point 2 at level 255
    EXPECT_NEAR(ResonanceCurve(p, 2500.0), 0.5, 1e-12);
    EXPECT_NEAR(ResonanceCurve(p, 9000.0), 0.0, 1e-12);  // above 5000 Hz: the last level
    // Steps summing to 0 (only from a file): the first level everywhere.
    p.ResonanceParams[ResonanceBytes::Time(2)] = 0;
    p.ResonanceParams[ResonanceBytes::Time(2) + 1] = 0;
    // 51 / 255 = 0.2 is taken away, leaving 0.8.
    p.ResonanceParams[ResonanceBytes::Level(1)] = 51;
    EXPECT_NEAR(ResonanceCurve(p, 2500.0), 0.8, 1e-12);
    p.ResonanceParams[ResonanceBytes::kPointCount] = 0;  // no points at all
    EXPECT_NEAR(ResonanceCurve(p, 2500.0), 0.8, 1e-12);
}

TEST_F(VoiceTablesTest, FrequencyModulatorWithShapeKeepsAllHarmonics) {
    p.TransformType[0] = 1;
    p.ModShape[0] = 3;  // square: odd harmonics far above e
    in.frequency = 1000.0;
    const VoiceTable square = BuildModulatorTable(in, 1);
    // With e = 22, harmonic 23 is the first odd one past the limit, so it shows whether the
    // cleanup ran.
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

namespace {

// The table-building steps written out literally, for comparison with the
// builder's shared shape columns and passes.
VoiceTable LiteralTable(const InstrumentParams& p, const TableInputs& in, int v, bool modulator) {
    const int i0 = v - 1;
    // Carriers take their amplitudes from the working copy, modulators straight from the
    // parameters.
    const std::uint8_t* amps = modulator ? p.ModHarmonics[i0] : (*in.amplitudes)[i0].data();
    const std::int8_t* phases = modulator ? p.ModPhases[i0] : p.Phases[i0];
    int shape = modulator ? p.ModShape[i0] : p.VoiceShape[i0];
    // Shapes above 7 count as the sine, which the random test reaches with 8 and 9.
    if (shape > 7) shape = 0;
    const int param = modulator ? p.ModShapeParam[i0] : p.VoiceShapeParam[i0];
    double x[256];
    for (int i = 0; i < 256; ++i) {
        double sum = 0.0;
        for (int k = 1; k <= in.harmonicCount; ++k) {
            const int a = amps[k - 1];
            if (a == 0) continue;
            // A phase byte of 128 would be half a turn, so -128 to 127 covers one full turn. The
            // common divisor 256 cancels when the table is scaled to its peak.
            sum = sum + a * WaveShape(shape, 2 * kPi * i * k / 256 + phases[k - 1] * kPi / 128, param) / 256;
        }
        x[i] = sum;
    }
    const bool cleanup = !(modulator && shape != 0 && p.TransformType[i0] == 1);
    if (cleanup) {
        int e = RoundToInt(in.configuredRate / in.frequency / 2);
        // At 55 Hz and 96000 Hz the quotient is 872.7; the limit of 128 keeps the resonance loop
        // within the lower half and its mirror index 256 - s inside the arrays.
        if (e > 128) e = 128;
        double zero[256] = {}, re[256], im[256], outIm[256];
        ForwardTransform(256, x, zero, re, im);
        if (2 < e && e <= 127) {
            // Each bin is cleared together with its mirror 256 - s, since a real signal needs the
            // two as a conjugate pair.
            for (int s = e; s <= 127; ++s) re[s] = im[s] = re[256 - s] = im[256 - s] = 0;
        }
        const std::uint8_t* r = p.ResonanceParams;
        if (r[ResonanceBytes::kOn] != 0 && r[ResonanceBytes::VoiceFlag(v)] != 0) {
            for (int s = 1; s <= e; ++s) {
                // The curve is read at multiples of the note's frequency, while e comes from
                // in.frequency; the two can differ.
                const double g = ResonanceCurve(p, in.noteFrequency * s);
                // Intensity 0 gives f = 1 and 255 gives f = g; with 51 and g = 0.5, f = 1 - 0.2 x
                // 0.5 = 0.9.
                const double f = 1 - (r[ResonanceBytes::kIntensity] / 255.0) * (1 - g);
                re[s] = re[s] * f;
                im[s] = im[s] * f;
                // Harmonics above 64 share the depth of harmonic 64.
                const int h = s <= 64 ? r[ResonanceBytes::HarmonicDepth(s)] : r[ResonanceBytes::HarmonicDepth(64)];
                re[s] = re[s] * ((255 - h) / 255.0);
                im[s] = im[s] * ((255 - h) / 255.0);
                re[256 - s] = re[s];
                im[256 - s] = -im[s];
            }
        }
        re[0] = 0;
        InverseTransform(256, re, im, x, outIm);
    }
    // Tables that skipped the cleanup still have their mean, so it is taken out here for all
    // before the peak is measured.
    double m = 0;
    for (double xi : x) m = m + xi;
    m = m / 256;
    double peak = 0;
    for (double& xi : x) {
        xi = xi - m;
        if (std::fabs(xi) > peak) peak = std::fabs(xi);
    }
    // A silent table has peak 0; dividing by 1 instead keeps every sample 0.
    if (peak == 0) peak = 1;
    VoiceTable t{};
    for (int i = 0; i < 256; ++i) {
        // The largest sample becomes 32760 x volume / 128, so even volume -128 stays within 16
        // bits.
        t[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(RoundToInt(x[i] / 128 * p.VoiceVolume[i0] / peak * 32760));
    }
    return t;
}

}  // namespace

TEST_F(VoiceTablesTest, TablesMatchTheStepsWrittenOut) {
    // The fixed seed repeats the same settings on each run with a given standard library, so a
    // reported trial can be reproduced.
    std::mt19937 rng(99);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const double frequencies[] = {55.0, 261.63, 1000.0, 3520.0, 12000.0, 30000.0};
    WaveColumns shared;
    for (int trial = 0; trial < 24; ++trial) {
        const int v = pick(1, 32);
        const int i0 = v - 1;
        for (int k = 0; k < 64; ++k) {
            // About a third of the amplitudes are 0, to exercise the harmonics that are skipped.
            p.Harmonics[i0][k] = static_cast<std::uint8_t>(pick(0, 2) == 0 ? 0 : pick(1, 255));
            p.ModHarmonics[i0][k] = static_cast<std::uint8_t>(pick(0, 2) == 0 ? 0 : pick(1, 255));
            p.Phases[i0][k] = static_cast<std::int8_t>(pick(-128, 127));
            p.ModPhases[i0][k] = static_cast<std::int8_t>(pick(-128, 127));
        }
        p.VoiceShape[i0] = static_cast<std::uint8_t>(pick(0, 9));
        p.ModShape[i0] = static_cast<std::uint8_t>(pick(0, 9));
        p.VoiceShapeParam[i0] = static_cast<std::uint8_t>(pick(0, 255));
        p.ModShapeParam[i0] = static_cast<std::uint8_t>(pick(0, 255));
        p.TransformType[i0] = static_cast<std::uint8_t>(pick(1, 2));
        p.VoiceVolume[i0] = static_cast<std::int8_t>(pick(-128, 127));
        p.ResonanceParams[ResonanceBytes::kOn] = static_cast<std::uint8_t>(pick(0, 1));
        p.ResonanceParams[ResonanceBytes::VoiceFlag(v)] = static_cast<std::uint8_t>(pick(0, 1));
        p.ResonanceParams[ResonanceBytes::kIntensity] = static_cast<std::uint8_t>(pick(0, 255));
        p.ResonanceParams[ResonanceBytes::Level(2)] = static_cast<std::uint8_t>(pick(0, 255));
        for (int s = 84; s <= 148; ++s) p.ResonanceParams[s] = static_cast<std::uint8_t>(pick(0, 255));
        Refresh();
        in.harmonicCount = pick(1, 64);
        in.configuredRate = trial % 3 == 0 ? 96000 : 44100;
        // With the rate chosen above, half the rate over the frequency runs through 872.7, 84.3,
        // 22.05, 13.6, 1.8 and 0.7, covering the clamp, the normal range and the values too low to
        // remove anything.
        in.frequency = frequencies[trial % 6];
        in.noteFrequency = in.frequency * (trial % 4 == 0 ? 0.75 : 1.0);
        // Even trials reuse one set of columns while shapes and parameters change, so a stale
        // column would show up as a mismatch; odd trials build without it.
        in.columns = trial % 2 == 0 ? &shared : nullptr;
        EXPECT_EQ(BuildCarrierTable(in, v), LiteralTable(p, in, v, false)) << trial;
        EXPECT_EQ(BuildModulatorTable(in, v), LiteralTable(p, in, v, true)) << trial;
    }
}
