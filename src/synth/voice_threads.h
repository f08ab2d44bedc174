// The voices of one build rendered on several threads. The voices are split
// into parts (runs of consecutive voices); each part renders its voices'
// sums block by block, chunks of blocks ahead of the global chain, and the
// build's own thread adds the parts' sums in part order for each block. The
// parts touch only their own voices, and a voice renders the same numbers
// whichever thread renders it, so every thread count writes the same bytes.
#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "synth/block_renderer.h"
#include "synth/build_state.h"
#include "synth/build_types.h"

// T_b, the instrument time at the start of block n (1-based) of the build.
inline double BlockTime(const SynthBuild& b, std::int64_t n) {
    return 256.0 * static_cast<double>(n) / b.k.rate * b.k.relRatio;
}

// The voices' part of block n over one span, in the order of the one-thread
// block loop: the filters at the block's start and end, the transform depths,
// the double-attack clock (tau and stage, the span's own copy), the sums, and
// then the frequencies and envelopes for the next block.
void RenderVoiceBlock(SynthBuild& b, VoiceSpan span, std::int64_t n, double& tau, bool& stage, HeldWave& held,
                      VoiceBuses& sums);

// The parts the voices of a build are split into for up to `threads`
// threads: consecutive runs of about equal work (a filtered voice counts
// for more than a table voice). Empty when one thread renders them all.
std::vector<VoiceSpan> SplitVoices(const SynthBuild& b, int threads);

class VoiceThreads {
public:
    // Renders `blocks` blocks of the parts: a helper thread for every part
    // but the first at once, or, with settings.Spare, one for each core it
    // takes from there while it runs (up to one per part but the first).
    VoiceThreads(SynthBuild& b, std::vector<VoiceSpan> parts, std::int64_t blocks, const BuildSettings& settings);
    ~VoiceThreads();  // stops the helpers, waits for them, gives back the borrowed cores
    VoiceThreads(const VoiceThreads&) = delete;
    VoiceThreads& operator=(const VoiceThreads&) = delete;

    // The sums of every voice for block n; blocks are asked for in order, 1 first.
    void Sums(std::int64_t n, BlockSums& sums);

private:
    static constexpr std::int64_t kChunk = 32;  // blocks per part per task
    static constexpr std::int64_t kSlots = 4;   // chunks rendered ahead of the global chain, at most

    struct Part {
        VoiceSpan span;
        double tau = 0;
        bool stage = true;
        HeldWave held;
        std::atomic<std::int64_t> done{0};       // chunks rendered
        std::vector<VoiceBuses> slots[kSlots];   // chunk c in slots[c % kSlots]
    };

    // Tasks (chunk, part) are claimed in order. The build's thread claims and
    // renders those of chunks up to `last`; a helper any, until none is left.
    void RenderUpTo(std::int64_t last);
    void Render(std::int64_t task);
    void Help();
    bool StartHelper();
    void Borrow();
    void Stop();

    SynthBuild& b_;
    std::unique_ptr<BlockShares> shares_ = std::make_unique<BlockShares>();
    std::int64_t blocks_;
    std::int64_t chunks_;
    std::vector<std::unique_ptr<Part>> parts_;
    SpareCores* spare_;
    std::atomic<std::int64_t> nextTask_{0};
    std::atomic<std::int64_t> consumed_{0};  // chunks the build's thread has taken in full
    std::atomic<bool> stop_{false};
    std::int64_t current_ = -1;              // the chunk Sums reads
    int borrowed_ = 0;
    std::vector<std::thread> helpers_;
};
