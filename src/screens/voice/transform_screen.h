// The transform screen of one voice (frequency modulation or a crossfade
// toward the modulator bank).
#pragma once

#include <array>
#include <utility>

void TransformScreen(int voice);

// The result the screen shows for a transform type (0 off, 1 frequency
// modulation, 2 crossfade) at a depth level 0..255 and a multiplier, from the
// carrier u and the modulator m (one period plus the repeated first point,
// both at the screen's peak 128 / 2.05); and the scale it is displayed with.
using TransformWave = std::array<double, 257>;
std::pair<TransformWave, double> TransformResult(int type, int level, int multiplier, const TransformWave& u,
                                                 const TransformWave& m);
