// Random phases and frequency offsets for chosen voices, turning a set of
// similar voices into a chorus-like ensemble.
#pragma once

#include <array>
#include <cstdint>
#include <random>

#include "params/instrument_params.h"

enum class FrequencyOrder { None = 0, Ascending = 1, Descending = 2 };

// The choices of one visit of the randomize screen, at their opening values.
struct RandomizeOptions {
    bool phases = false;
    bool transformPhases = true;   // the modulator banks of transform voices too
    bool sineIndividual = true;    // else the sine voices' phases move as a group
    bool otherIndividual = true;   // likewise for the other shapes
    bool frequencies = false;
    FrequencyOrder order = FrequencyOrder::Ascending;
    int bandSize = 96;             // 0..250; the largest offset is band size x 128
    std::array<bool, kMaxVoices> selected = AllSelected();

    static std::array<bool, kMaxVoices> AllSelected() {
        std::array<bool, kMaxVoices> all{};
        all.fill(true);
        return all;
    }
};

// A seeded source of random numbers.
class RandomSource {
public:
    explicit RandomSource(std::uint32_t seed) : engine_(seed) {}
    void Seed(std::uint32_t seed) { engine_.seed(seed); }
    // An integer 0..n - 1.
    int Below(int n);
    // A real in [0, 1).
    double Unit();

private:
    std::mt19937 engine_;
};

// Applies the options to the voices 1..VoiceCount of the parameter set.
void RandomizeVoices(InstrumentParams& p, const RandomizeOptions& options, RandomSource& random);
