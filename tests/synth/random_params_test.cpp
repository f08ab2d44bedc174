// Any parameter file renders, whatever its bytes: seeded random images at a
// short length, run under the sanitizers by the sanitizer build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "params/param_file.h"
#include "params/param_layout.h"
#include "synth/instrument_render.h"
#include "synth/post_processing.h"
#include "kernel_widths.h"
#include "synth_test_support.h"

namespace {

InstrumentParams RandomImage(std::mt19937& rng) {
    InstrumentParams p;
    auto* bytes = reinterpret_cast<std::uint8_t*>(&p);
    for (std::size_t i = 0; i < sizeof p; ++i) bytes[i] = static_cast<std::uint8_t>(rng() & 0xFF);
    const std::size_t len = std::min(std::strlen(kParamSignature), sizeof p.Signature - 1);
    p.Signature[0] = static_cast<std::uint8_t>(len);
    std::memcpy(p.Signature + 1, kParamSignature, len);
    p.SoundLength = static_cast<std::uint16_t>(rng() % 60);  // at most about 23 ms
    return p;
}

class RandomParamsWidths : public KernelWidthTest {};

TEST_P(RandomParamsWidths, EveryImageRendersWithinItsBounds) {
    std::mt19937 rng(20240611);
    for (int n = 0; n < 300; ++n) {
        const InstrumentParams p = RandomImage(rng);
        BuildSettings s;
        s.SampleRateIndex = static_cast<int>(rng() % 12);  // 0 and 11 are clamped
        s.HighQuality = (rng() & 1) != 0;
        // "Const. duration" stays off: with a note far above its "Rel. to:" reference it
        // asks for a sound millions of times longer, which is a setting, not the file.
        s.NoteFrequency = NoteToFrequency(p.Note);
        BuildProgress quiet;
        RawRender raw = RenderInstrument(p, s, quiet);
        ASSERT_EQ(raw.blocksRendered, raw.blocks) << "image " << n;
        ASSERT_EQ(raw.samples.size(), static_cast<std::size_t>(raw.blocks) * (s.HighQuality ? 128 : 256));
        ASSERT_LE(raw.peak, 32768) << "image " << n;
        if (raw.peak > 16) Normalise(raw.samples, NormalisationGain(raw.peak));
        RemoveDc(raw.samples);
    }
}

INSTANTIATE_FOR_KERNEL_WIDTHS(RandomParamsWidths);

TEST(RandomParams, HarmonicCountZeroWritesSilenceOfTheFullLength) {
    InstrumentParams p = DefaultParams();
    SetShort(p);
    p.HarmonicCount = 0;
    p.TransformType[0] = 1;  // the DC filter runs too
    p.VoiceFilter[1][FilterBytes::kShape] = 2;
    for (int v = 0; v < 2; ++v) p.Harmonics[v][0] = 255;
    const Rendered r = Render(p, SettingsFor(p, 5, false, true));
    ASSERT_FALSE(r.result.error);
    EXPECT_EQ(r.result.peak, 0);
    const long samples = r.result.blocks * 256;
    ASSERT_GT(samples, 0);
    ASSERT_EQ(r.bytes.size(), 44u + static_cast<std::size_t>(samples) * 2);
    const auto le32 = [&](std::size_t at) {
        long x = 0;
        for (std::size_t i = 4; i-- > 0;) x = x * 256 + r.bytes[at + i];
        return x;
    };
    EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.begin() + 4), "RIFF");
    EXPECT_EQ(le32(4), 36 + samples * 2);
    EXPECT_EQ(std::string(r.bytes.begin() + 36, r.bytes.begin() + 40), "data");
    EXPECT_EQ(le32(40), samples * 2);
    EXPECT_TRUE(std::all_of(r.samples.begin(), r.samples.end(), [](std::int16_t s) { return s == 0; }));
}

TEST(RandomParams, WholeBuildOfARandomImageWritesItsFile) {
    std::mt19937 rng(5);
    const InstrumentParams p = RandomImage(rng);
    BuildSettings s;
    s.NoteFrequency = NoteToFrequency(p.Note);
    const Rendered r = Render(p, s);
    EXPECT_FALSE(r.result.error);
    EXPECT_EQ(r.bytes.size(), 44u + static_cast<std::size_t>(r.result.samples) * 2);
}

}  // namespace
