// The control curves that change while the note sounds: voice frequencies,
// per-voice and global envelopes, filtered spectra, transform depths, and the
// per-sample double attack and timed tremolo.
#pragma once

#include <array>
#include <cstdint>

#include "synth/build_state.h"

// Phase increments of every sounding voice at instrument time t.
void UpdateFrequencies(SynthBuild& b, double t);
void UpdateFrequencies(SynthBuild& b, VoiceSpan span, double t);
// Global and per-voice envelope gains at t, as start (end false) or end values.
void UpdateEnvelopes(SynthBuild& b, double t, bool end);
void UpdateGlobalEnvelope(SynthBuild& b, double t, bool end);
void UpdateVoiceEnvelopes(SynthBuild& b, VoiceSpan span, double t, bool end);
// Per-harmonic amplitudes of every additive voice at t, as A0 or A1.
void UpdateFilters(SynthBuild& b, double t, bool end);
// With `shares`, the amplitudes are shared with the other threads of the
// build as those of block n.
void UpdateFilters(SynthBuild& b, VoiceSpan span, double t, bool end, BlockShares* shares = nullptr,
                   std::int64_t n = 0);
// Transform depth D of voice v at t.
std::int64_t TransformDepth(const SynthBuild& b, int v, double t);

// Steps the double-attack clock for one block: clock[j] and running[j] are
// tau and the stage flag at sample j, after the step of that sample.
void StepDoubleAttackClock(SynthBuild& b, std::array<double, kBlockSize>& clock,
                           std::array<bool, kBlockSize>& running);
// The same on a copy of the clock's state (tau and the stage flag), for a
// renderer that steps its own.
void StepDoubleAttackClock(bool anyDoubleAttack, double rate, double& tau, bool& stage,
                           std::array<double, kBlockSize>& clock, std::array<bool, kBlockSize>& running);

// The double attack of one voice while the stage runs.
class DoubleAttack {
public:
    DoubleAttack(int attack, int depth);
    // True when the voice ends at clock value tau.
    bool Ends(double tau) const { return tau > 2.0 * time_; }
    double Gain(double tau) const;

private:
    double time_;   // T
    double rate_;   // 1 / T
    double depth_;  // p
};

// The timed global tremolo on sample x at position j of the block.
std::int64_t TimedTremolo(SynthBuild& b, int j, std::int64_t x);
// True when the timed global tremolo acts (depth and duration non-zero).
bool TimedTremoloOn(const InstrumentParams& p);
