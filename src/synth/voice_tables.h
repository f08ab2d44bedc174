// One-period wavetables of the voices: carrier and modulator tables, with the
// aliasing harmonics removed and the resonance applied.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>

#include "params/instrument_params.h"

using VoiceTable = std::array<std::int16_t, 256>;
using WorkingAmplitudes = std::array<std::array<std::uint8_t, kMaxHarmonics>, kMaxVoices>;

// Wave shape values WaveShape(shape, 2 pi i k / 256 + P pi / 128, param) for
// i = 0..255, kept per (shape, param, k, P): voices that share a shape and a
// harmonic's phase share the values. They are kept on each thread from build
// to build too (a thread that renders the same instrument again, at other
// keys or in a batch, computes no shape anew), up to a bound: once past it,
// the kept values are dropped when the next build starts.
class WaveColumns {
public:
    WaveColumns();
    ~WaveColumns();
    WaveColumns(const WaveColumns&) = delete;
    WaveColumns& operator=(const WaveColumns&) = delete;

    // Valid while this object lives.
    const std::array<double, 256>& Column(int shape, int param, int k, int phase);
};

// What table building needs besides the voice number.
struct TableInputs {
    const InstrumentParams* params = nullptr;
    const WorkingAmplitudes* amplitudes = nullptr;  // the build's copy of Harmonics
    int harmonicCount = 32;       // 0..64
    double configuredRate = 44100;  // R0, never doubled by the quality setting
    double frequency = 261.63;      // F, the frequency rendered
    double noteFrequency = 261.63;  // F0, before any "Rel. to:" change
    WaveColumns* columns = nullptr;  // shared shape values; nullptr: computed per table
};

// Gain 0..1 of the resonance curve at f Hz (the curve spans 0..5000 Hz).
double ResonanceCurve(const InstrumentParams& p, double f);

// The harmonic number from which the spectral cleanup removes harmonics:
// half the rate in harmonics of F, rounded, at most 128.
int AliasLimit(double configuredRate, double frequency);

// True when voices u and v (1..32) read the same values for their carrier
// (or modulator) tables, which are then the same table.
bool SameCarrierInputs(const TableInputs& in, int u, int v);
bool SameModulatorInputs(const TableInputs& in, int u, int v);

// Carrier table of voice v (1..32).
VoiceTable BuildCarrierTable(const TableInputs& in, int v);
// Modulator table of voice v; only meaningful when its TransformType is not 0.
VoiceTable BuildModulatorTable(const TableInputs& in, int v);
