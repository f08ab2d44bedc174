// The quality decimator: seven cascaded second-order sections, a low-pass at
// a quarter of the internal rate, run on every internal sample.
#pragma once

#include <array>
#include <cstdint>

class Decimator {
public:
    void Reset() { state_ = {}; }
    // Feeds one internal sample and returns the cascade's output.
    double Step(double input);
    // Feeds the samples in[0..2n) and stores in out[i] the output after
    // sample 2i + 1, the same as Step on each in turn.
    void StepPairs(const std::int32_t* in, double* out, int n);

private:
    struct Section {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    std::array<Section, 7> state_{};
};
