// One period of a voice's waveform as the screens sketch it in their voice
// cells and thumbnails (the start screen, smoothing, resonance, band width).
#pragma once

#include <cstdint>

#include "params/instrument_params.h"

// The harmonics to sum: a voice's own bank (or its modulator bank).
struct VoiceWaveSource {
    const std::uint8_t* amplitudes;  // harmonic k at k - 1
    const std::int8_t* phases;       // units of pi/128
    int shape;                       // wave shape 0..7 (0 the sine)
    int shapeParam;                  // the pulse shape's parameter
};

VoiceWaveSource VoiceWave(const InstrumentParams& p, int voice);

// The sum over harmonics k = 1..count with a non-zero amplitude a of
// a x shape(2 pi x k x column / period + pi x phase / 128), evaluated in that
// order. Not divided by anything: each screen scales it its own way.
double VoiceWaveSum(const VoiceWaveSource& wave, int count, int column, int period);
