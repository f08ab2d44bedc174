/*
 * Generates the test tone from two fixed-point oscillators that read the same waveform, the second
 * slightly faster by the chorus ratio. SetTestIncrements turns a frequency and rate into step
 * widths, and TestFill advances the phases, interpolates and mixes. The phases live in the
 * caller's TestOscillators, so successive fills join without a break.
 */
#include "audio/test_tone.h"

#include <algorithm>
#include <cmath>
#include <numbers>

double TestChorusRatio(int choice) {
    static constexpr double kRatios[4] = {1.0, 1.0008, 1.003, 1.01};
    return kRatios[std::clamp(choice, 1, 4) - 1];
}

FixedPhase TestIncrement(double frequency, std::int32_t rate, double ratio) {
    // For 441 Hz at 44100 and ratio 1, x is 2.56: integer 2, fraction 36700.
    const double x = frequency / rate * 256 * ratio;
    // Written as a negation so that NaN is caught too; the oscillator then stands still.
    if (!(x > 0) || !std::isfinite(x)) return {};
    const double whole = std::trunc(x);
    FixedPhase inc;
    // Only the integer part modulo 256 matters for indexing; keep it 16-bit.
    inc.integer = static_cast<std::uint16_t>(std::fmod(whole, 65536.0));
    inc.fraction = static_cast<std::uint16_t>(std::nearbyint((x - whole) * 65535));
    return inc;
}

void SetTestIncrements(TestOscillators& osc, double frequency, std::int32_t rate, int chorus) {
    osc.increment[0] = TestIncrement(frequency, rate, 1.0);
    osc.increment[1] = TestIncrement(frequency, rate, TestChorusRatio(chorus));
}

namespace {

// Adds the increment with the carry from the fraction; the integer part
// wraps modulo 256, the length of the waveform.
void Step(FixedPhase& phase, FixedPhase increment) {
    const unsigned fraction = unsigned{phase.fraction} + increment.fraction;
    // Bit 16 of the fraction sum is the carry: 0xC000 + 0x8000 leaves 0x4000 and adds one entry.
    const unsigned integer = unsigned{phase.integer} + increment.integer + (fraction >> 16);
    phase.fraction = static_cast<std::uint16_t>(fraction & 0xFFFF);
    phase.integer = static_cast<std::uint16_t>(integer & 0xFF);
}

int Interpolated(FixedPhase phase, const TestWaveform& wave) {
    const int i = phase.integer & 0xFF;
    const int f = phase.fraction >> 8;
    // The mask joins entry 255 to entry 0, closing the loop.
    return wave[i] * (255 - f) / 256 + wave[(i + 1) & 0xFF] * f / 256;
}

}  // namespace

void TestFill(TestOscillators& osc, const TestWaveform& wave, std::uint8_t* out, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) {
        Step(osc.phase[0], osc.increment[0]);
        Step(osc.phase[1], osc.increment[1]);
        const int value1 = Interpolated(osc.phase[0], wave);
        const int value2 = Interpolated(osc.phase[1], wave);
        // The interpolated values lie in -127..126, so the sum stays within 2..254 and the cast
        // cannot wrap.
        out[k] = static_cast<std::uint8_t>(128 + value1 / 2 + value2 / 2);
    }
}

TestWaveform SetupTestWaveform() {
    TestWaveform wave{};
    for (int i = 0; i < 256; ++i) {
        const double t = 2 * std::numbers::pi * i / 256;
        const double v = (std::sin(t) + std::sin(2 * t) + std::sin(4 * t) / 4 + std::sin(6 * t) / 8 +
                          std::sin(8 * t) / 20) *
                         80;
        // The sum peaks near 1.59, which times 80 rounds to 127, the limit of the entry type; a
        // larger factor would overflow it.
        wave[static_cast<std::size_t>(i)] = static_cast<std::int8_t>(std::nearbyint(v));
    }
    return wave;
}
