// The flanger: eight modulated delay units over one ring, with feedback.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>

#include "params/instrument_params.h"
#include "synth/delay_ring.h"
#include "synth/exact_divisor.h"
#include "synth/render_kernels.h"

class Flanger {
public:
    Flanger(const InstrumentParams& p, double rate);

    bool On() const { return on_; }
    // F: the sum of the units' gain magnitudes, 1 when it is 0 or the flanger is off.
    std::int64_t WeightSum() const { return weightSum_; }

    // Delays of the units at time t, as the block's start (end false) or end values.
    void BlockSetup(double t, bool end);
    // x after the flanger at sample j; `first` fades the ring's input in.
    std::int64_t Sample(int j, bool first, std::int64_t x);
    // The same for a whole block, out[j] = Sample(j, first, x[j]) in turn.
    void Block(bool first, const std::array<std::int64_t, 256>& x, std::array<std::int64_t, 256>& out);

private:
    struct Unit {
        std::int64_t gain;
        int index;  // 1..8
        std::uint64_t delay0 = 0;  // in 1/256 sample, never negative
        std::uint64_t delay1 = 0;
    };

    std::uint64_t UnitDelay(int i, double t) const;
    void BlockWet(std::array<std::int64_t, 256>& wet) const;
    // The ring's input (faded in over the build's first 50 samples), the
    // feedback added to it, and the flanger's output from x and the wet sum.
    static std::int64_t Input(bool first, int j, std::int64_t x) { return (first && j < 50) ? x * j / 50 : x; }
    std::int64_t Feedback(std::int64_t wet) const { return (weightDivisor_.Divide(wet) * feedback_) / 128; }
    std::int64_t Mix(std::int64_t x, std::int64_t wet) const {
        const std::int64_t mixed = mixDivisor_.Divide(x * dryGain_ + wet);
        return (mixed * (128 - std::llabs(feedback_))) / 128;
    }

    const InstrumentParams& p_;
    double rate_;
    bool on_;
    std::int64_t weightSum_ = 1;
    ExactDivisor weightDivisor_;  // F
    ExactDivisor mixDivisor_;     // F + 128
    std::int64_t dryGain_;
    std::int64_t feedback_;
    std::array<Unit, 8> units_{};
    int unitCount_ = 0;
    double endTime_ = __builtin_nan("");  // time of the end values (NaN: none yet)
    const RenderKernels* kernels_ = &ActiveKernels();
    DelayRing ring_;
};

// The envelope delay: a second ring read at a delay that follows a curve,
// mixed into the flanged signal. Acts whenever its gain is not 0.
class EnvelopeDelay {
public:
    EnvelopeDelay(const InstrumentParams& p, double rate);

    bool On() const { return gain_ != 0; }
    // E0 := E1; E1 := the delay at time t.
    void BlockSetup(double t);
    // dry: the mix before the flanger; x: after it; weightSum: the flanger's F.
    std::int64_t Sample(int j, std::int64_t dry, std::int64_t x, std::int64_t weightSum);

private:
    const InstrumentParams& p_;
    double rate_;
    std::int64_t gain_;
    std::int64_t e0_ = 0;
    std::int64_t e1_ = 0;
    ExactDivisor mixDivisor_;  // |g2| + 256 + F
    DelayRing ring_;
};
