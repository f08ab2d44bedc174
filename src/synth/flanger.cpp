/*
 * Mixes a signal with delayed copies of itself, each delay gliding in a straight line from the
 * block's start value to its end value. The constructors turn parameter bytes into gains and
 * divisors. For each block, BlockSetup sets the delays first; Block or Sample then reads the ring,
 * sums the copies and divides by the weights. The flanger also feeds part of its sum back into the
 * ring, while the envelope delay stores the dry signal alone.
 */
#include "synth/flanger.h"

#include <cmath>
#include <cstdlib>

#include "params/envelope.h"
#include "params/param_layout.h"
#include "synth/envelope_curve.h"
#include "synth/rounding.h"
#include "synth/wave_shapes.h"

namespace {

// Bytes are read as two's complement, so 200 becomes -56 and a gain can invert its copy.
std::int64_t Signed(std::uint8_t b) { return static_cast<std::int8_t>(b); }

}  // namespace

Flanger::Flanger(const InstrumentParams& p, double rate)
    : p_(p),
      rate_(rate),
      on_(p.FlangerParams[FlangerBytes::kOn] != 0),
      dryGain_(Signed(p.FlangerParams[FlangerBytes::kOriginalDepth])),
      feedback_(Signed(p.FlangerParams[FlangerBytes::kFeedback])),
      ring_(on_ ? DelayRing::LengthForRate(rate) : 0) {
    std::int64_t sum = 0;
    for (int i = 1; i <= 8; ++i) {
        const std::int64_t a = Signed(p.FlangerParams[FlangerBytes::UnitDepth(i)]);
        sum += std::llabs(a);
        // Units of gain 0 are left out of the loops; the others keep their number, because their
        // rate, phase and delay bytes are looked up by it.
        if (a != 0) units_[static_cast<std::size_t>(unitCount_++)] = Unit{a, i};
    }
    // The fallback of 1 keeps the feedback divisor from being 0 when no unit has a gain.
    weightSum_ = (on_ && sum != 0) ? sum : 1;
    weightDivisor_ = ExactDivisor(weightSum_);
    mixDivisor_ = ExactDivisor(weightSum_ + 128);
}

std::uint64_t Flanger::UnitDelay(int i, double t) const {
    const std::uint8_t* b = p_.FlangerParams;
    const double theta = (b[FlangerBytes::Rate(i)] + 1) / 64.0 * kPi * t;
    const double phase = static_cast<double>(Signed(b[FlangerBytes::Phase(i)])) * kPi / 256.0;
    double m;
    if (b[FlangerBytes::kSineWave] != 0) {
        m = std::fabs(1.0 - std::cos(theta + phase)) / 2.0;
    } else {
        m = std::fabs(1.0 - WaveShape(4, kPi / 2.0 - theta + phase, 0)) / 2.0;
    }
    const int p = b[FlangerBytes::Delay1(i)];
    const int q = b[FlangerBytes::Delay2(i)];
    double lo;
    double hi;
    if (b[FlangerBytes::kKind] == 0) {
        lo = p / 255.0 * 0.007 * rate_;
        hi = q / 255.0 * 0.007 * rate_;
    } else {
        lo = p / 255.0 * 0.070 * rate_;
        hi = lo + q / 255.0 * 0.007 * rate_;
    }
    if (lo > hi) {
        // Mirroring m along with the swap keeps the sweep's direction: from 10 down to 4 with m =
        // 0.25, it gives 4 + 0.75 x 6 = 8.5, the same as 10 - 0.25 x 6.
        std::swap(lo, hi);
        m = 1.0 - m;
    }
    const double d = lo + m * (hi - lo);
    // Whole samples and fraction are packed into one integer: 2.5 samples become 2 x 256 + 128 =
    // 640.
    const double whole = std::trunc(d);
    // d >= 0: lo and hi are, and m lies in 0..1.
    return 256 * static_cast<std::uint64_t>(whole) + static_cast<std::uint64_t>(std::trunc((d - whole) * 256.0));
}

void Flanger::BlockSetup(double t, bool end) {
    if (!on_) return;
    // The initial NaN equals no time, so the first start is computed. Reuse needs the start call
    // to come before the end call, which overwrites delay1 and endTime_.
    if (!end && t == endTime_) {
        // This block starts where the last ended: the same delays.
        for (Unit& unit : units_) unit.delay0 = unit.delay1;
        return;
    }
    if (end) endTime_ = t;
    for (int u = 0; u < unitCount_; ++u) {
        Unit& unit = units_[static_cast<std::size_t>(u)];
        const std::uint64_t d = UnitDelay(unit.index, t);
        (end ? unit.delay1 : unit.delay0) = d;
    }
}

// The wet sums of the block, unit by unit over its samples (each sample
// still adds its units in order), read from the ring as it stands.
void Flanger::BlockWet(std::array<std::int64_t, 256>& wet) const {
    wet.fill(0);
    std::array<FlangerUnitBlock, 8> units;
    for (int u = 0; u < unitCount_; ++u) {
        const Unit& unit = units_[static_cast<std::size_t>(u)];
        units[static_cast<std::size_t>(u)] = FlangerUnitBlock{unit.gain, unit.delay0, unit.delay1};
    }
    const auto base = static_cast<std::uint64_t>(ring_.WritePosition() + ring_.Length());
    kernels_->flangerWet(ring_.Entries(), ring_.Size(), base, units.data(), unitCount_, wet.data());
}

void Flanger::Block(bool first, const std::array<std::int64_t, 256>& x, std::array<std::int64_t, 256>& out) {
    // An interpolated delay lies between its unit's two end values, so the extremes of those bound
    // the whole block and decide which path below may be taken.
    std::uint64_t shortest = UINT64_MAX;
    std::uint64_t longest = 0;
    for (int u = 0; u < unitCount_; ++u) {
        const Unit& unit = units_[static_cast<std::size_t>(u)];
        shortest = std::min({shortest, unit.delay0, unit.delay1});
        longest = std::max({longest, unit.delay0, unit.delay1});
    }
    shortest >>= 8;  // in whole samples
    longest >>= 8;
    const auto length = static_cast<std::uint64_t>(ring_.Length());
    std::array<std::int64_t, 256> wet;
    if (feedback_ == 0 && longest + 258 <= length) {
        // Without feedback the ring receives the inputs alone: all of the
        // block's go in first, and no read reaches past the one it belongs to
        // nor back to an entry they replace.
        for (int j = 0; j < 256; ++j) ring_.SetAhead(j, Input(first, j, x[static_cast<std::size_t>(j)]));
        BlockWet(wet);
        for (int j = 0; j < 256; ++j) {
            out[static_cast<std::size_t>(j)] = Mix(x[static_cast<std::size_t>(j)], wet[static_cast<std::size_t>(j)]);
            ring_.Advance();
        }
        return;
    }
    if (shortest >= 256 && longest < length) {
        // Every read reaches back before this block: the wet sums first, then
        // the inputs with their feedback, sample by sample.
        BlockWet(wet);
        for (int j = 0; j < 256; ++j) {
            const std::int64_t w = wet[static_cast<std::size_t>(j)];
            ring_.SetCurrent(Input(first, j, x[static_cast<std::size_t>(j)]) + Feedback(w));
            out[static_cast<std::size_t>(j)] = Mix(x[static_cast<std::size_t>(j)], w);
            ring_.Advance();
        }
        return;
    }
    // Here a read may land on an entry written in this same block, feedback included, so each
    // sample must be finished before the next begins.
    for (int j = 0; j < 256; ++j) out[static_cast<std::size_t>(j)] = Sample(j, first, x[static_cast<std::size_t>(j)]);
}

std::int64_t Flanger::Sample(int j, bool first, std::int64_t x) {
    const std::int64_t in = Input(first, j, x);
    // The input is stored before the units read, and the feedback can be added only once their sum
    // is complete, hence the second store below.
    ring_.SetCurrent(in);
    std::int64_t wet = 0;
    const auto uj = static_cast<std::uint64_t>(j);
    for (int u = 0; u < unitCount_; ++u) {
        // Halfway through a block, at j = 128, delays of 256 and 512 give (128 x 512 + 128 x 256)
        // >> 8 = 384, or 1.5 samples.
        const Unit& unit = units_[static_cast<std::size_t>(u)];
        // Delays are never negative: the division by 256 is a shift.
        const std::uint64_t d = (uj * unit.delay1 + (256 - uj) * unit.delay0) >> 8;
        wet += unit.gain * ring_.Read(d);
    }
    ring_.SetCurrent(in + Feedback(wet));
    x = Mix(x, wet);
    ring_.Advance();
    return x;
}

EnvelopeDelay::EnvelopeDelay(const InstrumentParams& p, double rate)
    : p_(p),
      rate_(rate),
      gain_(Signed(p.FlangerParams[FlangerBytes::kEnvelopeDepth])),
      ring_(gain_ != 0 ? DelayRing::LengthForRate(rate) : 0) {}

void EnvelopeDelay::BlockSetup(double t) {
    // Each call moves the values along by one, so it belongs once to each block, with one call
    // ahead of the first block to supply its starting delay.
    e0_ = e1_;
    const double level = EvaluateEnvelope(FlangerEnvelope(p_), 5.0, t);
    // The result is in 1/256 sample: level 128 at a rate of 48000 gives 43008, which is 168
    // samples or 3.5 ms.
    e1_ = RoundToInt(level * 7.0 / 1000.0 * rate_);
}

std::int64_t EnvelopeDelay::Sample(int j, std::int64_t dry, std::int64_t x, std::int64_t weightSum) {
    ring_.SetCurrent(dry);
    // The delays are never negative.
    const auto d = static_cast<std::uint64_t>((j * e1_ + (256 - j) * e0_) / 256);
    const std::int64_t e = ring_.Read(d) * gain_;
    ring_.Advance();
    // x has already been divided by the flanger's weights, so it is multiplied by weightSum + 128
    // again before the echo joins it. With a gain of -64 and a weightSum of 100 the divisor is 64
    // + 256 + 100 = 420; it is always positive.
    const std::int64_t divisor = std::llabs(gain_) + 256 + weightSum;
    // Setting up the divisor costs a division itself, so it is kept until the sum changes.
    if (divisor != mixDivisor_.Divisor()) mixDivisor_ = ExactDivisor(divisor);
    return mixDivisor_.Divide(x * (weightSum + 128) + e);
}
