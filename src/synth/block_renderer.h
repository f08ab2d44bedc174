// Renders 256 samples of the instrument: every sounding voice's oscillator
// and gains, the mix, and the global chain (smoothing, global envelope, timed
// tremolo, flanger, envelope delay).
#pragma once

#include <array>
#include <cstdint>

#include "synth/build_state.h"

// SineTable[i] = sin(2 pi i / 256) x 32700, rounded.
void FillSineTable(SynthBuild& b);

// Fills b.output; `first` is true for the build's first block only.
void RenderBlock(SynthBuild& b, bool first);

// The same in two steps, so that the voices can be mixed in parts (on other
// threads): the voices' sums of a block, the direct bus and the bus routed to
// the smoothing, in 32 bits (every voice that fits them) and, where a voice
// needed them, in 64. Sums of disjoint parts add up to the sums of the whole.
struct VoiceBuses {
    bool wide = false;  // direct and smooth hold sums too
    std::array<std::int32_t, kBlockSize> direct32;
    std::array<std::int32_t, kBlockSize> smooth32;  // only with the smoothing on
    std::array<std::int64_t, kBlockSize> direct;
    std::array<std::int64_t, kBlockSize> smooth;
};

// The sums of every voice of a block, whole.
struct BlockSums {
    std::array<std::int64_t, kBlockSize> direct;
    std::array<std::int64_t, kBlockSize> smooth;  // read only with the smoothing on
};

// Sets (first) or adds the sums of one part's buses into `sums`.
void AddVoiceBuses(const VoiceBuses& buses, bool smoothing, bool first, BlockSums& sums);

// The double-attack clock tau and its stage flag at each sample of a block.
struct AttackClock {
    std::array<double, kBlockSize> tau{};
    std::array<bool, kBlockSize> running{};
};

// Steps the build's double-attack clock for one block.
void StepAttackClock(SynthBuild& b, AttackClock& clock);
// The sums of voices span.first..span.last for one block (sets the buses);
// touches only those voices' states and `held`, the held sums kept for them.
void MixVoices(SynthBuild& b, VoiceSpan span, const AttackClock& clock, HeldWave& held, VoiceBuses& buses);
// The global chain on the sums of every voice (smoothing, division by S,
// global envelope, timed tremolo, flanger, envelope delay) into b.output;
// uses up the sums.
void FinishBlock(SynthBuild& b, BlockSums& sums, bool first);

// A block's output y as 16-bit samples, faded in over the first 48 on the
// build's first block, and the peak raised to the largest |y| among them.
void OutputSamples16(const std::array<std::int32_t, kBlockSize>& y, bool first, std::int16_t* out,
                     std::int64_t& peak);
