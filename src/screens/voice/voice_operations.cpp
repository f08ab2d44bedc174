/*
 * Rewrites a harmonic bank in place and rescales plotted curves. The sine conversion runs a
 * Fourier analysis over one 256-point period, takes each phase from PointAngle and scales the
 * amplitudes to bytes. Throughout, a harmonic whose amplitude drops to 0 also gets phase 0.
 */
#include "screens/voice/voice_operations.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "synth/rounding.h"

void ClearBank(HarmonicBank& bank, int harmonicCount) {
    for (int k = 1; k <= harmonicCount; ++k) {
        bank.amplitudes[k - 1] = 0;
        bank.phases[k - 1] = 0;
    }
}

void SmoothBank(HarmonicBank& bank, int harmonicCount) {
    int peak = 0;
    for (int k = 1; k <= harmonicCount; ++k) {
        // Integer division drops the remainder, so weak high harmonics vanish: with 16 harmonics,
        // amplitude 10 at k = 16 gives 10 * 1 / 16 = 0.
        const int a = bank.amplitudes[k - 1] * (harmonicCount - k + 1) / harmonicCount;
        bank.amplitudes[k - 1] = static_cast<std::uint8_t>(a);
        if (a == 0) bank.phases[k - 1] = 0;
        peak = std::max(peak, a);
    }
    if (peak == 0 || bank.amplitudes[0] == 0) return;
    for (int k = 1; k <= harmonicCount; ++k) {
        bank.amplitudes[k - 1] = static_cast<std::uint8_t>(RoundToInt(bank.amplitudes[k - 1] * 255.0 / peak));
    }
}

double PointAngle(double x, double y) {
    if (x > 0) return std::atan(y / x);
    // atan covers only the right half-plane, so the left half is shifted by pi: (-1, 1) gives 3
    // pi/4 and (-1, -1) gives -3 pi/4.
    if (x < 0) return y >= 0 ? kPi - std::atan(std::fabs(y / x)) : std::atan(y / x) - kPi;
    if (y > 0) return kPi / 2;
    if (y < 0) return -kPi / 2;
    return 0;
}

void ConvertToSine(HarmonicBank& bank, int harmonicCount, const PlottedWave& wave) {
    std::array<double, 256> values{};
    std::copy(wave.begin(), wave.end(), values.begin());
    ConvertToSine(bank, harmonicCount, values, 0.05);
}

void ConvertToSine(HarmonicBank& bank, int harmonicCount, const std::array<double, 256>& wave, double threshold) {
    *bank.shape = 0;
    double magnitude[kMaxHarmonics] = {};
    double peak = 0;
    for (int k = 1; k <= harmonicCount; ++k) {
        double s = 0, t = 0;
        for (int n = 0; n < 256; ++n) {
            const double angle = 2 * kPi * n * k / 256.0;
            s += wave[n] * std::sin(angle) / 256.0;
            t += wave[n] * std::cos(angle) / 256.0;
        }
        double a = std::sqrt(s * s + t * t);
        if (a < threshold) a = 0;
        magnitude[k - 1] = a;
        peak = std::max(peak, a);
        // For sin(x + phi), s grows with cos(phi) and t with sin(phi), so the angle of (s, t) is
        // phi. An angle of pi gives 128, which the signed byte holds as -128, the same angle.
        bank.phases[k - 1] = static_cast<std::int8_t>(RoundToInt(PointAngle(s, t) / kPi * 128.0) & 0xFF);
    }
    for (int k = 1; k <= harmonicCount; ++k) {
        const int a = peak == 0 ? 0 : RoundToInt(magnitude[k - 1] * 255.0 / peak);
        bank.amplitudes[k - 1] = static_cast<std::uint8_t>(a);
        if (a == 0) bank.phases[k - 1] = 0;
    }
}

void NormaliseWave(PlottedWave& wave) {
    int peak = 0;
    for (std::int16_t v : wave) peak = std::max(peak, std::abs(static_cast<int>(v)));
    for (std::int16_t& v : wave) {
        v = peak == 0 ? std::int16_t{0} : static_cast<std::int16_t>(RoundToInt(v * 160.0 / peak));
    }
}
