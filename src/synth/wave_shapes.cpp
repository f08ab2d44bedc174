/*
 * Computes one sample of a wave from its phase, and the gain of one harmonic from a filter curve.
 * The saw, square and triangle shapes first reduce the phase to a signed distance from a whole
 * period, then scale, compare or fold it. The filter side takes a raw curve value, which may leave
 * 0..1, and blends it with unity by strength. Nothing is kept between calls, so their order does
 * not matter.
 */
#include "synth/wave_shapes.h"

#include <algorithm>
#include <cmath>

#include "synth/rounding.h"

namespace {

// Distance of x / 2 pi + b from its nearest integer, in [-0.5, 0.5].
double Centred(double x, double b) {
    // The small b settles which side of a jump a sample lands on: for the square, x = 0 gives
    // 0.00001 and so 1, while x = pi gives 0.50001 - 1 = -0.49999 and so -1.
    const double t = x / (2.0 * kPi) + b;
    return t - std::nearbyint(t);
}

double TriangleFold(double d) {
    // Past a quarter period the slope turns back: d = 0.25 gives 1, d = 0.375 gives 1.5, folded to
    // 0.5.
    double u = 4.0 * d;
    if (u > 1.0) u = 2.0 - u;
    if (u < -1.0) u = -2.0 - u;
    return u;
}

double PulseWave(double x, int p) {
    const int q = 255 - p;
    const double w = q / 352.0;
    // The wave is low while t is below w + 0.166666. At x = 0, t lies just past that, so a period
    // starts high; p = 255 keeps it low for a sixth of the period, p = 0 for about 0.89.
    double t = x / (2.0 * kPi) + w + 0.166667;
    t = t - std::trunc(t);
    if (t < 0.0) t = t + 1.0;
    double value = (w + 0.166666 > t) ? -1.0 : 1.0;
    // Away from q = 128 one level shrinks as well: q = 0 lowers the high level to 0.2, q = 255
    // raises the low one to -0.2.
    if (value == 1.0 && q < 128) {
        value = q / 160.0 + 0.2;
    } else if (value == -1.0 && q > 128) {
        value = (q - 127) / 160.0 - 1.0;
    }
    return value;
}

double Clamp01(double r) { return std::clamp(r, 0.0, 1.0); }

double RawGain(int n, int k, double c1, double c2) {
    switch (n) {
        case 1: {
            const double e = (c1 + 1.0) * 1.25;
            return Clamp01(e - k);
        }
        case 2: {
            const double e = c1 * c1 / 16.0;
            double r;
            if (k > e + 1.0) {
                r = 0.0;
            } else {
                r = e > 0.0 ? (e - (k - 1)) / e : 0.0;
                if (e == 0.0 && k == 1) r = 1.0;
            }
            return std::sin(r * kPi / 2.0);
        }
        case 3: {
            const double e = c1 * c1 / 16.0;
            // Far harmonics fall below 0 here; the clamp in FilterGain brings them back.
            return std::exp((1 - k) / (e + 0.1)) - 0.05;
        }
        case 4:
        case 5: {
            const double m = c1 * 1.5 - 7.0;
            const double h = c2 + 0.5;
            const double r = Clamp01(1.0 - std::fabs(k - m) / h);
            return n == 4 ? r : std::sin(r * kPi / 2.0);
        }
        case 6: {
            const double m = c1 * 1.5 - 7.0;
            const double h = c2 / 2.0 + 0.5;
            return std::exp(-std::fabs(m - k) / (h + 0.1)) - 0.05;
        }
        case 7: {
            const double a = c1 / 51.0 + 0.005;
            return (std::cos((k - 1) * kPi * a + c2 / 25.5 * kPi) + 1.0) / 2.0;
        }
        case 8: {
            const double a = c1 / 51.0 + 0.005;
            const double r = std::cos((k - 1) * kPi * a / 2.0 + c2 / 25.5 * kPi);
            return r < 0.0 ? 0.0 : r;
        }
        default:
            return 1.0;
    }
}

}  // namespace

double WaveShape(int n, double x, int p) {
    using enum WaveShapeNumber;
    switch (static_cast<WaveShapeNumber>(n)) {
        case Saw: return 2.0 * Centred(x, 0.0001);
        case FallingSaw: return -2.0 * Centred(x, 0.50001);
        case Square: return Centred(x, 0.00001) > 0.0 ? 1.0 : -1.0;
        case Triangle: return TriangleFold(Centred(x, 0.0001));
        case SoftSaw: return std::sin(3.0 * Centred(x, 0.0001));
        case SoftFallingSaw: return -std::sin(3.0 * Centred(x, 0.50001));
        case Pulse: return PulseWave(x, p);
        default: return std::sin(x);
    }
}

double FilterGain(int n, int k, double c1, double c2, int s) {
    if (n < 1 || n > 8) return 1.0;
    const double r = RawGain(n, k, c1, c2);
    // Strength 0 gives 1 whatever the curve, 255 the curve itself; r = 0 with s = 51 gives 0.8.
    const double g = r * s / 255.0 + 1.0 - s / 255.0;
    return Clamp01(g);
}

std::string_view FilterShapeText(int n) {
    static constexpr std::string_view kTexts[] = {
        "OFF (No filter)   ", "Low Pass 1  Filter", "Low Pass 2  Filter",
        "Low Pass 3  Filter", "Band Pass 1 Filter", "Band Pass 2 Filter",
        "Band Pass 3 Filter", "Sine        Filter", "Pos Sine    Filter",
    };
    return kTexts[n >= 0 && n <= 8 ? n : 0];
}
