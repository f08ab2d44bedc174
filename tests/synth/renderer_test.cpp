// The mix and the global chain, compared on the raw block output.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "params/param_layout.h"
#include "synth/block_renderer.h"
#include "synth/build_state.h"
#include "synth/instrument_render.h"
#include "synth/modulations.h"
#include "synth/rounding.h"
#include "kernel_widths.h"
#include "synth_test_support.h"

namespace {

// Hands back just the samples, so that a test can render, change one parameter, render again and
// compare the two whole sounds. Rate index 5 stands for 44100 Hz, which DoubleAttackVoiceEndsEarly
// relies on when it turns seconds into sample numbers.
SampleData Raw(const InstrumentParams& p, int rateIndex = 5) {
    BuildProgress quiet;
    return RenderInstrument(p, SettingsFor(p, rateIndex), quiet).samples;
}

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        p = DefaultParams();
        SetShort(p);
        // Voice 1 gets eight falling harmonics, 200, 180 and so on down to 60, so the sound is not
        // a bare sine and a changed path shows up in the comparison.
        for (int k = 0; k < 8; ++k) p.Harmonics[0][k] = static_cast<std::uint8_t>(200 - 20 * k);
    }
    InstrumentParams p{};
};

TEST_F(RendererTest, FrequencyModulationWithZeroDepthSoundsAsNoTransform) {
    const SampleData plain = Raw(p);
    p.TransformType[0] = 1;
    p.TransformScale[0] = 0;  // D = 0 at every block
    EXPECT_EQ(Raw(p), plain);
    p.TransformScale[0] = 40;
    // Without this check the test would also pass if the transform were ignored: a scale of 40
    // must change the sound.
    EXPECT_NE(Raw(p), plain);
}

// With D = 0 the crossfade formula is t * 256 / 65536, which truncates to the same number as the
// plain table's t / 256, so the outputs can be compared exactly.
TEST_F(RendererTest, CrossfadeAtZeroDepthIsTheCarrier) {
    const SampleData plain = Raw(p);
    p.TransformType[0] = 2;
    p.Transforms[0].bytes[CurveBytes::Level(2)] = 0;  // point 2 at level 0: D = 0 throughout
    EXPECT_EQ(Raw(p), plain);
}

TEST_F(RendererTest, FilterTypeAboveTheEightIsAFilterThatPassesEverything) {
    const SampleData tables = Raw(p);
    p.VoiceFilter[0][FilterBytes::kShape] = 1;  // strength 0: every harmonic's gain is 1
    p.VoiceFilter[0][FilterBytes::kStrength] = 0;
    const SampleData passAll = Raw(p);
    ASSERT_NE(passAll, tables);  // the filtered path sounds apart from the tables
    for (int type : {9, 200, 255}) {
        p.VoiceFilter[0][FilterBytes::kShape] = static_cast<std::uint8_t>(type);
        p.VoiceFilter[0][FilterBytes::kStrength] = 255;  // the strength of a type outside 1..8 is not read
        EXPECT_EQ(Raw(p), passAll) << type;
    }
}

// The second voice gets the first one's harmonics, so the sum is 2s and dividing by two sounding
// voices gives back s without rounding.
TEST_F(RendererTest, TwoVoicesAreAveraged) {
    const SampleData one = Raw(p);
    std::memcpy(p.Harmonics[1], p.Harmonics[0], kMaxHarmonics);
    EXPECT_EQ(Raw(p), one);
}

TEST_F(RendererTest, RoutedVoiceGoesDirectWhileSmoothingIsOff) {
    const SampleData plain = Raw(p);
    p.SmoothingParams[SmoothingBytes::VoiceFlag(1)] = 1;  // routed, but the effect is off
    p.SmoothingParams[SmoothingBytes::kOn] = 0;
    EXPECT_EQ(Raw(p), plain);
}

TEST_F(RendererTest, LowPassKindDividesTheWholeMixBySixteen) {
    const SampleData plain = Raw(p);
    p.SmoothingParams[SmoothingBytes::kOn] = 1;
    p.SmoothingParams[SmoothingBytes::kKind] = 1;
    p.SmoothingParams[SmoothingBytes::VoiceFlag(1)] = 0;  // voice 1 not routed: only the division acts
    const SampleData lpf = Raw(p);
    ASSERT_EQ(lpf.size(), plain.size());
    // The division truncates toward zero like the renderer's: a sample of -17 becomes -1, not -2.
    for (std::size_t i = 48; i < plain.size(); ++i) ASSERT_EQ(lpf[i], plain[i] / 16) << i;
}

TEST_F(RendererTest, SmoothingAtLevelZeroPassesTheRoutedVoices) {
    const SampleData plain = Raw(p);
    p.SmoothingParams[SmoothingBytes::kOn] = 1;
    p.SmoothingParams[SmoothingBytes::kKind] = 0;
    p.SmoothingParams[SmoothingBytes::kMaximize] = 0;  // no level compensation
    const SampleData smooth = Raw(p);
    for (std::size_t i = 48; i < plain.size(); ++i) ASSERT_NEAR(smooth[i], plain[i], 40) << i;
}

// At zero delay the dry and the delayed signal are the same sample, so the gains add up to 127 +
// 96 = 223. A sample of 1000 gives 223000 / 224 = 995.
TEST_F(RendererTest, FlangerAtZeroDelayScalesBy223Over224) {
    const SampleData plain = Raw(p);
    p.FlangerParams[FlangerBytes::kOn] = 1;  // unit 1: gain 96; dry gain 127; feedback 0
    p.FlangerParams[FlangerBytes::Delay2(1)] = 0;  // "Delay 2" of unit 1: both delays 0
    const SampleData flanged = Raw(p);
    for (std::size_t i = 50; i < plain.size(); ++i) ASSERT_EQ(flanged[i], plain[i] * 223 / 224) << i;
}

TEST_F(RendererTest, FullFeedbackScalesTheFlangerOutputDown) {
    p.FlangerParams[FlangerBytes::kOn] = 1;
    p.FlangerParams[FlangerBytes::Delay2(1)] = 0;
    const SampleData flanged = Raw(p);
    p.FlangerParams[FlangerBytes::kFeedback] = 127;
    const SampleData fed = Raw(p);
    int peakA = 0, peakB = 0;
    for (std::size_t i = 0; i < fed.size(); ++i) {
        peakA = std::max(peakA, std::abs(int{flanged[i]}));
        peakB = std::max(peakB, std::abs(int{fed[i]}));
    }
    // The first peak has to be high for the next bound to mean anything: from 20000 the peak with
    // feedback may be 157 at most.
    EXPECT_GT(peakA, 20000);
    EXPECT_LE(peakB, peakA / 128 + 1);
}

TEST_F(RendererTest, EnvelopeDelayAloneMixesWithItsOwnWeights) {
    const SampleData plain = Raw(p);
    p.FlangerParams[FlangerBytes::kEnvelopeDepth] = 64;  // delay curve at level 0: delay 0, flanger off (F = 1)
    const SampleData delayed = Raw(p);
    for (std::size_t i = 48; i < plain.size(); ++i) {
        const std::int64_t x = plain[i];
        // Both weights apply to the same sample because the delay is 0. A sample of 1000 gives
        // 193000 / 321 = 601.
        ASSERT_EQ(delayed[i], (x * 129 + x * 64) / (64 + 257)) << i;
    }
}

TEST_F(RendererTest, DoubleAttackVoiceEndsEarly) {
    p.SoundLength = 2000;  // 0.76 s
    p.VoiceAttackDepth[0] = 30000;
    p.VoiceAttack[0] = 65535;
    const SampleData s = Raw(p, 5);
    // The double-attack stage ends once its clock reaches 0.2 s. The clock gains 255 sample
    // periods per block of 256 samples, so that is about 0.2008 s of sound, and 0.21 s leaves a
    // margin before silence is demanded.
    const std::size_t end = static_cast<std::size_t>(0.21 * 44100);
    int late = 0, early = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        int& peak = i < end ? early : late;
        peak = std::max(peak, std::abs(int{s[i]}));
    }
    EXPECT_GT(early, 1000);
    EXPECT_EQ(late, 0);
}

TEST_F(RendererTest, GlobalGlissandoSkipsDoubleAttackVoices) {
    // Depth 1 is enough: any depth other than 0 makes the voice a double-attack voice, while its
    // effect stays as small as possible.
    p.VoiceAttackDepth[0] = 1;
    p.VoiceAttack[0] = 65535;
    const SampleData plain = Raw(p);
    p.GlobalGlissando[GlissandoBytes::kAmount] = 100;
    EXPECT_EQ(Raw(p), plain);
}

// The block renderer's voice paths, double attack and mix against a literal
// per-sample model of the sample loop (smoothing, flanger, delay and timed
// tremolo off), over states
// picked at random: every path, fast or general, must give the same numbers.
namespace reference {

// The model's copy of a voice, kept from block to block. I (0 to 255) and Fr (0 to 65535) are the
// table position and its fraction, which the renderer packs into one 24-bit phase as I * 65536 +
// Fr. The pairs ending in 0 and 1 are values at the block's start and end.
struct Voice {
    int I = 0, Fr = 0, IncI = 0, IncF = 0;
    bool table = false, additive = false, envelope = false, doubleAttack = false;
    int attack = 0, attackDepth = 0;
    std::int64_t E0 = 0, E1 = 0, D0 = 0, D1 = 0;
    std::array<std::int64_t, kMaxHarmonics> A0{}, A1{};
    VoiceTable T{}, M{};
};

// Truncates toward zero, as C++ division does: Div(-3, 2) is -1. A right shift would give -2, so a
// fast path built on shifts has to correct negative values to agree.
std::int64_t Div(std::int64_t a, std::int64_t b) { return a / b; }

// Computes voice v's sample j from the current phase, before envelope and double attack. It
// changes nothing in x; Block advances the phase afterwards, so the order of the two matters.
std::int64_t Oscillator(const InstrumentParams& p, const std::array<std::int32_t, 256>& sine, int v,
                        int harmonics, const Voice& x, int j) {
    const std::int64_t w = Div(x.Fr, 256);
    const int I1 = (x.I + 1) % 256;
    if (x.additive) {
        std::int32_t sum0 = 0, sum1 = 0;
        for (int k = 1; k <= harmonics; ++k) {
            const std::int64_t a0 = x.A0[static_cast<std::size_t>(k - 1)];
            const std::int64_t a1 = x.A1[static_cast<std::size_t>(k - 1)];
            if (a0 == 0 && a1 == 0) continue;
            // Amplitudes move linearly over the block: from 100 to 200, sample 64 has (64 * 200 +
            // 192 * 100) / 256 = 125. As j stops at 255, the end value itself is not reached
            // within the block.
            const auto a = static_cast<std::int32_t>(Div(j * a1 + (256 - j) * a0, 256));
            const int ph = p.Phases[v - 1][k - 1];
            // The product is reduced to 0..255 and the phase offset lies in -128..127, so the sum
            // lies in -128..382 and a single correction by 256 is enough to bring it back into the
            // table.
            int h0 = (x.I * k) % 256 + ph;
            int h1 = (I1 * k) % 256 + ph;
            if (h0 < 0) h0 += 256;
            if (h0 > 255) h0 -= 256;
            if (h1 < 0) h1 += 256;
            if (h1 > 255) h1 -= 256;
            sum0 += (sine[static_cast<std::size_t>(h0)] * a) / 2048;
            sum1 += (sine[static_cast<std::size_t>(h1)] * a) / 2048;
        }
        const std::int64_t s = Div(std::int64_t{sum1} * w + std::int64_t{sum0} * (256 - w), 256);
        // The volume is signed, so a negative one inverts the voice. It is applied only here: the
        // table paths below use their tables as they stand.
        return Div(s * p.VoiceVolume[v - 1], 128);
    }
    const auto& T = x.T;
    const auto& M = x.M;
    const auto at = [](const VoiceTable& t, int i) { return std::int64_t{t[static_cast<std::size_t>(i)]}; };
    // The two parts are truncated separately, which can lose one against a joint division. With
    // both depths 255 and j = 128 the result is 127 + 127 = 254, not 255.
    const std::int64_t D = Div(j * x.D1, 256) + Div((256 - j) * x.D0, 256);
    switch (p.TransformType[v - 1]) {
        case 0: return Div(at(T, I1) * w + at(T, x.I) * (256 - w), 256);
        case 1: {
            const std::int64_t m = Div(at(M, I1) * w + at(M, x.I) * (256 - w), 256);
            // The modulator shifts the read position, where 65536 is one table step. D = 24083 and
            // m = 32760 shift it by 65746590, almost four turns of the table, hence the remainder
            // rather than a single subtraction; a negative remainder then needs one turn added.
            std::int64_t pos = Div(D * m, 12) + x.I * 65536 + x.Fr;
            pos = pos % 16777216;
            if (pos < 0) pos += 16777216;
            const int I2 = static_cast<int>(pos / 65536);
            const std::int64_t w2 = Div(pos % 65536, 256);
            return Div(at(T, (I2 + 1) % 256) * w2 + at(T, I2) * (256 - w2), 256);
        }
        case 2: {
            const std::int64_t t = at(T, I1) * w + at(T, x.I) * (256 - w);
            const std::int64_t u = at(M, I1) * w + at(M, x.I) * (256 - w);
            // Neither t nor u has been divided by 256 yet, so one division by 65536 covers both
            // the interpolation and the crossfade. Dividing in two steps would truncate twice and
            // could differ by one.
            return Div(u * D + t * (256 - D), 65536);
        }
        // A transform type above 2 is silent, but the voice still counts as sounding and Block
        // still advances its phase.
        default: return 0;
    }
}

// The double-attack clock tau and its stage flag.
struct Clock {
    bool anyVoice = false;
    bool running = true;
    double tau = 0;
    double rate = 44100;
};

// Runs the sample loop for one block. The phases in vs, their sounding flags and the clock are
// carried over to the next call, so blocks must be computed in order with the same vs and clock.
std::array<std::int64_t, 256> Block(const InstrumentParams& p, const std::array<std::int32_t, 256>& sine,
                                    int voices, int harmonics, std::int64_t S, bool global,
                                    std::int64_t G0, std::int64_t G1, std::vector<Voice>& vs, Clock& clock) {
    std::array<std::int64_t, 256> out{};
    for (int j = 0; j < 256; ++j) {
        if (clock.anyVoice && clock.running) {
            // The step grows with j instead of being constant. Over a block the steps add up to
            // 32640 / 128 = 255 sample periods, so at 3000 Hz tau gains 0.085 s per block and
            // passes 0.2 s in the third.
            clock.tau = clock.tau + j / (128.0 * clock.rate);
            if (500.0 * clock.tau >= 100.0) clock.running = false;
        }
        std::int64_t direct = 0;
        for (int v = 1; v <= voices; ++v) {
            Voice& x = vs[static_cast<std::size_t>(v - 1)];
            if (!x.table && !x.additive) continue;
            std::int64_t s = Oscillator(p, sine, v, harmonics, x, j);
            if (x.envelope) {
                const std::int64_t e = x.E1 == x.E0 ? x.E1 : x.E0 + Div((x.E1 - x.E0) * j, 256);
                s = Div(s * e, 65536);
            }
            if (x.doubleAttack && clock.running) {
                const DoubleAttack da(x.attack, x.attackDepth);
                if (da.Ends(clock.tau)) {
                    // Clearing both flags silences the voice for good, since the check at the top
                    // of the loop then skips it. The sample where it ends adds nothing to the sum.
                    x.table = x.additive = false;
                    continue;
                }
                // This step rounds to nearest, with ties to even, while the other steps of the
                // loop truncate. Swapping the two would show as differences of one.
                s = RoundToInt64(static_cast<double>(s) * da.Gain(clock.tau));
            } else if (!clock.running && x.attackDepth != 0) {
                // Once the stage is over, a voice with an attack depth stays silent, whether or
                // not it had reached its own end.
                s = 0;
            }
            direct += s;
            x.Fr += x.IncF;
            x.I += x.IncI + x.Fr / 65536;
            x.Fr %= 65536;
            x.I %= 256;
        }
        direct = Div(direct, S);
        // The mix is clamped before the global gain. A mix of 40000 at gain 32768 gives 16383 this
        // way, where clamping only at the end would give 20000.
        direct = std::clamp<std::int64_t>(direct, -32768, 32767);
        if (global) direct = Div(direct * (G1 == G0 ? G1 : G0 + Div((G1 - G0) * j, 256)), 65536);
        out[static_cast<std::size_t>(j)] = std::clamp<std::int64_t>(direct, -32768, 32767);
    }
    return out;
}

}  // namespace reference

// Gives the renderer and the model the same random state and compares them sample by sample. The
// seed is fixed, so a failing trial comes back on the next run with the same standard library.
// Adding or removing a pick shifts the states drawn after it.
void CompareWithModel(bool doubleAttack) {
    InstrumentParams p = DefaultParams();
    p.VoiceCount = 32;
    p.HarmonicCount = 64;
    std::mt19937 rng(20240517);
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int trial = 0; trial < 40; ++trial) {
        BuildConstants c;
        c.params = &p;
        c.rate = doubleAttack ? 3000.0 : 44100.0;  // the stage ends in the third block
        c.voiceCount = 32;
        c.harmonicCount = pick(1, 64);
        for (int v = 0; v < 32; ++v) {
            p.TransformType[v] = static_cast<std::uint8_t>(pick(0, 3));
            p.VoiceVolume[v] = static_cast<std::int8_t>(pick(-128, 127));
            for (int k = 0; k < 64; ++k) p.Phases[v][k] = static_cast<std::int8_t>(pick(-128, 127));
        }
        SynthBuild b(c);
        FillSineTable(b);
        std::vector<reference::Voice> model(32);
        int sounding = 0;
        for (int v = 1; v <= 32; ++v) {
            VoiceState& voice = b.Voice(v);
            reference::Voice& x = model[static_cast<std::size_t>(v - 1)];
            const int kind = pick(0, 3);  // silent, table, additive, table
            voice.tableBuilt = x.table = kind == 1 || kind == 3;
            voice.additive = x.additive = kind == 2;
            // Counts the voices that are table or additive at the start. The divisor stays at this
            // number even when double-attack voices end later.
            sounding += kind != 0;
            voice.envelopeOn = x.envelope = pick(0, 1) == 1;
            x.attackDepth = doubleAttack && pick(0, 2) != 0 ? pick(1, 65535) : 0;
            // 65535: the voice's end falls on the sample where the stage ends.
            const int attackKind = pick(0, 2);
            x.attack = attackKind == 0 ? pick(0, 200) : attackKind == 1 ? pick(0, 65535) : 65535;
            p.VoiceAttack[v - 1] = static_cast<std::uint16_t>(x.attack);
            p.VoiceAttackDepth[v - 1] = static_cast<std::uint16_t>(x.attackDepth);
            voice.doubleAttackOn = x.doubleAttack = kind != 0 && x.attackDepth != 0;
            if (voice.doubleAttackOn) b.anyDoubleAttack = true;
            voice.envelope0 = x.E0 = pick(0, 65535);
            // About a third of the envelopes are constant, so that the case of equal ends is
            // covered as well as the moving one.
            voice.envelope1 = x.E1 = pick(0, 2) == 0 ? x.E0 : pick(0, 65535);
            const bool fm = p.TransformType[v - 1] == 1;
            // FM depths reach 24083, but a crossfade depth must stay within 0..255, because 256 -
            // D is the carrier's weight.
            voice.depth0 = x.D0 = fm ? pick(0, 24083) : pick(0, 255);
            voice.depth1 = x.D1 = fm ? pick(0, 24083) : pick(0, 255);
            x.I = pick(0, 255);
            x.Fr = pick(0, 65535);
            // A third of the voices may jump by up to 255 table steps per sample and so wrap
            // constantly; the others move by 0 to 3 steps.
            x.IncI = pick(0, 2) == 0 ? pick(0, 255) : pick(0, 3);
            x.IncF = pick(0, 65535);
            voice.phase = static_cast<std::uint32_t>(x.I * 65536 + x.Fr);
            voice.increment = static_cast<std::uint32_t>(x.IncI * 65536 + x.IncF);
            for (int i = 0; i < 256; ++i) {
                voice.carrier[static_cast<std::size_t>(i)] = x.T[static_cast<std::size_t>(i)] =
                    static_cast<std::int16_t>(pick(-32760, 32760));
                voice.modulator[static_cast<std::size_t>(i)] = x.M[static_cast<std::size_t>(i)] =
                    static_cast<std::int16_t>(pick(-32760, 32760));
            }
            // Every third trial keeps all amplitudes constant, so that the
            // second block reads the harmonic sums kept from the first.
            const bool constantAmplitudes = trial % 3 == 2;
            // The amplitudes are filled beyond harmonicCount too, so a renderer that read past the
            // count would sound different from the model.
            for (std::size_t k = 0; k < kMaxHarmonics; ++k) {
                const int mode = constantAmplitudes ? pick(0, 1) : pick(0, 3);  // zero, constant, changing, changing
                voice.amp0[k] = x.A0[k] = mode == 0 ? 0 : pick(0, 2000);
                voice.amp1[k] = x.A1[k] = mode == 0 ? 0 : mode == 1 ? x.A0[k] : pick(0, 2000);
            }
        }
        // A trial without a sounding voice still needs a divisor other than 0.
        b.voiceDivisor = sounding == 0 ? 1 : sounding;
        b.globalEnvelopeOn = trial % 2 == 1;
        b.global0 = pick(0, 65535);
        b.global1 = pick(0, 65535);
        reference::Clock clock;
        clock.anyVoice = b.anyDoubleAttack;
        clock.rate = c.rate;
        // The states are not refilled between blocks: later blocks go on from the phases, flags
        // and clock left by the previous one. Four blocks reach past the end of the double-attack
        // stage in the third.
        for (int block = 0; block < (doubleAttack ? 4 : 2); ++block) {
            RenderBlock(b, block == 0);
            const auto expected = reference::Block(p, b.sineTable, 32, c.harmonicCount, b.voiceDivisor,
                                                   b.globalEnvelopeOn, b.global0, b.global1, model, clock);
            for (std::size_t j = 0; j < 256; ++j) {
                ASSERT_EQ(b.output[j], expected[j]) << "trial " << trial << " block " << block << " j " << j;
            }
        }
    }
}

class RenderBlockModel : public KernelWidthTest {};

TEST_P(RenderBlockModel, EveryVoicePathMatchesTheSampleLoop) { CompareWithModel(false); }

TEST_P(RenderBlockModel, DoubleAttackVoicesMatchTheSampleLoop) { CompareWithModel(true); }

INSTANTIATE_FOR_KERNEL_WIDTHS(RenderBlockModel);

}  // namespace
