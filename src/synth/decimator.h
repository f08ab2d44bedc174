// The quality decimator: seven cascaded second-order sections, a low-pass at
// a quarter of the internal rate, run on every internal sample.
#pragma once

#include <array>

class Decimator {
public:
    void Reset() { state_ = {}; }
    // Feeds one internal sample and returns the cascade's output.
    double Step(double input);

private:
    struct Section {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    std::array<Section, 7> state_{};
};
