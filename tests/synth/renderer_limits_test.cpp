// Voice states beyond what the control curves produce: additive amplitudes
// above 32767, amplitudes whose sums leave the kernels' range and envelope
// gains above 65535 leave the renderer's fast paths for the general ones,
// and still follow the sample formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "synth/block_renderer.h"
#include "synth/build_state.h"
#include "kernel_widths.h"
#include "synth_test_support.h"

namespace {

constexpr std::uint32_t kIncrement = 3 * 65536 + 40000;  // IncI 3, IncF 40000

class RendererLimitsTest : public KernelWidthTest {
protected:
    void SetUp() override {
        KernelWidthTest::SetUp();
        p = DefaultParams();
        c.params = &p;
        c.voiceCount = 16;
        c.harmonicCount = 64;
    }

    // Phase of the voice at sample j of the first block (it starts at 0).
    static std::uint32_t PhaseAt(int j) { return (static_cast<std::uint32_t>(j) * kIncrement) & 0xFFFFFF; }

    InstrumentParams p{};
    BuildConstants c;
};

// A filtered voice's harmonics (k, A0, A1) and its envelope's gains at the
// block's ends (none when both are -1).
struct AdditiveCase {
    std::vector<std::array<std::int64_t, 3>> harmonics;
    std::int64_t e0 = -1, e1 = -1;
};

TEST_P(RendererLimitsTest, AdditiveAmplitudesAbove16BitsMatchTheHarmonicSums) {
    p.VoiceVolume[0] = 3;
    p.Phases[0][2] = -100;
    p.Phases[0][4] = 77;
    // Harmonic 3 constant above the limit, harmonic 5 rising across it,
    // harmonic 7 within it: the three go different ways in one voice.
    const std::vector<std::array<std::int64_t, 3>> mixed = {{3, 40000, 40000}, {5, 30000, 45000}, {7, 900, 1700}};
    // Harmonics whose amplitudes add up beyond what the kernels take.
    std::vector<std::array<std::int64_t, 3>> beyond;
    for (std::int64_t k = 1; k <= 24; ++k) beyond.push_back({k, 25000 - 300 * k, 25000});
    const std::array<AdditiveCase, 6> cases = {{{mixed},
                                               {mixed, 65535, 0},
                                               {mixed, 70000, 90000},
                                               {mixed, 65535, 65536},
                                               {beyond},
                                               {beyond, 20000, 3000}}};
    for (const AdditiveCase& x : cases) {
        SynthBuild b(c);
        FillSineTable(b);
        VoiceState& voice = b.Voice(1);
        voice.additive = true;
        voice.increment = kIncrement;
        voice.envelopeOn = x.e0 >= 0;
        voice.envelope0 = x.e0;
        voice.envelope1 = x.e1;
        for (const auto& h : x.harmonics) {
            voice.amp0[static_cast<std::size_t>(h[0] - 1)] = h[1];
            voice.amp1[static_cast<std::size_t>(h[0] - 1)] = h[2];
        }
        RenderBlock(b, true);
        for (int j = 0; j < kBlockSize; ++j) {
            const std::uint32_t phase = PhaseAt(j);
            const auto I = static_cast<std::int64_t>(phase >> 16);
            const auto w = static_cast<std::int64_t>((phase >> 8) & 255);
            std::int64_t sum0 = 0, sum1 = 0;
            for (const auto& h : x.harmonics) {
                const std::int64_t k = h[0];
                const std::int64_t a = (j * h[2] + (256 - j) * h[1]) / 256;
                const std::int64_t ph = p.Phases[0][k - 1];
                const std::int64_t h0 = ((I * k) % 256 + ph + 256) % 256;
                const std::int64_t h1 = ((((I + 1) % 256) * k) % 256 + ph + 256) % 256;
                sum0 += (b.sineTable[static_cast<std::size_t>(h0)] * a) / 2048;
                sum1 += (b.sineTable[static_cast<std::size_t>(h1)] * a) / 2048;
            }
            std::int64_t s = ((sum1 * w + sum0 * (256 - w)) / 256 * 3) / 128;
            if (voice.envelopeOn) s = (s * (x.e0 + ((x.e1 - x.e0) * j) / 256)) / 65536;
            ASSERT_EQ(b.output[static_cast<std::size_t>(j)], std::clamp<std::int64_t>(s, -32768, 32767))
                << "harmonics " << x.harmonics.size() << " gains " << x.e0 << " " << x.e1 << " j " << j;
        }
    }
}

TEST_P(RendererLimitsTest, TableVoiceGainsAbove65535MatchTheEnvelopeFormula) {
    SynthBuild b(c);
    FillSineTable(b);
    VoiceState& voice = b.Voice(1);
    voice.tableBuilt = true;
    voice.envelopeOn = true;
    voice.increment = kIncrement;
    for (std::size_t i = 0; i < 256; ++i) voice.carrier[i] = static_cast<std::int16_t>((i * 97) % 4001) - 2000;
    for (const auto& [e0, e1] : {std::array<std::int64_t, 2>{70000, 90000}, {65535, 65536}, {120000, 100}}) {
        voice.phase = 0;
        voice.envelope0 = e0;
        voice.envelope1 = e1;
        RenderBlock(b, true);
        for (int j = 0; j < kBlockSize; ++j) {
            const std::uint32_t phase = PhaseAt(j);
            const std::size_t I = phase >> 16;
            const auto w = static_cast<std::int64_t>((phase >> 8) & 255);
            const std::int64_t x = (voice.carrier[(I + 1) % 256] * w + voice.carrier[I] * (256 - w)) / 256;
            const std::int64_t e = e0 + ((e1 - e0) * j) / 256;
            ASSERT_EQ(b.output[static_cast<std::size_t>(j)], std::clamp<std::int64_t>((x * e) / 65536, -32768, 32767))
                << e0 << " " << e1 << " " << j;
        }
    }
}

INSTANTIATE_FOR_KERNEL_WIDTHS(RendererLimitsTest);

}  // namespace
