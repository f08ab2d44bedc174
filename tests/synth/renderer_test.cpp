// The mix and the global chain, compared on the raw block output.
#include <gtest/gtest.h>

#include <cstring>

#include "synth/instrument_render.h"
#include "synth_test_support.h"

namespace {

SampleData Raw(const InstrumentParams& p, int rateIndex = 5) {
    BuildProgress quiet;
    return RenderInstrument(p, SettingsFor(p, rateIndex), quiet).samples;
}

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        p = ClearedParams();
        SetShort(p);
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
    EXPECT_NE(Raw(p), plain);
}

TEST_F(RendererTest, CrossfadeAtZeroDepthIsTheCarrier) {
    const SampleData plain = Raw(p);
    p.TransformType[0] = 2;
    p.Transforms[0].bytes[8] = 0;  // point 2 at level 0: D = 0 throughout
    EXPECT_EQ(Raw(p), plain);
}

TEST_F(RendererTest, TwoVoicesAreAveraged) {
    const SampleData one = Raw(p);
    std::memcpy(p.Harmonics[1], p.Harmonics[0], kMaxHarmonics);
    EXPECT_EQ(Raw(p), one);
}

TEST_F(RendererTest, RoutedVoiceGoesDirectWhileSmoothingIsOff) {
    const SampleData plain = Raw(p);
    p.SmoothingParams[103] = 1;  // routed, but the effect is off
    p.SmoothingParams[0] = 0;
    EXPECT_EQ(Raw(p), plain);
}

TEST_F(RendererTest, LowPassKindDividesTheWholeMixBySixteen) {
    const SampleData plain = Raw(p);
    p.SmoothingParams[0] = 1;
    p.SmoothingParams[2] = 1;
    p.SmoothingParams[103] = 0;  // voice 1 not routed: only the division acts
    const SampleData lpf = Raw(p);
    ASSERT_EQ(lpf.size(), plain.size());
    for (std::size_t i = 48; i < plain.size(); ++i) ASSERT_EQ(lpf[i], plain[i] / 16) << i;
}

TEST_F(RendererTest, SmoothingAtLevelZeroPassesTheRoutedVoices) {
    const SampleData plain = Raw(p);
    p.SmoothingParams[0] = 1;
    p.SmoothingParams[2] = 0;
    p.SmoothingParams[1] = 0;  // no level compensation
    const SampleData smooth = Raw(p);
    for (std::size_t i = 48; i < plain.size(); ++i) ASSERT_NEAR(smooth[i], plain[i], 40) << i;
}

TEST_F(RendererTest, FlangerAtZeroDelayScalesBy223Over224) {
    const SampleData plain = Raw(p);
    p.FlangerParams[0] = 1;  // unit 1: gain 96; dry gain 127; feedback 0
    p.FlangerParams[19] = 0;  // "Delay 2" of unit 1: both delays 0
    const SampleData flanged = Raw(p);
    for (std::size_t i = 50; i < plain.size(); ++i) ASSERT_EQ(flanged[i], plain[i] * 223 / 224) << i;
}

TEST_F(RendererTest, FullFeedbackScalesTheFlangerOutputDown) {
    p.FlangerParams[0] = 1;
    p.FlangerParams[19] = 0;
    const SampleData flanged = Raw(p);
    p.FlangerParams[181] = 127;
    const SampleData fed = Raw(p);
    int peakA = 0, peakB = 0;
    for (std::size_t i = 0; i < fed.size(); ++i) {
        peakA = std::max(peakA, std::abs(int{flanged[i]}));
        peakB = std::max(peakB, std::abs(int{fed[i]}));
    }
    EXPECT_GT(peakA, 20000);
    EXPECT_LE(peakB, peakA / 128 + 1);
}

TEST_F(RendererTest, EnvelopeDelayAloneMixesWithItsOwnWeights) {
    const SampleData plain = Raw(p);
    p.FlangerParams[77] = 64;  // delay curve at level 0: delay 0, flanger off (F = 1)
    const SampleData delayed = Raw(p);
    for (std::size_t i = 48; i < plain.size(); ++i) {
        const std::int64_t x = plain[i];
        ASSERT_EQ(delayed[i], (x * 129 + x * 64) / (64 + 257)) << i;
    }
}

TEST_F(RendererTest, DoubleAttackVoiceEndsEarly) {
    p.SoundLength = 2000;  // 0.76 s
    p.VoiceAttackDepth[0] = 30000;
    p.VoiceAttack[0] = 65535;
    const SampleData s = Raw(p, 5);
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
    p.VoiceAttackDepth[0] = 1;
    p.VoiceAttack[0] = 65535;
    const SampleData plain = Raw(p);
    p.GlobalGlissando[0] = 100;
    EXPECT_EQ(Raw(p), plain);
}

}  // namespace
