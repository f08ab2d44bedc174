// The global effects one at a time: flanger delays and fade-in, the envelope
// delay, the smoothing kinds with their coefficients, and the decimator's
// response.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "params/envelope.h"
#include "params/param_layout.h"
#include "synth/decimator.h"
#include "synth/flanger.h"
#include "synth/rounding.h"
#include "synth/smoothing.h"
#include "kernel_widths.h"
#include "synth_test_support.h"

namespace {

constexpr double kRate = 44100.0;

// Amplitude of the component at `fraction` of the rate in y[from..], by
// projection on a sine and a cosine.
double Amplitude(const std::vector<double>& y, double fraction, std::size_t from) {
    double c = 0, s = 0;
    for (std::size_t n = from; n < y.size(); ++n) {
        c += y[n] * std::cos(2 * kPi * fraction * static_cast<double>(n));
        s += y[n] * std::sin(2 * kPi * fraction * static_cast<double>(n));
    }
    return 2.0 * std::hypot(c, s) / static_cast<double>(y.size() - from);
}

// A flanger with unit 1 alone (gain 127), no dry signal and no feedback.
InstrumentParams OneUnitFlanger(int kind, int shape, int delay1, int delay2) {
    InstrumentParams p = DefaultParams();
    std::uint8_t* f = p.FlangerParams;
    f[FlangerBytes::kOn] = 1;
    f[FlangerBytes::kSineWave] = static_cast<std::uint8_t>(shape);
    f[FlangerBytes::kOriginalDepth] = 0;  // "Original depth"
    for (int i = 1; i <= 8; ++i) f[FlangerBytes::UnitDepth(i)] = 0;
    f[FlangerBytes::UnitDepth(1)] = 127;
    f[FlangerBytes::Delay1(1)] = static_cast<std::uint8_t>(delay1);
    f[FlangerBytes::Delay2(1)] = static_cast<std::uint8_t>(delay2);
    f[FlangerBytes::Rate(1)] = 0;  // rate byte 0: theta = pi t / 64
    f[FlangerBytes::Phase(1)] = 0;  // start phase 0
    f[FlangerBytes::kEnvelopeDepth] = 0;  // no envelope delay
    f[FlangerBytes::kKind] = static_cast<std::uint8_t>(kind);
    f[FlangerBytes::kFeedback] = 0;
    return p;
}

TEST(Decimator, PairsOfABlockGiveWhatSingleStepsGive) {
    Decimator single;
    Decimator pairs;
    std::mt19937 rng(3);
    for (int block = 0; block < 4; ++block) {
        std::array<std::int32_t, 256> in;
        for (auto& x : in) x = static_cast<std::int32_t>(rng() % 65536) - 32768;
        std::array<double, 128> out;
        pairs.StepPairs(in.data(), out.data(), 128);
        for (std::size_t i = 0; i < 128; ++i) {
            single.Step(in[2 * i]);
            ASSERT_EQ(out[i], single.Step(in[2 * i + 1])) << block << " " << i;  // the same bits
        }
    }
}

// A block at a time gives what a sample at a time gives: with and without
// feedback, with delays shorter and longer than a block, moving and still,
// through several blocks (the first fades in) and the ring's wrap.
class FlangerBlocks : public KernelWidthTest {};

TEST_P(FlangerBlocks, WholeBlocksMatchSampleBySample) {
    struct Case {
        int kind;      // 0 "Flange", 1 "Chorus"
        int feedback;  // signed byte
        int delay1;    // "Delay 1" of every unit
    };
    const Case cases[] = {{0, 0, 0}, {1, 0, 200}, {1, 0, 247}, {1, 90, 200}, {1, -128, 120}, {0, 50, 100}, {1, 127, 0}};
    std::mt19937 rng(99);
    for (const Case& c : cases) {
        InstrumentParams p = DefaultParams();
        std::uint8_t* f = p.FlangerParams;
        f[FlangerBytes::kOn] = 1;
        f[FlangerBytes::kKind] = static_cast<std::uint8_t>(c.kind);
        f[FlangerBytes::kFeedback] = static_cast<std::uint8_t>(c.feedback);
        for (int i = 1; i <= 8; ++i) {
            f[FlangerBytes::UnitDepth(i)] = static_cast<std::uint8_t>(i % 3 == 0 ? 0 : 20 * i - 90);  // some units off
            f[FlangerBytes::Delay1(i)] = static_cast<std::uint8_t>(c.delay1 + i);
            f[FlangerBytes::Delay2(i)] = static_cast<std::uint8_t>(30 * i);
            f[FlangerBytes::Rate(i)] = static_cast<std::uint8_t>(255 - i);  // fast sweeps from a quarter turn in,
            f[FlangerBytes::Phase(i)] = 127;                                 // through the longest delay
        }
        // At 192 kHz the longest "Chorus" delay nearly fills its ring.
        Flanger bySample(p, 192000.0);
        Flanger byBlock(p, 192000.0);
        std::array<std::int64_t, 256> in{};
        std::array<std::int64_t, 256> out{};
        for (int block = 0; block < 150; ++block) {  // more than 2.5 rings of 14786
            const double t = block * 256 / 192000.0;
            for (Flanger* fl : {&bySample, &byBlock}) {
                fl->BlockSetup(t, false);
                fl->BlockSetup(t + 256 / 192000.0, true);
            }
            for (auto& x : in) x = static_cast<std::int64_t>(rng() % 65536) - 32768;
            byBlock.Block(block == 0, in, out);
            for (int j = 0; j < 256; ++j) {
                ASSERT_EQ(out[static_cast<std::size_t>(j)], bySample.Sample(j, block == 0, in[static_cast<std::size_t>(j)]))
                    << "kind " << c.kind << " feedback " << c.feedback << " block " << block << " j " << j;
            }
        }
    }
}

INSTANTIATE_FOR_KERNEL_WIDTHS(FlangerBlocks);

// The flanger's response to an impulse of 25600 at sample 0 (outside the fade-in),
// with its delays set for time t at both ends of every block.
std::vector<std::int64_t> ImpulseResponse(Flanger& f, double t, int length) {
    std::vector<std::int64_t> out;
    f.BlockSetup(t, false);
    f.BlockSetup(t, true);
    for (int n = 0; n < length; ++n) out.push_back(f.Sample(n % 256, false, n == 0 ? 25600 : 0));
    return out;
}

struct DelayCase {
    const char* what;
    int kind;   // 0 "Flange", 1 "Chorus"
    int shape;  // 1 sine, 0 triangle
    int delay1, delay2;
    double t;   // 0: modulation at 0; 64 s: at 1 (rate byte 0)
    int whole;  // delay in samples at 44100 Hz
    int fraction;  // and its 1/256 part
};

TEST(Flanger, UnitDelaysFollowTheirBytesAndModulation) {
    const DelayCase cases[] = {
        {"flange at modulation 0: Delay 1", 0, 1, 0, 255, 0.0, 0, 0},
        {"flange at modulation 1: Delay 2 (7 ms)", 0, 1, 0, 255, 64.0, 308, 179},
        // The triangle's offset of 0.0001 period leaves m at 0.9998: 308.638 samples.
        {"triangle at modulation 1", 0, 0, 0, 255, 64.0, 308, 163},
        {"Delay 1 above Delay 2 swaps them", 0, 1, 255, 0, 0.0, 308, 179},
        {"chorus 255/0: a fixed 70 ms", 1, 1, 255, 0, 0.0, 3087, 0},
        {"chorus 255/0 at modulation 1", 1, 0, 255, 0, 64.0, 3087, 0},
        {"chorus 0/255 at modulation 1: 7 ms", 1, 1, 0, 255, 64.0, 308, 179},
    };
    for (const DelayCase& c : cases) {
        InstrumentParams p = OneUnitFlanger(c.kind, c.shape, c.delay1, c.delay2);
        Flanger f(p, kRate);
        ASSERT_EQ(f.WeightSum(), 127) << c.what;
        const std::vector<std::int64_t> out = ImpulseResponse(f, c.t, 4000);
        // Wet part of the ring read at the delay, mixed as 127 v / (127 + 128).
        const std::int64_t atWhole = 25600 * (256 - c.fraction) / 256;
        const std::int64_t atNext = 25600 * c.fraction / 256;
        for (int n = 0; n < 4000; ++n) {
            std::int64_t v = 0;
            if (n == c.whole) v = atWhole;
            if (n == c.whole + 1) v = atNext;
            ASSERT_EQ(out[static_cast<std::size_t>(n)], v * 127 / 255) << c.what << " at " << n;
        }
    }
}

TEST(Flanger, ChorusDelayLongerThanTheShortRingIsKeptAtHighInternalRates) {
    // 96000 Hz with high quality: 0.070 x 192000 + 0.007 x 192000 = 14784
    // samples, beyond a 9943-sample ring.
    InstrumentParams p = OneUnitFlanger(1, 1, 255, 255);
    Flanger f(p, 192000.0);
    const std::vector<std::int64_t> out = ImpulseResponse(f, 64.0, 15000);
    for (int n = 0; n < 15000; ++n) {
        ASSERT_EQ(out[static_cast<std::size_t>(n)], n == 14784 ? 25600 * 127 / 255 : 0) << n;
    }
}

TEST(Flanger, FirstFiftySamplesOfTheBuildFadeIntoTheRing) {
    InstrumentParams p = OneUnitFlanger(0, 1, 0, 0);
    Flanger f(p, kRate);
    f.BlockSetup(0.0, false);
    f.BlockSetup(0.0, true);
    for (int j = 0; j < 256; ++j) {
        const std::int64_t ring = j < 50 ? 10000 * j / 50 : 10000;
        ASSERT_EQ(f.Sample(j, true, 10000), ring * 127 / 255) << j;
    }
    // Later blocks are not faded.
    for (int j = 0; j < 60; ++j) ASSERT_EQ(f.Sample(j, false, 10000), 10000 * 127 / 255) << j;
}

TEST(Flanger, FeedbackAddsTheWetSignalBackIntoTheRing) {
    InstrumentParams p = OneUnitFlanger(1, 1, 255, 0);  // a fixed 3087-sample delay
    p.FlangerParams[FlangerBytes::kFeedback] = 64;
    Flanger f(p, kRate);
    const std::vector<std::int64_t> out = ImpulseResponse(f, 0.0, 3 * 3087 + 1);
    // Each pass through the ring returns (wet / F) x 64 / 128 of the last echo;
    // every output is scaled by (128 - 64) / 128.
    for (int n = 0; n <= 3 * 3087; ++n) {
        std::int64_t v = 0;
        if (n == 3087) v = 25600;
        if (n == 2 * 3087) v = 12800;
        if (n == 3 * 3087) v = 6400;
        ASSERT_EQ(out[static_cast<std::size_t>(n)], (v * 127 / 255) * 64 / 128) << n;
    }
}

// An envelope delay whose curve is one point at `level`.
InstrumentParams EnvelopeDelayAt(int level, int gain) {
    InstrumentParams p = DefaultParams();
    p.FlangerParams[FlangerBytes::kOn] = 0;
    p.FlangerParams[FlangerBytes::kEnvelopeDepth] = static_cast<std::uint8_t>(gain);
    EnvelopeRef curve = FlangerEnvelope(p);
    curve.SetPointCount(1);
    curve.SetLevel(1, level);
    return p;
}

TEST(EnvelopeDelay, DelayFollowsTheCurveInSeventhsOfAMillisecond) {
    // Level 200: 200 x 7 / 1000 x 44100 = 61740 = 241 samples and 44/256.
    InstrumentParams p = EnvelopeDelayAt(200, 127);
    EnvelopeDelay d(p, kRate);
    ASSERT_TRUE(d.On());
    d.BlockSetup(0.0);
    d.BlockSetup(0.0);
    for (int n = 0; n < 600; ++n) {
        const std::int64_t x = n == 0 ? 25600 : 0;
        std::int64_t v = 0;
        if (n == 241) v = 25600 * 212 / 256;
        if (n == 242) v = 25600 * 44 / 256;
        // Mixed with the flanger's F = 1 (flanger off): (129 x + 127 v) / (127 + 257).
        ASSERT_EQ(d.Sample(n % 256, x, x, 1), (x * 129 + v * 127) / 384) << n;
    }
}

TEST(EnvelopeDelay, GainZeroIsOffAndANegativeGainInverts) {
    EXPECT_FALSE(EnvelopeDelay(EnvelopeDelayAt(0, 0), kRate).On());
    InstrumentParams p = EnvelopeDelayAt(0, -100);
    EnvelopeDelay d(p, kRate);
    d.BlockSetup(0.0);
    d.BlockSetup(0.0);
    // Delay 0: e = -100 x; (129 x - 100 x) / (100 + 257).
    EXPECT_EQ(d.Sample(10, 7000, 7000, 1), (7000 * 129 - 700000) / 357);
    // With the flanger's F = 96 the dry weight is F + 128.
    EXPECT_EQ(d.Sample(11, 7000, 5000, 96), (5000 * 224 - 700000) / (100 + 256 + 96));
}

// A smoothing whose curve is one point at `level`.
InstrumentParams SmoothingAt(int kind, int level, bool maximize) {
    InstrumentParams p = DefaultParams();
    p.SmoothingParams[SmoothingBytes::kOn] = 1;
    p.SmoothingParams[SmoothingBytes::kMaximize] = maximize ? 1 : 0;
    p.SmoothingParams[SmoothingBytes::kKind] = static_cast<std::uint8_t>(kind);
    EnvelopeRef curve = SmoothingEnvelope(p);
    curve.SetPointCount(1);
    curve.SetLevel(1, level);
    return p;
}

// The smoothed value of a constant bus after `n` samples.
std::int64_t Settled(Smoothing& s, std::int64_t bus, int n) {
    std::int64_t y = 0;
    for (int i = 0; i < n; ++i) {
        if (i % 256 == 0) s.BlockSetup(0.0, 0.0);
        y = s.Sample(i % 256, bus);
    }
    return y;
}

TEST(Smoothing, LevelZeroPassesTheBusWithinTruncation) {
    InstrumentParams p = SmoothingAt(0, 0, false);
    Smoothing s(p, kRate, 1000.0, 1.0);
    s.Reset();
    const std::int64_t y = Settled(s, 120000, 50);
    EXPECT_LE(y, 120000);
    EXPECT_GE(y, 120000 - 24);
}

struct MaximizeCase {
    int level;
    double frequency, relRatio;
    std::int64_t w;  // W = K / 32 / 523 x F x R / 22050 x Q' + 950, rounded
};

TEST(Smoothing, MaximizeScalesByItsLevelCompensation) {
    // Level 200: K = 200 x 200 / 2 + 1 = 20001; level 0: K = 1.
    const MaximizeCase cases[] = {
        {200, 1000.0, 1.0, 3340},  // 20001/32/523 x 1000 x 2 = 2390.2
        {200, 1000.0, 0.5, 2145},
        {200, 2000.0, 1.0, 5730},
        {0, 1000.0, 1.0, 950},
    };
    for (const MaximizeCase& c : cases) {
        InstrumentParams p = SmoothingAt(0, c.level, true);
        Smoothing s(p, kRate, c.frequency, c.relRatio);
        s.Reset();
        const double bus = 1200000.0;
        const double y = static_cast<double>(Settled(s, 1200000, 4000));
        EXPECT_NEAR(y / bus, static_cast<double>(c.w) / 1024.0, 0.005) << c.level << " " << c.frequency;
    }
}

// Gain of the low-pass for a sine of `frequency` Hz at level 10000.
double LowPassGain(InstrumentParams& p, double frequency, double rendered) {
    Smoothing s(p, kRate, rendered, 1.0);
    s.Reset();
    std::vector<double> y;
    for (int n = 0; n < 40000; ++n) {
        if (n % 256 == 0) s.BlockSetup(0.0, 0.0);
        const auto x = static_cast<std::int64_t>(std::lround(10000.0 * std::sin(2 * kPi * frequency * n / kRate)));
        y.push_back(static_cast<double>(s.Sample(n % 256, x)));
    }
    return Amplitude(y, frequency / kRate, 10000) / 10000.0;
}

TEST(Smoothing, LowPassCornerAndResonanceFollowTheirBytes) {
    InstrumentParams p = SmoothingAt(1, 0, false);
    p.SmoothingParams[SmoothingBytes::kMaxFrequency] = 128;  // corner at half of the band above F
    p.SmoothingParams[SmoothingBytes::kResonance] = 50;   // Q = 51 / 25.6 = 1.992
    // K = 1: x = 32299 / 32300 + 0.00001, k = 10^(log2 x) = 0.99993037;
    // fc = k x (22050 - 1000 - 1) x 128 / 256 + 1000 = 11523.77 Hz.
    const double fc = 11523.77;
    EXPECT_NEAR(LowPassGain(p, fc, 1000.0), 51 / 25.6, 0.02);
    EXPECT_NEAR(LowPassGain(p, 200.0, 1000.0), 1.0, 0.01);
    EXPECT_LT(LowPassGain(p, 20000.0, 1000.0), 0.2);
}

TEST(Smoothing, LowPassBeyondTheEditableLevelsStaysFinite) {
    // Level 255 (a hand-made file): K = 32514 > 32300 makes x negative; the
    // filter is held closed at F instead of producing no sound.
    InstrumentParams p = SmoothingAt(1, 255, false);
    p.SmoothingParams[SmoothingBytes::kMaxFrequency] = 255;
    p.SmoothingParams[SmoothingBytes::kResonance] = 24;  // Q = 0.977
    EXPECT_NEAR(LowPassGain(p, 300.0, 300.0), 0.977, 0.03);
}

// The smoothing of whole blocks against sample by sample, for each kind, with
// its level moving from block to block (both ends of a block apart) and buses
// small and large (the one-pole's sums beyond 2^32 divided plainly).
TEST(Smoothing, WholeBlocksMatchSampleBySample) {
    struct Case {
        int kind;
        bool maximize;
        std::int64_t largest;  // the bus's largest magnitude
    };
    const Case cases[] = {{0, false, 40000}, {0, true, 40000}, {0, false, std::int64_t{1} << 40},
                          {0, true, std::int64_t{1} << 40}, {1, false, 40000}, {1, false, std::int64_t{1} << 36}};
    std::mt19937_64 rng(31);
    for (const Case& c : cases) {
        InstrumentParams p = SmoothingAt(c.kind, 10, c.maximize);
        EnvelopeRef curve = SmoothingEnvelope(p);
        curve.SetPointCount(3);
        curve.SetLevel(2, 250);
        curve.SetTime(2, 1);  // up within the first 0.2 s of the curve's 6
        curve.SetLevel(3, 30);
        curve.SetTime(3, 30);
        Smoothing bySample(p, kRate, 1000.0, 1.0);
        Smoothing byBlock(p, kRate, 1000.0, 1.0);
        bySample.Reset();
        byBlock.Reset();
        std::array<std::int64_t, 256> bus{};
        std::array<std::int64_t, 256> out{};
        for (int block = 0; block < 60; ++block) {
            const double t = block * 256 / kRate;
            for (Smoothing* s : {&bySample, &byBlock}) s->BlockSetup(t, t + 256 / kRate);
            for (std::size_t j = 0; j < 256; ++j) {
                bus[j] = static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(2 * c.largest + 1)) - c.largest;
                out[j] = static_cast<std::int64_t>(j) - 100;
            }
            byBlock.AddBlock(bus.data(), out.data());
            for (int j = 0; j < 256; ++j) {
                const auto uj = static_cast<std::size_t>(j);
                ASSERT_EQ(out[uj], j - 100 + bySample.Sample(j, bus[uj]))
                    << "kind " << c.kind << " maximize " << c.maximize << " block " << block << " j " << j;
            }
        }
    }
}

// Gain of the decimator for a sine at `fraction` of its rate.
double DecimatorGain(double fraction) {
    Decimator d;
    std::vector<double> y;
    for (int n = 0; n < 40000; ++n) y.push_back(d.Step(10000.0 * std::sin(2 * kPi * fraction * n)));
    return Amplitude(y, fraction, 20000) / 10000.0;
}

TEST(Decimator, LowPassAtAQuarterOfTheInternalRate) {
    const auto db = [](double fraction) { return 20 * std::log10(DecimatorGain(fraction)); };
    // Overall gain about -2.65 dB, rippling within about 0.1 dB of -2.75 dB up to 0.24 R.
    EXPECT_NEAR(db(0.001), -2.65, 0.02);
    for (double f : {0.02, 0.05, 0.08, 0.1, 0.15, 0.2, 0.22, 0.24}) EXPECT_NEAR(db(f), -2.75, 0.12) << f;
    EXPECT_NEAR(db(0.3), -60.4, 0.5);
    EXPECT_LT(db(0.4), -150.0);
}

}  // namespace
