// The smoothing effect on the voices routed to it: a one-pole low-pass
// ("smoothing" kind, with optional level compensation) or a resonant biquad
// low-pass ("LPF" kind).
#pragma once

#include <cstdint>

#include "params/instrument_params.h"
#include "synth/exact_divisor.h"

class Smoothing {
public:
    // R: internal rate; f: frequency rendered; relRatio: the "Rel. to:" ratio.
    Smoothing(const InstrumentParams& p, double rate, double frequency, double relRatio);

    bool On() const { return on_; }
    // The LPF kind (byte 2 = 1); then the whole mix is divided by 16.
    bool LowPassKind() const { return lowPass_; }

    // Clears the one-pole memory and the biquad state.
    void Reset();
    // Coefficients for the block whose boundary times are tb and tb1.
    void BlockSetup(double tb, double tb1);
    // The smoothed bus at sample j of the block.
    std::int64_t Sample(int j, std::int64_t bus);
    // The smoothed bus of a whole block added into `out`: out[j] += Sample(j, bus[j])
    // for j = 0..255 in turn, the state held in registers through the block.
    void AddBlock(const std::int64_t* bus, std::int64_t* out);

private:
    // The LPF kind's biquad: its coefficients and its last two inputs and outputs.
    struct Biquad {
        double b0 = 0, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        std::int64_t Step(std::int64_t bus);
    };

    void SetLowPass();

    const InstrumentParams& p_;
    double rate_;
    double frequency_;
    double relRatio_;
    bool on_;
    bool lowPass_;
    bool maximize_;

    std::int64_t k_ = 1;
    ExactDivisor divisor_{1025};  // K + 1024
    std::int64_t k1_ = 1;        // K at the last tb1
    double tb1_ = __builtin_nan("");  // that time (NaN: none yet)
    std::int64_t filterK_ = -1;  // the K the biquad's coefficients were made for
    std::int64_t w0_ = 0;
    std::int64_t w1_ = 0;
    std::int64_t y_ = 0;
    Biquad biquad_;
};
