#include "synth/voice_threads.h"

#include <algorithm>
#include <array>
#include <new>

#include "synth/modulations.h"

namespace {

// Waits until `value` is no longer `seen`: a short spin first (a chunk is
// soon done), then asleep.
void WaitChange(const std::atomic<std::int64_t>& value, std::int64_t seen) {
    for (int spin = 0; spin < 4000; ++spin) {
        if (value.load() != seen) return;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    value.wait(seen);
}

// into[j] += from[j] over a block.
template <class Block>
void AddBlock(const Block& from, Block& into) {
    for (std::size_t j = 0; j < kBlockSize; ++j) into[j] += from[j];
}

// Sets (first) or adds one part's buses into a chunk's. The 32-bit sums stay
// 32 bits: all the voices together fit them, as in the one-thread mix.
void AddBuses(const VoiceBuses& from, bool smoothing, bool first, VoiceBuses& into) {
    if (first) {
        into.wide = false;
        into.direct32 = from.direct32;
        if (smoothing) into.smooth32 = from.smooth32;
    } else {
        AddBlock(from.direct32, into.direct32);
        if (smoothing) AddBlock(from.smooth32, into.smooth32);
    }
    if (!from.wide) return;
    if (!into.wide) {
        into.direct = from.direct;
        if (smoothing) into.smooth = from.smooth;
        into.wide = true;
        return;
    }
    AddBlock(from.direct, into.direct);
    if (smoothing) AddBlock(from.smooth, into.smooth);
}

int VoiceWork(const VoiceState& voice) {
    if (voice.additive) return 4;
    return voice.tableBuilt ? 1 : 0;
}

}  // namespace

void RenderVoiceBlock(SynthBuild& b, VoiceSpan span, std::int64_t n, double& tau, bool& stage, HeldWave& held,
                      VoiceBuses& sums) {
    const double tb = BlockTime(b, n);
    const double tb1 = BlockTime(b, n + 1);
    UpdateFilters(b, span, tb, false);
    UpdateFilters(b, span, tb1, true, held.shares, n);
    for (int v = span.first; v <= span.last; ++v) {
        if (b.p.TransformType[v - 1] == 0) continue;
        VoiceState& voice = b.Voice(v);
        voice.depth0 = voice.depth1;
        voice.depth1 = TransformDepth(b, v, tb);
    }
    AttackClock clock;
    if (b.anyDoubleAttack) StepDoubleAttackClock(true, b.k.rate, tau, stage, clock.tau, clock.running);
    held.block = n;
    MixVoices(b, span, clock, held, sums);
    UpdateFrequencies(b, span, tb);
    UpdateVoiceEnvelopes(b, span, tb, false);
    UpdateVoiceEnvelopes(b, span, tb1, true);
}

std::vector<VoiceSpan> SplitVoices(const SynthBuild& b, int threads) {
    int total = 0;
    int sounding = 0;
    for (int v = 1; v <= b.k.voiceCount; ++v) {
        total += VoiceWork(b.Voice(v));
        sounding += VoiceWork(b.Voice(v)) > 0;
    }
    const int parts = std::min(threads, sounding);
    if (parts <= 1) return {};
    std::vector<VoiceSpan> spans;
    int first = 1;
    int sum = 0;
    for (int v = 1; v <= b.k.voiceCount; ++v) {
        sum += VoiceWork(b.Voice(v));
        const auto part = static_cast<int>(spans.size());
        // Ends the part once it holds its share of the work, leaving a voice for each part after it.
        if (part < parts - 1 && sum * parts >= total * (part + 1) && VoiceWork(b.Voice(v)) > 0) {
            spans.push_back({first, v});
            first = v + 1;
        }
    }
    spans.push_back({first, b.k.voiceCount});
    return spans;
}

VoiceThreads::VoiceThreads(SynthBuild& b, std::vector<VoiceSpan> parts, std::int64_t blocks,
                           const BuildSettings& settings)
    : b_(b), blocks_(blocks), chunks_((blocks + kChunk - 1) / kChunk), spare_(settings.Spare),
      smoothing_(b.smoothing.On()) {
    for (const VoiceSpan& span : parts) {
        auto part = std::make_unique<Part>();
        part->span = span;
        part->tau = b.doubleAttackClock;
        part->stage = b.doubleAttackRunning;
        part->held.shares = shares_.get();
        // Left unset: a part writes its buses before it adds them.
        part->buses = std::unique_ptr<VoiceBuses[]>(new VoiceBuses[kChunk]);
        parts_.push_back(std::move(part));
    }
    if (spare_ == nullptr) {
        for (std::size_t i = 1; i < parts_.size() && StartHelper(); ++i) {
        }
    }
    Borrow();
}

VoiceThreads::~VoiceThreads() {
    Stop();
    for (const std::unique_ptr<HelperPool::Task>& task : helpers_) HelperPool::Shared().Withdraw(*task);
    if (spare_ != nullptr && borrowed_ > 0) spare_->Give(borrowed_);
}

void VoiceThreads::Changed() {
    changes_.fetch_add(1);
    changes_.notify_all();
}

void VoiceThreads::Stop() {
    stop_.store(true);
    Changed();
}

// False when no thread could be started, or no memory was there for one:
// the threads there are do the work. It throws nothing, so that a helper
// started by the constructor is always stopped by the destructor; the task
// is kept before it is queued, so that no task runs once destroyed.
bool VoiceThreads::StartHelper() {
    const std::size_t home = (helpers_.size() + 1) % parts_.size();
    try {
        helpers_.push_back(std::make_unique<HelperPool::Task>([this, home] { Help(home); }));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (HelperPool::Shared().Run(*helpers_.back())) return true;
    helpers_.pop_back();
    return false;
}

// Starts a helper for each core spare now, up to one thread per part.
void VoiceThreads::Borrow() {
    if (spare_ == nullptr) return;
    while (helpers_.size() + 1 < parts_.size() && spare_->Take()) {
        if (!StartHelper()) {
            spare_->Give();
            return;
        }
        ++borrowed_;
    }
}

// Renders part p's next chunk when it is no later than `upTo`, its slot is
// free and no other thread renders the part; false when it was not to be had.
bool VoiceThreads::TryRender(std::size_t p, std::int64_t upTo) {
    Part& part = *parts_[p];
    std::int64_t chunk = part.done.load();
    if (chunk >= chunks_ || chunk > upTo || chunk >= consumed_.load() + kSlots) return false;
    if (!part.claimed.compare_exchange_strong(chunk, chunk + 1)) return false;
    Render(part, chunk, p);
    return true;
}

void VoiceThreads::Render(Part& part, std::int64_t chunk, std::size_t index) {
    const std::int64_t first = chunk * kChunk + 1;
    const std::int64_t last = std::min(blocks_, first + kChunk - 1);
    for (std::int64_t n = first; n <= last; ++n) {
        RenderVoiceBlock(b_, part.span, n, part.tau, part.stage, part.held, part.buses[static_cast<std::size_t>(n - first)]);
    }
    AddInto(part, chunk, index);
    part.done.store(chunk + 1);
    Changed();
}

// Adds the part's buses into the chunk's sums, a stripe of blocks at a time
// (each part starting at its own, and passing over a stripe that another
// part holds while it has others left, so that parts seldom wait for each
// other, and then only for a stripe); the first part to reach a stripe sets it.
void VoiceThreads::AddInto(Part& part, std::int64_t chunk, std::size_t index) {
    Slot& slot = slots_[static_cast<std::size_t>(chunk % kSlots)];
    const std::int64_t count = std::min(blocks_ - chunk * kChunk, kChunk);
    constexpr std::int64_t kStripeBlocks = kChunk / kStripes;
    std::array<bool, kStripes> added{};
    int left = kStripes;
    for (std::size_t s = index; left > 0; ++s) {
        const std::size_t stripe = s % kStripes;
        if (added[stripe]) continue;
        Slot::Stripe& st = slot.stripes[stripe];
        std::unique_lock lock(st.mutex, std::try_to_lock);
        if (!lock.owns_lock()) {
            if (left > 1) continue;
            lock.lock();
        }
        const auto from = static_cast<std::int64_t>(stripe) * kStripeBlocks;
        const std::int64_t to = std::min(count, from + kStripeBlocks);
        for (std::int64_t i = from; i < to; ++i) {
            const auto at = static_cast<std::size_t>(i);
            AddBuses(part.buses[at], smoothing_, st.added == 0, slot.buses[at]);
        }
        ++st.added;
        added[stripe] = true;
        --left;
    }
    slot.parts.fetch_add(1);
}

void VoiceThreads::Help(std::size_t home) {
    const std::size_t count = parts_.size();
    while (!stop_.load()) {
        const std::int64_t seen = changes_.load();
        bool rendered = false;
        bool left = false;
        // Its own part first, so that a part's voices mostly stay in one core's cache.
        for (std::size_t i = 0; i < count && !rendered; ++i) {
            const std::size_t p = (home + i) % count;
            rendered = TryRender(p, chunks_);
            left = left || parts_[p]->claimed.load() < chunks_;
        }
        if (!left) return;
        if (!rendered) WaitChange(changes_, seen);
    }
}

BlockSums& VoiceThreads::Sums(std::int64_t n) {
    const std::int64_t chunk = (n - 1) / kChunk;
    Slot& slot = slots_[static_cast<std::size_t>(chunk % kSlots)];
    if (chunk != current_) {
        if (current_ >= 0) {
            // The chunk before is used up: its slot is free for the one kSlots later.
            Slot& used = slots_[static_cast<std::size_t>(current_ % kSlots)];
            for (Slot::Stripe& st : used.stripes) st.added = 0;
            used.parts.store(0);
            consumed_.store(current_ + 1);
            Changed();
        }
        current_ = chunk;
        Borrow();
        // This thread renders the parts still short of the chunk too.
        const auto count = static_cast<int>(parts_.size());
        for (;;) {
            const std::int64_t seen = changes_.load();
            if (slot.parts.load() == count) break;
            bool rendered = false;
            for (std::size_t p = 0; p < parts_.size() && !rendered; ++p) rendered = TryRender(p, chunk);
            if (!rendered) WaitChange(changes_, seen);
        }
    }
    AddVoiceBuses(slot.buses[static_cast<std::size_t>((n - 1) % kChunk)], smoothing_, true, sums_);
    return sums_;
}
