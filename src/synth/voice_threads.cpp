#include "synth/voice_threads.h"

#include <algorithm>
#include <limits>
#include <system_error>

#include "synth/modulations.h"

namespace {

constexpr std::int64_t kStopped = std::numeric_limits<std::int64_t>::max() / 2;

// Waits until `value` reaches `at_least` or the run stops: a short spin
// first (a chunk is soon done), then asleep.
void WaitFor(const std::atomic<std::int64_t>& value, std::int64_t at_least, const std::atomic<bool>& stop) {
    for (int spin = 0; spin < 4000; ++spin) {
        if (value.load() >= at_least || stop.load()) return;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    for (;;) {
        const std::int64_t seen = value.load();
        if (seen >= at_least || stop.load()) return;
        value.wait(seen);
    }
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
    : b_(b), blocks_(blocks), chunks_((blocks + kChunk - 1) / kChunk), spare_(settings.Spare) {
    for (const VoiceSpan& span : parts) {
        auto part = std::make_unique<Part>();
        part->span = span;
        part->tau = b.doubleAttackClock;
        part->stage = b.doubleAttackRunning;
        part->held.shares = shares_.get();
        for (auto& slot : part->slots) slot.resize(static_cast<std::size_t>(kChunk));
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
    for (std::thread& t : helpers_) t.join();
    if (spare_ != nullptr && borrowed_ > 0) spare_->Give(borrowed_);
}

void VoiceThreads::Stop() {
    stop_.store(true);
    // The waits end on a changed value: every value waited on becomes the end.
    consumed_.store(kStopped);
    consumed_.notify_all();
    for (auto& part : parts_) {
        part->done.store(kStopped);
        part->done.notify_all();
    }
}

// False when no thread could be started: the threads there are do the work.
bool VoiceThreads::StartHelper() {
    try {
        helpers_.emplace_back([this] { Help(); });
        return true;
    } catch (const std::system_error&) {
        return false;
    }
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

void VoiceThreads::Render(std::int64_t task) {
    const auto count = static_cast<std::int64_t>(parts_.size());
    const std::int64_t chunk = task / count;
    Part& part = *parts_[static_cast<std::size_t>(task % count)];
    // The chunk's slot is free once the chunk kSlots before it was taken, and
    // the part's voices are ready once the part's chunk before it is done.
    WaitFor(consumed_, chunk - kSlots + 1, stop_);
    WaitFor(part.done, chunk, stop_);
    if (stop_.load()) return;
    auto& slot = part.slots[static_cast<std::size_t>(chunk % kSlots)];
    const std::int64_t first = chunk * kChunk + 1;
    const std::int64_t last = std::min(blocks_, first + kChunk - 1);
    for (std::int64_t n = first; n <= last; ++n) {
        RenderVoiceBlock(b_, part.span, n, part.tau, part.stage, part.held, slot[static_cast<std::size_t>(n - first)]);
    }
    part.done.store(chunk + 1);
    part.done.notify_all();
}

void VoiceThreads::RenderUpTo(std::int64_t last) {
    const auto count = static_cast<std::int64_t>(parts_.size());
    // Claims only tasks of chunks up to `last`, whose slots are free without
    // this thread taking any chunk first (it is the one that takes them).
    std::int64_t task = nextTask_.load();
    while (!stop_.load() && task / count <= last && task / count < chunks_) {
        if (nextTask_.compare_exchange_weak(task, task + 1)) {
            Render(task);
            task = nextTask_.load();
        }
    }
}

void VoiceThreads::Help() {
    const auto count = static_cast<std::int64_t>(parts_.size());
    while (!stop_.load()) {
        const std::int64_t task = nextTask_.fetch_add(1);
        if (task / count >= chunks_) return;
        Render(task);
    }
}

void VoiceThreads::Sums(std::int64_t n, BlockSums& sums) {
    const std::int64_t chunk = (n - 1) / kChunk;
    if (chunk != current_) {
        if (current_ >= 0) {
            consumed_.store(current_ + 1);
            consumed_.notify_all();
        }
        current_ = chunk;
        Borrow();
        // This thread renders tasks too, until the chunk's are all claimed.
        RenderUpTo(chunk);
        for (auto& part : parts_) WaitFor(part->done, chunk + 1, stop_);
    }
    // The parts' sums added in part order (the same as the voices' order:
    // integers, exact in any order).
    const auto at = static_cast<std::size_t>((n - 1) % kChunk);
    const std::size_t slot = static_cast<std::size_t>(chunk % kSlots);
    const bool smoothing = b_.smoothing.On();
    for (std::size_t p = 0; p < parts_.size(); ++p) AddVoiceBuses(parts_[p]->slots[slot][at], smoothing, p == 0, sums);
}
