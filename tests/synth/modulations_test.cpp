// The control curves computed at block boundaries (frequencies, envelopes,
// filtered spectra, transform depths) and the per-sample double attack and
// timed tremolo, checked on one build's state.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <numeric>

#include "params/envelope.h"
#include "params/param_layout.h"
#include "params/voice_routines.h"
#include "synth/instrument_render.h"
#include "synth/modulations.h"
#include "synth/rounding.h"
#include "synth_test_support.h"

namespace {

constexpr double kRate = 44100.0;

class ModulationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        p = DefaultParams();
        p.Harmonics[0][0] = 255;
    }

    // A build at note frequency f0 (rendered at f, Q = f / f0), with the
    // voices' flags set as table building sets them.
    std::unique_ptr<SynthBuild> Build(double f0 = 440.0, double f = 0.0, double rate = kRate) {
        BuildConstants c;
        c.params = &p;
        c.voiceCount = VoiceLimit(p);
        c.harmonicCount = SoundingHarmonicCount(p);
        c.rate0 = rate;
        c.rate = rate;
        c.noteFrequency = f0;
        c.frequency = f == 0.0 ? f0 : f;
        c.relRatio = c.frequency / f0;
        auto b = std::make_unique<SynthBuild>(c);
        for (int v = 1; v <= c.voiceCount; ++v) {
            for (int k = 1; k <= c.harmonicCount; ++k) {
                b->amplitudes[static_cast<std::size_t>(v - 1)][static_cast<std::size_t>(k - 1)] =
                    p.Harmonics[v - 1][k - 1];
            }
            if (!VoiceHasHarmonics(p, v)) continue;
            VoiceState& voice = b->Voice(v);
            const int i = v - 1;
            voice.sounding = true;
            voice.additive = p.VoiceFilter[i][FilterBytes::kShape] != 0;
            voice.tableBuilt = !voice.additive;
            voice.envelopeOn = p.VoiceTremolo[i][TremoloBytes::kDepth] != 0 || p.VoiceDecay[i] != 0 || p.VoiceAttack[i] != 0;
            voice.doubleAttackOn = p.VoiceAttackDepth[i] != 0;
            if (voice.doubleAttackOn) b->anyDoubleAttack = true;
        }
        b->globalEnvelopeOn = p.GlobalDecay != 0 || p.GlobalAttack != 0 || p.GlobalTremolo[TremoloBytes::kDepth] != 0;
        return b;
    }

    // The frequency voice v plays after UpdateFrequencies(t).
    static double Frequency(SynthBuild& b, double t, int v = 1) {
        UpdateFrequencies(b, t);
        const std::uint32_t inc = b.Voice(v).increment;
        return ((inc >> 16) + (inc & 0xFFFF) / 65535.0) * b.k.rate / 256.0;
    }

    static std::int64_t VoiceGain(SynthBuild& b, double t, int v = 1) {
        UpdateEnvelopes(b, t, false);
        return b.Voice(v).envelope0;
    }

    static std::int64_t GlobalGain(SynthBuild& b, double t) {
        UpdateEnvelopes(b, t, true);
        return b.global1;
    }

    InstrumentParams p{};
};

// Decoding the increment loses at most half a fraction step of frequency.
constexpr double kFrequencyTolerance = 0.5 / 65535.0 * kRate / 256.0 + 1e-9;

TEST_F(ModulationsTest, IncrementFractionIsScaledBy65535) {
    p.FreqScaleMode = 1;
    auto b = Build(175.0, 0.0, 25600.0);  // 175 / 25600 x 256 = 1.75 table steps exactly
    UpdateFrequencies(*b, 0.0);
    EXPECT_EQ(b->Voice(1).increment, 1u * 65536u + 49151u);  // 0.75 x 65535 = 49151.25
}

// Whole steps at or beyond 256 (a voice at or above the rate) are kept
// modulo 256, beside voices below the rate in the same build.
TEST_F(ModulationsTest, IncrementStepsAreKeptModulo256) {
    p.FreqScaleMode = 1;
    for (const double f : {175.0, 25775.0, 25600.0, 51375.0}) {  // 1.75, 257.75, 256 and 513.75 steps
        auto b = Build(f, 0.0, 25600.0);
        UpdateFrequencies(*b, 0.0);
        EXPECT_EQ(b->Voice(1).increment, f == 25600.0 ? 0u : 1u * 65536u + 49151u) << f;
    }
    // Three voices about 256 steps, below and above: each as the steps say.
    p.FreqScaleMode = 0;  // detunes of +-5 Hz
    p.VoiceCount = 3;
    p.Harmonics[1][0] = 255;
    p.Harmonics[2][0] = 255;
    p.VoiceDetune[1] = 32767;
    p.VoiceDetune[2] = -32767;
    auto b = Build(25598.0, 0.0, 25600.0);
    UpdateFrequencies(*b, 0.0);
    for (int v = 1; v <= 3; ++v) {
        const double inc = b->voiceControls[static_cast<std::size_t>(v - 1)].frequency / 25600.0 * 256.0;
        const double whole = std::trunc(inc);
        const auto fraction = static_cast<std::uint32_t>(std::nearbyint((inc - whole) * 65535.0));
        const auto steps = static_cast<std::uint32_t>(std::fmod(whole, 256.0));
        EXPECT_EQ(b->Voice(v).increment, steps * 65536u + fraction) << v << " at " << inc << " steps";
    }
    EXPECT_LT(b->voiceControls[2].frequency, 25600.0);
    EXPECT_GT(b->voiceControls[1].frequency, 25600.0);
}

TEST_F(ModulationsTest, DetuneBandWidthAndRelativeTo) {
    p.VoiceDetune[0] = 32767;
    p.FreqScaleMode = 0;  // +5 Hz
    EXPECT_NEAR(Frequency(*Build(), 0.0), 445.0, kFrequencyTolerance);

    // Band width at level 255 pulls the voice to F + 5 / 256; its switch off leaves it.
    p.BandWidthParams[BandWidthBytes::kOn] = 1;
    BandWidthEnvelope(p).SetLevel(1, 255);
    BandWidthEnvelope(p).SetLevel(2, 255);
    EXPECT_NEAR(Frequency(*Build(), 1.0), 440.0 + 5.0 / 256.0, kFrequencyTolerance);
    p.BandWidthParams[BandWidthBytes::VoiceFlag(1)] = 0;
    EXPECT_NEAR(Frequency(*Build(), 1.0), 445.0, kFrequencyTolerance);
    p.BandWidthParams[BandWidthBytes::kOn] = 0;
    p.BandWidthParams[BandWidthBytes::VoiceFlag(1)] = 1;

    // "Rel. to:" in the linear scale scales the detune by Q.
    p.RelativeTo[RelativeToBytes::kOn] = 1;
    EXPECT_NEAR(Frequency(*Build(440.0, 220.0), 0.0), 220.0 + 5.0 * 0.5, kFrequencyTolerance);
    p.FreqScaleMode = 1;
    EXPECT_NEAR(Frequency(*Build(440.0, 220.0), 0.0), 224.4, kFrequencyTolerance);  // no Q in the proportional scale
}

TEST_F(ModulationsTest, VoiceGlissandoGlidesBackOnAHalfCosine) {
    p.VoiceGlissando[0][GlissandoBytes::kAmount] = 127;
    p.VoiceGlissando[0][GlissandoBytes::kDuration] = 32;  // 0.05 s
    auto b = Build();
    EXPECT_NEAR(Frequency(*b, 0.0), 440.0 * (1.0 + 127.0 / 256.0), kFrequencyTolerance);
    EXPECT_NEAR(Frequency(*b, 0.025), 440.0 * (1.0 + 127.0 / 512.0), kFrequencyTolerance);
    EXPECT_NEAR(Frequency(*b, 0.05), 440.0, kFrequencyTolerance);
    p.VoiceGlissando[0][GlissandoBytes::kAmount] = static_cast<std::uint8_t>(-128);  // signed: downwards
    EXPECT_NEAR(Frequency(*Build(), 0.0), 220.0, kFrequencyTolerance);
}

TEST_F(ModulationsTest, VibratiAreAbsoluteDeviations) {
    p.VoiceVibrato[0][VibratoBytes::kRate] = 255;  // 6 Hz
    p.VoiceVibrato[0][VibratoBytes::kDepth] = 128;  // 2 Hz
    p.VoiceVibrato[0][VibratoBytes::kPhase] = 64;   // starts a quarter period on: at its top
    auto b = Build();
    EXPECT_NEAR(Frequency(*b, 0.0), 442.0, kFrequencyTolerance);
    EXPECT_NEAR(Frequency(*b, 1.0 / 12.0), 438.0, kFrequencyTolerance);
}

TEST_F(ModulationsTest, GlobalVibratoWaitsForItsDelay) {
    p.GlobalVibrato[VibratoBytes::kRate] = 255;  // 6 Hz
    p.GlobalVibrato[VibratoBytes::kDepth] = 255;
    p.GlobalVibrato[VibratoBytes::kDelay] = 128;  // 1 s
    auto b = Build();
    EXPECT_NEAR(Frequency(*b, 0.5), 440.0, kFrequencyTolerance);
    EXPECT_NEAR(Frequency(*b, 1.0), 440.0, kFrequencyTolerance);
    const double t = 1.0 + 1.0 / 24.0;  // a quarter period after the start
    EXPECT_NEAR(Frequency(*b, t), 440.0 + std::sin(2.0 * kPi * 6.0 * t - 2.0 * kPi) * 255.0 / 64.0,
                kFrequencyTolerance);
    EXPECT_GT(Frequency(*b, t), 443.9);
}

TEST_F(ModulationsTest, GlobalGlissandoSkipsDoubleAttackVoices) {
    p.GlobalGlissando[GlissandoBytes::kAmount] = 64;
    p.GlobalGlissando[GlissandoBytes::kDuration] = 255;
    p.Harmonics[1][0] = 255;
    p.VoiceAttackDepth[1] = 1;
    auto b = Build();
    EXPECT_NEAR(Frequency(*b, 0.0, 1), 440.0 * 1.25, kFrequencyTolerance);
    EXPECT_NEAR(Frequency(*b, 0.0, 2), 440.0, kFrequencyTolerance);
}

TEST_F(ModulationsTest, GlobalAttackRisesFromOneMinusItsDepth) {
    p.GlobalAttack = 32768;  // 1 s
    p.GlobalAttackDepth = 65535;
    auto b = Build();
    EXPECT_EQ(GlobalGain(*b, 0.0), 0);
    EXPECT_EQ(GlobalGain(*b, 0.25), RoundToInt(0.25 * 65535.0));
    EXPECT_EQ(GlobalGain(*b, 1.0), 65535);
    p.GlobalAttackDepth = 0;
    auto flat = Build();
    for (double t : {0.0, 0.5, 2.0}) EXPECT_EQ(GlobalGain(*flat, t), 65535) << t;
}

TEST_F(ModulationsTest, DecayHalvesInAboutThreeSecondsAndFollowsTheNote) {
    p.GlobalDecay = 11000;
    p.DecayDependsOnFreq = 0;
    auto b = Build(524.0);
    const double half = std::log(2.0) * 8.0 / (std::exp(1.0) - 1.0);  // 3.23 s
    EXPECT_NEAR(static_cast<double>(GlobalGain(*b, half)), 32767.5, 1.0);
    p.DecayDependsOnFreq = 1;
    auto fast = Build(524.0);
    EXPECT_NEAR(static_cast<double>(GlobalGain(*fast, half / 2.0)), 32767.5, 1.0);
    // The voice decay never depends on the note.
    p.GlobalDecay = 0;
    p.VoiceDecay[0] = 11000;
    EXPECT_NEAR(static_cast<double>(VoiceGain(*Build(524.0), half)), 32767.5, 1.0);
}

TEST_F(ModulationsTest, TremoloSwingsBetweenOneMinusDepthAndOne) {
    p.VoiceTremolo[0][TremoloBytes::kRate] = 255;  // 7 Hz
    p.VoiceTremolo[0][TremoloBytes::kDepth] = 255;
    auto b = Build();
    EXPECT_EQ(VoiceGain(*b, 0.0), 65535);
    EXPECT_EQ(VoiceGain(*b, 1.0 / 14.0), 0);
    p.VoiceTremolo[0][TremoloBytes::kPhase] = 1;  // half a period later
    EXPECT_EQ(VoiceGain(*Build(), 0.0), 0);
    // The steady global tremolo, only while its duration is 0.
    p.GlobalTremolo[TremoloBytes::kRate] = 255;
    p.GlobalTremolo[TremoloBytes::kDepth] = 51;  // swings between 0.8 and 1
    auto g = Build();
    EXPECT_EQ(GlobalGain(*g, 1.0 / 14.0), RoundToInt((1.0 - 51.0 / 255.0) * 65535.0));
    p.GlobalTremolo[TremoloBytes::kDuration] = 10;
    EXPECT_EQ(GlobalGain(*Build(), 1.0 / 14.0), 65535);
}

TEST_F(ModulationsTest, VoiceAttackIsLinearUnlessTheVoiceHasADoubleAttack) {
    p.VoiceAttack[0] = 16384;  // 0.5 s
    auto b = Build();
    EXPECT_EQ(VoiceGain(*b, 0.0), 0);
    EXPECT_EQ(VoiceGain(*b, 0.125), RoundToInt(0.25 * 65535.0));
    EXPECT_EQ(VoiceGain(*b, 0.5), 65535);
    p.VoiceAttackDepth[0] = 100;
    EXPECT_EQ(VoiceGain(*Build(), 0.0), 65535);
}

TEST_F(ModulationsTest, FilteredSpectrumAddsUpTo2000) {
    p.HarmonicCount = 64;
    for (int k = 0; k < 16; ++k) p.Harmonics[0][k] = static_cast<std::uint8_t>(250 - 10 * k);
    p.VoiceFilter[0][FilterBytes::kShape] = 1;  // low pass 1 at c1 = 20 / 5 = 4: harmonics 1..5 and a quarter of 6
    p.VoiceFilter[0][FilterBytes::kFirstFrom] = 20;
    p.VoiceFilter[0][FilterBytes::kFirstTo] = 20;
    p.VoiceFilter[0][FilterBytes::kStrength] = 255;
    auto b = Build();
    UpdateFilters(*b, 1.0, false);
    const auto& a = b->Voice(1).amp0;
    const std::int64_t sum = std::accumulate(a.begin(), a.end(), std::int64_t{0});
    EXPECT_NEAR(static_cast<double>(sum), 2000.0, 3.0);
    EXPECT_GT(a[4], 0);
    EXPECT_GT(a[5], 0);
    EXPECT_LT(a[5], a[4] / 3);
    for (std::size_t k = 6; k < kMaxHarmonics; ++k) EXPECT_EQ(a[k], 0) << k + 1;

    // A filter that removes every harmonic leaves the voice silent.
    p.VoiceFilter[0][FilterBytes::kShape] = 4;  // band pass 1 centred on harmonic 1.5 x 255 / 5 - 7 = 69.5
    p.VoiceFilter[0][FilterBytes::kFirstFrom] = 255;
    p.VoiceFilter[0][FilterBytes::kFirstTo] = 255;
    p.VoiceFilter[0][FilterBytes::kSecondFrom] = 0;
    p.VoiceFilter[0][FilterBytes::kSecondTo] = 0;
    auto silent = Build();
    UpdateFilters(*silent, 0.0, true);
    for (std::int64_t x : silent->Voice(1).amp1) EXPECT_EQ(x, 0);
}

TEST_F(ModulationsTest, TransformDepthByKind) {
    p.TransformScale[0] = 100;
    TransformEnvelope(p, 1).SetLevel(1, 200);
    TransformEnvelope(p, 1).SetLevel(2, 200);
    p.TransformType[0] = 1;
    EXPECT_EQ(TransformDepth(*Build(), 1, 1.0), RoundToInt(200.0 / 2.7 * 100.0));
    p.TransformType[0] = 2;
    EXPECT_EQ(TransformDepth(*Build(), 1, 1.0), 200);
}

TEST_F(ModulationsTest, DoubleAttackClockGrows255OverRPerBlockAndStopsAtAFifth) {
    std::array<double, kBlockSize> clock{};
    std::array<bool, kBlockSize> running{};
    auto idle = Build();  // no double-attack voice: the clock stands
    StepDoubleAttackClock(*idle, clock, running);
    EXPECT_EQ(idle->doubleAttackClock, 0.0);
    EXPECT_TRUE(running[255]);

    p.VoiceAttackDepth[0] = 1000;
    auto b = Build();
    StepDoubleAttackClock(*b, clock, running);
    EXPECT_NEAR(b->doubleAttackClock, 255.0 / kRate, 1e-12);
    EXPECT_EQ(clock[1], 1.0 / (128.0 * kRate));
    int blocks = 1;
    while (b->doubleAttackRunning && blocks < 100) {
        StepDoubleAttackClock(*b, clock, running);
        ++blocks;
    }
    EXPECT_EQ(blocks, static_cast<int>(std::ceil(0.2 * kRate / 255.0)));
    EXPECT_GE(b->doubleAttackClock, 0.2);
    StepDoubleAttackClock(*b, clock, running);  // an ended stage stays ended
    EXPECT_FALSE(running[0]);
}

TEST(DoubleAttack, SinksClimbsAgainAndFallsToZeroAtTwiceItsTime) {
    const DoubleAttack a(65535, 32768);  // T = 0.1 s, p = 0.5
    const double T = 65535.0 / 655360.0;
    EXPECT_EQ(a.Gain(0.0), 1.0);
    EXPECT_NEAR(a.Gain(T - 0.002), (1.0 - (T - 0.002) / T) * 0.5 + 0.5, 1e-12);
    EXPECT_NEAR(a.Gain(T - 0.001), (0.002 / T + 0.5) * 0.5 + 0.5, 1e-9);
    EXPECT_NEAR(a.Gain(T), 1.0, 1e-12);
    EXPECT_NEAR(a.Gain(1.5 * T), 0.5, 1e-12);
    EXPECT_FALSE(a.Ends(2.0 * T));
    EXPECT_TRUE(a.Ends(2.0 * T + 1e-9));
    // An attack of 0 is treated as 1.
    const DoubleAttack zero(0, 32768), one(1, 32768);
    EXPECT_TRUE(zero.Ends(2.0 / 655360.0 + 1e-12));
    EXPECT_EQ(zero.Gain(1e-6), one.Gain(1e-6));
}

TEST_F(ModulationsTest, TimedTremoloFadesOutAndStops) {
    p.GlobalTremolo[TremoloBytes::kRate] = 255;
    p.GlobalTremolo[TremoloBytes::kDepth] = 255;
    p.GlobalTremolo[TremoloBytes::kDuration] = 1;  // 1/256 s
    auto b = Build();
    EXPECT_EQ(TimedTremolo(*b, 0, 1000), 1000);  // theta 0: cos 0 gives gain 1
    // At j = 50 theta = 50 / (128 R); the gain follows the clock exactly.
    const double theta = 50.0 / (128.0 * kRate);
    const double u = theta * 256.0;
    const double g = (std::cos(8.0 * kPi * 7.0 * theta) + 1.0) * 255.0 / 510.0 + 1.0 - 1.0;
    EXPECT_EQ(TimedTremolo(*b, 50, 30000), RoundToInt64(30000.0 * (g * (1.0 - u) + u)));
    int j = 51;
    while (b->timedTremoloRunning && j < kBlockSize) TimedTremolo(*b, j++, 5);
    EXPECT_FALSE(b->timedTremoloRunning);
    EXPECT_GE(b->timedTremoloClock, 1.0 / 256.0);
    EXPECT_EQ(TimedTremolo(*b, 200, 12345), 12345);
}

// Block b (1-based) takes its voice envelope from t(b - 1) to t(b), with
// t(b) = 256 b / R x Q, interpolated inside the block.
TEST_F(ModulationsTest, BlockEnvelopesRunFromThePreviousBoundaryToThisOne) {
    SetShort(p, 400);  // 27 blocks at 44100 Hz
    p.Note = 48;
    p.RelativeTo[RelativeToBytes::kOn] = 1;  // rendered at C-4: Q = 261.63 / 440
    p.RelativeTo[RelativeToBytes::kNote] = 39;
    BuildProgress quiet;
    const BuildSettings settings = SettingsFor(p);
    const SampleData plain = RenderInstrument(p, settings, quiet).samples;
    p.VoiceAttack[0] = 2000;  // 0.061 s: the rise spans several blocks
    const SampleData rising = RenderInstrument(p, settings, quiet).samples;
    ASSERT_EQ(rising.size(), plain.size());

    const double q = NoteToFrequency(39) / NoteToFrequency(48);
    const double attack = 2.0 * 2000 / 65536.0;
    const auto gain = [&](long b) {
        const double t = 256.0 * static_cast<double>(b) / kRate * q;
        return RoundToInt64((t < attack ? t / attack : 1.0) * 65535.0);
    };
    for (std::size_t i = 48; i < plain.size(); ++i) {
        const long b = static_cast<long>(i / 256) + 1;
        const std::int64_t j = static_cast<std::int64_t>(i % 256);
        const std::int64_t e0 = gain(b - 1), e1 = gain(b);
        const std::int64_t e = e0 + ((e1 - e0) * j) / 256;
        ASSERT_EQ(rising[i], (std::int64_t{plain[i]} * e) / 65536) << "block " << b << " j " << j;
    }
}

}  // namespace
