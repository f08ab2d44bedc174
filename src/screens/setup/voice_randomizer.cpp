/*
 * Randomizes the phases, the detunes or both of the selected voices in a parameter set.
 * RandomizeVoices runs the phase pass before the frequency pass, and both draw from the caller's
 * RandomSource, so a seed repeats a result only with the same options and starting parameters. The
 * frequency pass either spreads the voices in order across the band or gives them independent
 * offsets.
 */
#include "screens/setup/voice_randomizer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "params/voice_routines.h"

namespace {

constexpr int kPhaseChoices = 255;  // random phases are 0..254

int RoundToInt(double x) { return static_cast<int>(std::nearbyint(x)); }

// One bank's phases: each sounding harmonic gets a random phase
// (individual), or all move by k x shift, which moves the whole waveform in
// time (group).
void RandomizeBank(const std::uint8_t* amplitudes, std::int8_t* phases, int count, bool individual, int shift,
                   RandomSource& random) {
    for (int k = 1; k <= count; ++k) {
        if (amplitudes[k - 1] == 0) continue;
        const int old = static_cast<std::uint8_t>(phases[k - 1]);
        // The group move wraps at 256: with shift 100, harmonic 3 moves by 300 % 256 = 44, and an
        // old phase of 250 becomes 294 % 256 = 38.
        const int next = individual ? random.Below(kPhaseChoices) : (old + (k * shift) % 256) % 256;
        phases[k - 1] = static_cast<std::int8_t>(static_cast<std::uint8_t>(next));
    }
}

bool Individual(const RandomizeOptions& o, int shape) { return shape == 0 ? o.sineIndividual : o.otherIndividual; }

void RandomizePhases(InstrumentParams& p, const RandomizeOptions& o, RandomSource& random) {
    const int count = SoundingHarmonicCount(p);
    for (int v = 1; v <= VoiceLimit(p); ++v) {
        if (!o.selected[v - 1]) continue;
        const int i = v - 1;
        // Drawn even when the bank uses individual phases, so skipping it would change the numbers
        // that follow from the same seed.
        const int shift = random.Below(kPhaseChoices);
        RandomizeBank(p.Harmonics[i], p.Phases[i], count, Individual(o, p.VoiceShape[i]), shift, random);
        if (p.TransformType[i] == 0 || !o.transformPhases) continue;
        const int modShift = random.Below(kPhaseChoices);
        RandomizeBank(p.ModHarmonics[i], p.ModPhases[i], count, Individual(o, p.ModShape[i]), modShift, random);
    }
}

// Evenly rising offsets with a little jitter, centred on zero and scaled so
// that the largest magnitude is band size x 128.
void SpreadInOrder(InstrumentParams& p, const std::vector<int>& voices, const RandomizeOptions& o,
                   RandomSource& random) {
    // The jitter stays below the step of 1024, so the values rise strictly. After 32 voices
    // running is -32700 + 32 x 1024 = 68, still well inside 16 bits.
    std::int16_t running = -32700;
    std::int32_t sum = 0;
    for (const int v : voices) {
        running = static_cast<std::int16_t>(running + 1024);
        const auto detune = static_cast<std::int16_t>(running + random.Below(1024));
        p.VoiceDetune[v - 1] = detune;
        sum += detune;
    }
    // RandomizeFrequencies returns early on an empty list, so the divisor is at least 1.
    const std::int32_t mean = sum / static_cast<std::int32_t>(voices.size());
    int largest = 0;
    for (const int v : voices) {
        p.VoiceDetune[v - 1] = static_cast<std::int16_t>(p.VoiceDetune[v - 1] - mean);
        largest = std::max(largest, std::abs(static_cast<int>(p.VoiceDetune[v - 1])));
    }
    for (const int v : voices) {
        int detune = p.VoiceDetune[v - 1];
        // A lone voice equals its own mean, so largest is 0 and the voice stays at offset 0.
        if (largest != 0) detune = RoundToInt(static_cast<double>(detune) / largest * o.bandSize * 128);
        if (o.order == FrequencyOrder::Descending) detune = -detune;
        p.VoiceDetune[v - 1] = static_cast<std::int16_t>(detune);
    }
}

void RandomizeFrequencies(InstrumentParams& p, const RandomizeOptions& o, RandomSource& random) {
    std::vector<int> voices;
    for (int v = 1; v <= VoiceLimit(p); ++v)
        if (o.selected[v - 1] && VoiceHasHarmonics(p, v)) voices.push_back(v);
    if (voices.empty()) return;
    if (o.order != FrequencyOrder::None) {
        SpreadInOrder(p, voices, o, random);
        return;
    }
    // With band size 96 the offsets lie within about 12240 either side of zero.
    for (const int v : voices)
        p.VoiceDetune[v - 1] = static_cast<std::int16_t>(RoundToInt((random.Unit() - 0.5) * 255 * o.bandSize));
}

}  // namespace

int RandomSource::Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }

// 32 random bits as a fraction, so 1 itself never comes out.
double RandomSource::Unit() { return std::ldexp(static_cast<double>(engine_()), -32); }

void RandomizeVoices(InstrumentParams& p, const RandomizeOptions& o, RandomSource& random) {
    if (o.phases) RandomizePhases(p, o, random);
    if (o.frequencies) RandomizeFrequencies(p, o, random);
}
