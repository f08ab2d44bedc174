// The test tone: two oscillators looping one 256-entry period of a waveform,
// mixed at half level each into 8-bit unsigned samples.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

using TestWaveform = std::array<std::int8_t, 256>;

// A phase or increment in 16.16 fixed point: the integer part indexes the
// waveform, the fraction interpolates towards the next entry.
struct FixedPhase {
    std::uint16_t integer = 0;
    std::uint16_t fraction = 0;
};

struct TestOscillators {
    FixedPhase phase[2];
    FixedPhase increment[2];
};

// The chorus ratio of the second oscillator for a TestChorus choice 1..4
// (1.0, 1.0008, 1.003, 1.01); other values are clamped to the table.
double TestChorusRatio(int choice);

// Waveform entries per output sample, x = frequency / rate x 256 x ratio, as
// the integer part of x and its fraction x 65535 rounded.
FixedPhase TestIncrement(double frequency, std::int32_t rate, double ratio);

// Both increments for a note at a rate and chorus choice; the phases are
// left as they are.
void SetTestIncrements(TestOscillators& osc, double frequency, std::int32_t rate, int chorus);

// Fills n bytes: each oscillator steps, interpolates between two entries
// with weights (255 - f) / 256 and f / 256, and the two values are halved and
// added to 128.
void TestFill(TestOscillators& osc, const TestWaveform& wave, std::uint8_t* out, std::size_t n);

// The setup screen's fixed waveform: (sin t + sin 2t + sin 4t / 4 + sin 6t / 8
// + sin 8t / 20) x 80 at t = 2 pi i / 256, rounded.
TestWaveform SetupTestWaveform();
