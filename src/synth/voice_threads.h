// The voices of one build rendered on several threads. The voices are split
// into parts (runs of consecutive voices); each part renders its voices'
// sums block by block, chunks of blocks ahead of the global chain, and adds
// them into the chunk's sums, which the build's own thread reads block by
// block. The parts touch only their own voices, a voice renders the same
// numbers whichever thread renders it, and the sums are integers (exact in
// any order of adding), so every thread count writes the same bytes.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "synth/block_renderer.h"
#include "synth/build_state.h"
#include "synth/build_types.h"
#include "synth/helper_pool.h"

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
    ~VoiceThreads();  // stops the helpers, waits for their tasks, gives back the borrowed cores
    VoiceThreads(const VoiceThreads&) = delete;
    VoiceThreads& operator=(const VoiceThreads&) = delete;

    // The sums of every voice for block n, for the global chain to use up
    // (valid until the next call); blocks are asked for in order, 1 first.
    BlockSums& Sums(std::int64_t n);

private:
    static constexpr std::int64_t kChunk = 32;  // blocks per part per task
    static constexpr std::int64_t kSlots = 4;   // chunks rendered ahead of the global chain, at most
    static constexpr std::size_t kStripes = 8;  // runs of a chunk's blocks that parts add into one at a time

    // A part renders its chunks in order, one thread at a time: a thread
    // claims chunk c by moving `claimed` from c to c + 1 once `done` is c.
    struct Part {
        VoiceSpan span;
        double tau = 0;
        bool stage = true;
        HeldWave held;
        std::unique_ptr<VoiceBuses[]> buses;  // the chunk being rendered
        alignas(64) std::atomic<std::int64_t> claimed{0};
        alignas(64) std::atomic<std::int64_t> done{0};
    };

    // The sums of one chunk of blocks, added into by every part.
    struct Slot {
        struct alignas(64) Stripe {  // a line each: parts add into different stripes at once
            std::mutex mutex;
            int added = 0;  // parts added so far
        };
        Stripe stripes[kStripes];
        alignas(64) std::atomic<int> parts{0};  // parts that have added all their stripes
        std::unique_ptr<VoiceBuses[]> buses = std::unique_ptr<VoiceBuses[]>(new VoiceBuses[kChunk]);
    };

    bool TryRender(std::size_t p, std::int64_t upTo);
    void Render(Part& part, std::int64_t chunk, std::size_t index);
    void AddInto(Part& part, std::int64_t chunk, std::size_t index);
    void Changed();
    void Help(std::size_t home);
    bool StartHelper();
    void Borrow();
    void Stop();

    SynthBuild& b_;
    std::unique_ptr<BlockShares> shares_ = std::make_unique<BlockShares>();
    std::int64_t blocks_;
    std::int64_t chunks_;
    std::vector<std::unique_ptr<Part>> parts_;
    std::unique_ptr<Slot[]> slots_ = std::make_unique<Slot[]>(kSlots);
    SpareCores* spare_;
    bool smoothing_;
    alignas(64) std::atomic<std::int64_t> consumed_{0};  // chunks the build's thread has taken in full
    alignas(64) std::atomic<std::int64_t> changes_{0};   // counts every chunk done or taken, to wait on
    std::atomic<bool> stop_{false};
    std::int64_t current_ = -1;  // the chunk Sums reads
    BlockSums sums_;
    int borrowed_ = 0;
    std::vector<std::unique_ptr<HelperPool::Task>> helpers_;
};
