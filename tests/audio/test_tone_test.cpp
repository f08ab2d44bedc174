#include "audio/test_tone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/sound_driver.h"
#include "params/note.h"

namespace {

TEST(TimeConstant, OfTheRates) {
    EXPECT_EQ(TimeConstant(44100), 234);
    EXPECT_EQ(TimeConstant(11025), 166);
    EXPECT_EQ(TimeConstant(96000), 246);
    EXPECT_EQ(TimeConstant(22050), 211);
}

TEST(TestIncrement, Note48At44100WithEachChorus) {
    const double f = NoteToFrequency(48);
    const FixedPhase one = TestIncrement(f, 44100, TestChorusRatio(1));
    EXPECT_EQ(one.integer, 2);
    EXPECT_EQ(one.fraction, 36319);
    const FixedPhase four = TestIncrement(f, 44100, TestChorusRatio(4));
    EXPECT_EQ(four.integer, 2);
    EXPECT_EQ(four.fraction, 37993);

    TestOscillators osc;
    osc.phase[0] = {7, 9};
    SetTestIncrements(osc, f, 44100, 4);
    EXPECT_EQ(osc.increment[0].fraction, 36319);
    EXPECT_EQ(osc.increment[1].fraction, 37993);
    EXPECT_EQ(osc.phase[0].integer, 7);  // phases are left alone
    EXPECT_EQ(osc.phase[0].fraction, 9);
}

TEST(TestIncrement, ChorusChoicesOutsideTheTableAreClamped) {
    EXPECT_EQ(TestChorusRatio(0), 1.0);
    EXPECT_EQ(TestChorusRatio(2), 1.0008);
    EXPECT_EQ(TestChorusRatio(3), 1.003);
    EXPECT_EQ(TestChorusRatio(9), 1.01);
}

// A note far above the rate steps by more than a whole period per sample;
// the index still stays inside the waveform.
TEST(TestFill, VeryHighNoteStaysInsideTheWaveform) {
    TestWaveform wave{};
    for (int i = 0; i < 256; ++i) wave[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(i - 128);
    TestOscillators osc;
    SetTestIncrements(osc, NoteToFrequency(200), 11025, 4);
    std::vector<std::uint8_t> out(2048);
    TestFill(osc, wave, out.data(), out.size());
    EXPECT_LT(osc.phase[0].integer, 256);
    EXPECT_LT(osc.phase[1].integer, 256);
}

// With TestChorus 1 both oscillators are equal: each byte is 128 plus twice
// the halved interpolated value, so the waveform itself at 255/256 of its
// size. Phases are checked in closed form: after k steps phase = k x inc.
TEST(TestFill, ChorusOneIsTheWaveformAroundTheMiddle) {
    const TestWaveform wave = SetupTestWaveform();
    TestOscillators osc;
    SetTestIncrements(osc, NoteToFrequency(48), 44100, 1);
    std::vector<std::uint8_t> out(3000);
    TestFill(osc, wave, out.data(), out.size());
    const std::uint64_t inc = (std::uint64_t{2} << 16) | 36319;
    for (std::size_t k = 0; k < out.size(); ++k) {
        const std::uint64_t phase = ((k + 1) * inc) % (std::uint64_t{256} << 16);
        const int i = static_cast<int>(phase >> 16);
        const int f = static_cast<int>((phase >> 8) & 0xFF);
        const int a = wave[static_cast<std::size_t>(i)];
        const int b = wave[static_cast<std::size_t>((i + 1) % 256)];
        const int v = a * (255 - f) / 256 + b * f / 256;
        ASSERT_EQ(out[k], 128 + 2 * (v / 2)) << "byte " << k;
        const double exact = a * (1 - f / 256.0) + b * (f / 256.0);
        ASSERT_LE(std::abs(out[k] - 128 - exact), 3.5) << "byte " << k;
    }
}

// Exact weights and halvings, every division truncating toward zero:
// oscillator 1 on entry 10 alone, oscillator 2 halfway between 10 and 11.
TEST(TestFill, WeightsAndHalvingsAreExact) {
    struct Case {
        std::int8_t w10, w11;
        int expected;
    };
    // 101: v1 = 25755 div 256 = 100; v2 = 12827 div 256 + (-6784) div 256 = 50 - 26 = 24.
    // -101, -51: v1 = -100; v2 = -50 - 25 = -75, halved to -37.
    const Case cases[] = {{101, -53, 128 + 50 + 12}, {-101, -51, 128 - 50 - 37}};
    for (const Case& c : cases) {
        TestWaveform wave{};
        wave[10] = c.w10;
        wave[11] = c.w11;
        TestOscillators osc;
        osc.phase[0] = {9, 0};
        osc.phase[1] = {10, 0x8000};
        osc.increment[0] = {1, 0};
        osc.increment[1] = {0, 0};
        std::uint8_t out[1];
        TestFill(osc, wave, out, 1);
        EXPECT_EQ(out[0], c.expected) << int{c.w10} << " " << int{c.w11};
    }
}

TEST(SetupTestWaveform, FixedPeriod) {
    const TestWaveform w = SetupTestWaveform();
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[16], 114);
    EXPECT_EQ(w[32], 127);
    EXPECT_EQ(w[64], 80);
    EXPECT_EQ(w[100], -24);
    int low = 0, high = 0;
    for (auto v : w) {
        low = std::min<int>(low, v);
        high = std::max<int>(high, v);
    }
    EXPECT_EQ(low, -127);
    EXPECT_EQ(high, 127);
}

}  // namespace
