/*
 * Gathers a voice's harmonics and shape, then sums them at one column of a sketch, skipping silent
 * harmonics.
 */
#include "screens/voice_wave.h"

#include <numbers>

#include "synth/wave_shapes.h"

VoiceWaveSource VoiceWave(const InstrumentParams& p, int voice) {
    const int i = voice - 1;
    // The amplitudes and phases are pointers, not copies, so the harmonic data must outlive the
    // result.
    return {p.Harmonics[i], p.Phases[i], p.VoiceShape[i], p.VoiceShapeParam[i]};
}

double VoiceWaveSum(const VoiceWaveSource& w, int count, int column, int period) {
    double sum = 0;
    for (int k = 1; k <= count; ++k) {
        const int a = w.amplitudes[k - 1];
        if (a == 0) continue;
        const double phase = 2 * std::numbers::pi * k * column / period + std::numbers::pi * w.phases[k - 1] / 128.0;
        sum += a * WaveShape(w.shape, phase, w.shapeParam);
    }
    return sum;
}
