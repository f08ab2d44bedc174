#include "synth/smoothing.h"

#include <cmath>

#include "params/envelope.h"
#include "params/param_layout.h"
#include "synth/envelope_curve.h"
#include "synth/rounding.h"
#include "synth/vector_clones.h"

Smoothing::Smoothing(const InstrumentParams& p, double rate, double frequency, double relRatio)
    : p_(p),
      rate_(rate),
      frequency_(frequency),
      relRatio_(relRatio),
      on_(p.SmoothingParams[SmoothingBytes::kOn] != 0),
      lowPass_(p.SmoothingParams[SmoothingBytes::kKind] == 1),
      maximize_(p.SmoothingParams[SmoothingBytes::kKind] != 1 && p.SmoothingParams[SmoothingBytes::kMaximize] != 0) {}

void Smoothing::Reset() {
    y_ = 0;
    biquad_.x1 = biquad_.x2 = biquad_.y1 = biquad_.y2 = 0.0;
}

namespace {

std::int64_t Coefficient(const InstrumentParams& p, double t) {
    const double level = EvaluateEnvelope(SmoothingEnvelope(p), 6.0, t);
    return RoundToInt(level * level / 2.0 + 1.0);
}

}  // namespace

void Smoothing::BlockSetup(double tb, double tb1) {
    if (!on_) return;
    k_ = tb == tb1_ ? k1_ : Coefficient(p_, tb);
    if (k_ + 1024 != divisor_.Divisor()) divisor_ = ExactDivisor(k_ + 1024);
    if (lowPass_) {
        if (k_ != filterK_) SetLowPass();
    } else if (maximize_) {
        const std::int64_t k1 = Coefficient(p_, tb1);
        k1_ = k1;
        tb1_ = tb1;
        auto level = [&](std::int64_t k) {
            return RoundToInt(static_cast<double>(k) / 32.0 / 523.0 * frequency_ * rate_ / 22050.0 *
                                  relRatio_ +
                              950.0);
        };
        w0_ = level(k_);
        w1_ = level(k1);
    }
}

// The biquad's coefficients for the current K (they depend on nothing else).
void Smoothing::SetLowPass() {
    filterK_ = k_;
    double x = (32300.0 - static_cast<double>(k_)) / 32300.0 + 0.00001;
    // Levels above about 254.2 (hand-made files only) would take the
    // logarithm of a negative number; hold the filter fully closed instead.
    if (x < 0.00001) x = 0.00001;
    const double k = std::exp(std::log(x) / std::log(2.0) * std::log(10.0));
    const double fc =
        k * (rate_ / 2.0 - frequency_ - 1.0) * p_.SmoothingParams[SmoothingBytes::kMaxFrequency] / 256.0 + frequency_;
    const double q = (p_.SmoothingParams[SmoothingBytes::kResonance] + 1) / 25.6;
    const double omega = 2.0 * kPi * fc / rate_;
    const double alpha = std::sin(omega) / (2.0 * q);
    const double c = std::cos(omega);
    biquad_.b0 = (1.0 - c) / 2.0;
    biquad_.b1 = 1.0 - c;
    biquad_.b2 = (1.0 - c) / 2.0;
    biquad_.a0 = 1.0 + alpha;
    biquad_.a1 = -2.0 * c;
    biquad_.a2 = 1.0 - alpha;
}

inline std::int64_t Smoothing::Biquad::Step(std::int64_t bus) {
    const double in = static_cast<double>(bus);
    const double y = (b0 * in + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2) / a0;
    x2 = x1;
    x1 = in;
    y2 = y1;
    y1 = y;
    return RoundToInt(y);
}

namespace {

// The one-pole's next output: (u x 1024 + K y) div (K + 1024), u = bus div 12.
inline std::int64_t OnePole(const ExactDivisor& divisor, std::int64_t k, std::int64_t bus, std::int64_t y) {
    return divisor.Divide(bus / 12 * 1024 + k * y);
}

// The one-pole's output y at sample j scaled by the level compensation,
// whose weight moves from W0 to W1 over the block.
inline std::int64_t Compensated(std::int64_t y, std::int64_t j, std::int64_t w0, std::int64_t w1) {
    const std::int64_t w = (((256 - j) * w0) / 256 + (j * w1) / 256) / 2;
    return (y * w) / 512 * 12;
}

// The compensated outputs of a block added into `out`, apart from the
// one-pole's chain so that they go in vectors.
KAVRILON_VECTOR_CLONES void AddCompensated(const std::int64_t* y, std::int64_t w0, std::int64_t w1, std::int64_t* out) {
    for (std::int64_t j = 0; j < 256; ++j) out[j] += Compensated(y[j], j, w0, w1);
}

}  // namespace

std::int64_t Smoothing::Sample(int j, std::int64_t bus) {
    if (lowPass_) return biquad_.Step(bus);
    y_ = OnePole(divisor_, k_, bus, y_);
    if (maximize_) return Compensated(y_, j, w0_, w1_);
    return y_ * 12;
}

void Smoothing::AddBlock(const std::int64_t* bus, std::int64_t* out) {
    if (lowPass_) {
        Biquad f = biquad_;
        for (std::size_t j = 0; j < 256; ++j) out[j] += f.Step(bus[j]);
        biquad_ = f;
        return;
    }
    const ExactDivisor divisor = divisor_;
    const std::int64_t k = k_;
    std::int64_t y = y_;
    if (!maximize_) {
        for (std::size_t j = 0; j < 256; ++j) {
            y = OnePole(divisor, k, bus[j], y);
            out[j] += y * 12;
        }
    } else {
        alignas(64) std::int64_t ys[256];
        for (std::size_t j = 0; j < 256; ++j) ys[j] = y = OnePole(divisor, k, bus[j], y);
        AddCompensated(ys, w0_, w1_, out);
    }
    y_ = y;
}
