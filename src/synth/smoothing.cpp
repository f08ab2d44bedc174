#include "synth/smoothing.h"

#include <cmath>

#include "params/envelope.h"
#include "params/param_layout.h"
#include "synth/envelope_curve.h"
#include "synth/rounding.h"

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
    x1_ = x2_ = y1_ = y2_ = 0.0;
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
    b0_ = (1.0 - c) / 2.0;
    b1_ = 1.0 - c;
    b2_ = (1.0 - c) / 2.0;
    a0_ = 1.0 + alpha;
    a1_ = -2.0 * c;
    a2_ = 1.0 - alpha;
}

std::int64_t Smoothing::Sample(int j, std::int64_t bus) {
    if (lowPass_) {
        const double in = static_cast<double>(bus);
        const double y = (b0_ * in + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_) / a0_;
        x2_ = x1_;
        x1_ = in;
        y2_ = y1_;
        y1_ = y;
        return RoundToInt(y);
    }
    const std::int64_t u = bus / 12;
    y_ = divisor_.Divide(u * 1024 + k_ * y_);
    if (maximize_) {
        const std::int64_t w = (((256 - j) * w0_) / 256 + (j * w1_) / 256) / 2;
        return (y_ * w) / 512 * 12;
    }
    return y_ * 12;
}
