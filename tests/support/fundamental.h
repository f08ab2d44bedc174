// The frequency of the strongest partial of a sound (its fundamental, for the
// sine-like instruments of the tests), by a Fourier transform.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "synth/fourier_transform.h"

// Over 16384 samples from `from` on (Hann window), refined between bins by
// a parabola through the peak's logarithmic magnitudes.
inline double StrongestFrequency(const std::vector<std::int16_t>& samples, std::size_t from, double rate) {
    constexpr int kN = 16384;
    if (samples.size() < from + kN) return 0.0;
    std::vector<double> re(kN), im(kN, 0.0), outRe(kN), outIm(kN);
    for (int i = 0; i < kN; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / (kN - 1));
        re[static_cast<std::size_t>(i)] = w * samples[from + static_cast<std::size_t>(i)];
    }
    ForwardTransform(kN, re.data(), im.data(), outRe.data(), outIm.data());
    auto magnitude = [&](int k) {
        const auto u = static_cast<std::size_t>(k);
        return std::log(std::hypot(outRe[u], outIm[u]) + 1e-9);
    };
    int peak = 1;
    for (int k = 1; k < kN / 2 - 1; ++k) {
        if (magnitude(k) > magnitude(peak)) peak = k;
    }
    const double a = magnitude(peak - 1), b = magnitude(peak), c = magnitude(peak + 1);
    const double shift = (a - c) / (2.0 * (a - 2.0 * b + c));
    return (peak + shift) * rate / kN;
}
