#include "synth/flanger.h"

#include <cmath>
#include <cstdlib>

#include "params/envelope.h"
#include "synth/envelope_curve.h"
#include "synth/rounding.h"
#include "synth/wave_shapes.h"

namespace {

std::int64_t Signed(std::uint8_t b) { return static_cast<std::int8_t>(b); }

}  // namespace

Flanger::Flanger(const InstrumentParams& p, double rate)
    : p_(p),
      rate_(rate),
      on_(p.FlangerParams[0] != 0),
      dryGain_(Signed(p.FlangerParams[2])),
      feedback_(Signed(p.FlangerParams[181])),
      ring_(DelayRing::LengthForRate(rate)) {
    std::int64_t sum = 0;
    for (int i = 1; i <= 8; ++i) {
        const std::int64_t a = Signed(p.FlangerParams[2 + i]);
        sum += std::llabs(a);
        if (a != 0) units_[static_cast<std::size_t>(unitCount_++)] = Unit{a, i};
    }
    weightSum_ = (on_ && sum != 0) ? sum : 1;
    weightDivisor_ = ExactDivisor(weightSum_);
    mixDivisor_ = ExactDivisor(weightSum_ + 128);
}

std::uint64_t Flanger::UnitDelay(int i, double t) const {
    const std::uint8_t* b = p_.FlangerParams;
    const double theta = (b[26 + i] + 1) / 64.0 * kPi * t;
    const double phase = static_cast<double>(Signed(b[34 + i])) * kPi / 256.0;
    double m;
    if (b[1] != 0) {
        m = std::fabs(1.0 - std::cos(theta + phase)) / 2.0;
    } else {
        m = std::fabs(1.0 - WaveShape(4, kPi / 2.0 - theta + phase, 0)) / 2.0;
    }
    const int p = b[10 + i];
    const int q = b[18 + i];
    double lo;
    double hi;
    if (b[180] == 0) {
        lo = p / 255.0 * 0.007 * rate_;
        hi = q / 255.0 * 0.007 * rate_;
    } else {
        lo = p / 255.0 * 0.070 * rate_;
        hi = lo + q / 255.0 * 0.007 * rate_;
    }
    if (lo > hi) {
        std::swap(lo, hi);
        m = 1.0 - m;
    }
    const double d = lo + m * (hi - lo);
    const double whole = std::trunc(d);
    // d >= 0: lo and hi are, and m lies in 0..1.
    return 256 * static_cast<std::uint64_t>(whole) + static_cast<std::uint64_t>(std::trunc((d - whole) * 256.0));
}

void Flanger::BlockSetup(double t, bool end) {
    if (!on_) return;
    if (!end && t == endTime_) {
        // This block starts where the last ended: the same delays.
        for (Unit& unit : units_) unit.delay0 = unit.delay1;
        return;
    }
    if (end) endTime_ = t;
    for (int u = 0; u < unitCount_; ++u) {
        Unit& unit = units_[static_cast<std::size_t>(u)];
        const std::int64_t d = UnitDelay(unit.index, t);
        (end ? unit.delay1 : unit.delay0) = d;
    }
}

std::int64_t Flanger::Sample(int j, bool first, std::int64_t x) {
    const std::int64_t in = (first && j < 50) ? x * j / 50 : x;
    ring_.SetCurrent(in);
    std::int64_t wet = 0;
    const auto uj = static_cast<std::uint64_t>(j);
    for (int u = 0; u < unitCount_; ++u) {
        const Unit& unit = units_[static_cast<std::size_t>(u)];
        // Delays are never negative: the division by 256 is a shift.
        const std::uint64_t d = (uj * unit.delay1 + (256 - uj) * unit.delay0) >> 8;
        wet += unit.gain * ring_.Read(d);
    }
    ring_.SetCurrent(in + (weightDivisor_.Divide(wet) * feedback_) / 128);
    x = mixDivisor_.Divide(x * dryGain_ + wet);
    x = (x * (128 - std::llabs(feedback_))) / 128;
    ring_.Advance();
    return x;
}

EnvelopeDelay::EnvelopeDelay(const InstrumentParams& p, double rate)
    : p_(p),
      rate_(rate),
      gain_(Signed(p.FlangerParams[77])),
      ring_(DelayRing::LengthForRate(rate)) {}

void EnvelopeDelay::BlockSetup(double t) {
    e0_ = e1_;
    const double level = EvaluateEnvelope(FlangerEnvelope(p_), 5.0, t);
    e1_ = RoundToInt(level * 7.0 / 1000.0 * rate_);
}

std::int64_t EnvelopeDelay::Sample(int j, std::int64_t dry, std::int64_t x, std::int64_t weightSum) {
    ring_.SetCurrent(dry);
    // The delays are never negative.
    const auto d = static_cast<std::uint64_t>((j * e1_ + (256 - j) * e0_) / 256);
    const std::int64_t e = ring_.Read(d) * gain_;
    ring_.Advance();
    const std::int64_t divisor = std::llabs(gain_) + 256 + weightSum;
    if (divisor != mixDivisor_.Divisor()) mixDivisor_ = ExactDivisor(divisor);
    return mixDivisor_.Divide(x * (weightSum + 128) + e);
}
