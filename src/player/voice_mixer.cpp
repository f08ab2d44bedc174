#include "player/voice_mixer.h"

#include <algorithm>
#include <cmath>

#include "player/velocity_curve.h"

// What the audio thread touches of the other threads' data must never take a lock.
static_assert(std::atomic<KeySet*>::is_always_lock_free);
static_assert(std::atomic<const KeyBuffer*>::is_always_lock_free);
static_assert(std::atomic<std::size_t>::is_always_lock_free);
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

namespace {

constexpr float kSampleScale = 1.0f / 32768.0f;

float SampleAt(const KeyBuffer* b, std::size_t i) {
    return b != nullptr && i < b->samples.size() ? static_cast<float>(b->samples[i]) : 0.0f;
}

std::size_t Length(const KeyBuffer* b) { return b != nullptr ? b->samples.size() : 0; }

}  // namespace

VoiceMixer::VoiceMixer(const VoiceMixerConfig& config, PlayHints& hints, std::atomic<KeySet*>& incoming,
                       SpscRing<KeySet*>& retired)
    : rate_(config.sampleRate),
      polyphony_(config.polyphony),
      releaseSamples_(config.releaseSeconds * config.sampleRate),
      stealSamples_(config.stealSeconds * config.sampleRate),
      crossSamples_(static_cast<std::uint32_t>(std::max(1.0, std::round(config.crossfadeSeconds * config.sampleRate)))),
      level_(config.level),
      levelTarget_(config.level),
      levelRampSamples_(static_cast<std::uint32_t>(std::max(1.0, std::round(config.levelRampSeconds * config.sampleRate)))),
      hints_(hints),
      incoming_(incoming),
      retired_(retired),
      voices_(static_cast<std::size_t>(2 * config.polyphony)) {
    // Each voice uses at most two key sets, and the current one and the
    // fallbacks: room for those and a few the retire ring could not take at once.
    held_.reserve(voices_.size() * 2 + 8 + kFallbackSets);
}

void VoiceMixer::SetReleaseTime(double seconds) { releaseSamples_ = seconds * rate_; }

void VoiceMixer::SetLevel(float level) {
    levelTarget_ = level;
    if (level == level_) {
        levelLeft_ = 0;
        return;
    }
    levelLeft_ = levelRampSamples_;
    levelStep_ = (levelTarget_ - level_) / static_cast<float>(levelRampSamples_);
}

// The level at frame i of the block: constant unless a ramp is under way.
float VoiceMixer::LevelAt(std::size_t i) const {
    if (levelLeft_ == 0) return level_;
    if (i + 1 >= levelLeft_) return levelTarget_;
    return level_ + levelStep_ * static_cast<float>(i + 1);
}

void VoiceMixer::AdvanceLevel(std::size_t frames) {
    if (levelLeft_ == 0) return;
    if (frames >= levelLeft_) {
        level_ = levelTarget_;
        levelLeft_ = 0;
    } else {
        level_ += levelStep_ * static_cast<float>(frames);
        levelLeft_ -= static_cast<std::uint32_t>(frames);
    }
}

void VoiceMixer::FadeOut(Voice& v, double samples) {
    if (v.waiting) {
        Free(v);
        return;
    }
    const auto wanted = static_cast<std::uint32_t>(std::max(1.0, std::ceil(samples)));
    const std::uint32_t n = v.fading ? std::min(v.fadeLeft, wanted) : wanted;
    v.fading = true;
    v.fadeLeft = n;
    v.fadeStep = v.fade / static_cast<float>(n);
}

void VoiceMixer::Release(Voice& v) {
    v.keyDown = false;
    v.sustained = false;
    FadeOut(v, releaseSamples_);
}

void VoiceMixer::Free(Voice& v) { v = Voice{}; }

VoiceMixer::Voice& VoiceMixer::FreeSlot() {
    Voice* waiting = nullptr;
    Voice* fading = nullptr;
    for (Voice& v : voices_) {
        if (!v.active) return v;
        if (v.waiting && (waiting == nullptr || v.order < waiting->order)) waiting = &v;
        if (v.fading && (fading == nullptr || v.fadeLeft < fading->fadeLeft)) fading = &v;
    }
    // Every slot busy: the oldest waiting note (silent) gives way before a
    // fade is cut short; in a flood, the fade nearest its end.
    Voice* best = waiting != nullptr ? waiting : fading;
    if (best == nullptr) {  // cannot happen: sounding notes <= polyphony; kept for safety
        best = &*std::min_element(voices_.begin(), voices_.end(),
                                  [](const Voice& a, const Voice& b) { return a.order < b.order; });
    }
    Free(*best);
    return *best;
}

void VoiceMixer::NoteOn(int key, int velocity) {
    if (key < 0 || key >= kPlayerKeys) return;
    if (velocity <= 0) {
        NoteOff(key);
        return;
    }
    hints_.Played(key);
    for (Voice& v : voices_) {
        if (v.active && !v.fading && v.key == key) Release(v);
    }
    const Playable p = Newest(key);
    if (p.buffer != nullptr) {
        if (Sounding() >= polyphony_) StealOldestSounding();
    } else {
        DropOldestWaitingBeyond(polyphony_ - 1);
    }
    Voice& v = FreeSlot();
    v.active = true;
    v.waiting = true;
    v.keyDown = true;
    v.key = key;
    v.order = ++order_;
    v.velocity = VelocityGain(velocity);
    if (p.buffer != nullptr) Start(v, p);
}

int VoiceMixer::Sounding() const {
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.active && !v.fading && !v.waiting; }));
}

void VoiceMixer::StealOldestSounding() {
    Voice* oldest = nullptr;
    for (Voice& v : voices_) {
        if (v.active && !v.fading && !v.waiting && (oldest == nullptr || v.order < oldest->order)) oldest = &v;
    }
    if (oldest != nullptr) FadeOut(*oldest, stealSamples_);
}

void VoiceMixer::DropOldestWaitingBeyond(int limit) {
    for (;;) {
        int waiting = 0;
        Voice* oldest = nullptr;
        for (Voice& v : voices_) {
            if (!v.waiting) continue;
            ++waiting;
            if (oldest == nullptr || v.order < oldest->order) oldest = &v;
        }
        if (waiting <= limit || oldest == nullptr) return;
        Free(*oldest);
    }
}

// The key from the newest set that has it ready: the current set, else the
// fallbacks, newest first.
VoiceMixer::Playable VoiceMixer::Newest(int key) const {
    if (current_ != nullptr) {
        if (const KeyBuffer* k = current_->Key(key)) return {current_, k};
    }
    for (int i = 0; i < fallbackCount_; ++i) {
        if (const KeyBuffer* k = fallbacks_[static_cast<std::size_t>(i)]->Key(key)) return {fallbacks_[static_cast<std::size_t>(i)], k};
    }
    return {};
}

void VoiceMixer::Start(Voice& v, Playable p) {
    v.waiting = false;
    v.set = p.set;
    v.buffer = p.buffer;
    v.pos = 0;
}

void VoiceMixer::NoteOff(int key) {
    for (Voice& v : voices_) {
        if (!v.active || !v.keyDown || v.key != key) continue;
        if (pedal_) {
            v.keyDown = false;
            v.sustained = true;
        } else {
            Release(v);
        }
    }
}

void VoiceMixer::Controller(int number, int value) {
    if (number == 64) {
        pedal_ = value >= 64;
        if (pedal_) return;
    }
    if (number == 121) pedal_ = false;
    if (number == 64 || number == 121) {
        for (Voice& v : voices_) {
            if (v.active && v.sustained) Release(v);
        }
        return;
    }
    if (number == 120 || number == 123) {
        for (Voice& v : voices_) {
            if (!v.active) continue;
            v.keyDown = false;
            v.sustained = false;
            FadeOut(v, stealSamples_);
        }
    }
}

void VoiceMixer::TakeIncoming() {
    if (incoming_.load(std::memory_order_relaxed) == nullptr || held_.size() == held_.capacity()) return;
    KeySet* s = incoming_.exchange(nullptr, std::memory_order_acq_rel);
    if (s == nullptr) return;
    held_.push_back(s);
    if (current_ != nullptr) KeepAsFallback(current_);
    current_ = s;
}

// The set just replaced is kept, newest first, if it has a key ready. Beyond
// kFallbackSets the oldest one is kept (it covers the most keys: fully ready,
// or the first load as far as it got) and the next oldest is let go.
void VoiceMixer::KeepAsFallback(KeySet* s) {
    if (s->ready.load(std::memory_order_acquire) == 0) return;
    if (fallbackCount_ == kFallbackSets) {
        fallbacks_[kFallbackSets - 2] = fallbacks_[kFallbackSets - 1];
        --fallbackCount_;
    }
    for (int i = fallbackCount_; i > 0; --i) fallbacks_[static_cast<std::size_t>(i)] = fallbacks_[static_cast<std::size_t>(i - 1)];
    fallbacks_[0] = s;
    ++fallbackCount_;
}

// Sets older than the newest fully ready one (the current set included) are
// no fallback any more: that one has every key.
void VoiceMixer::PruneFallbacks() {
    if (current_ != nullptr && current_->ready.load(std::memory_order_acquire) == kPlayerKeys) {
        fallbackCount_ = 0;
        return;
    }
    for (int i = 0; i < fallbackCount_; ++i) {
        if (fallbacks_[static_cast<std::size_t>(i)]->ready.load(std::memory_order_acquire) == kPlayerKeys) {
            fallbackCount_ = i + 1;
            return;
        }
    }
}

bool VoiceMixer::IsFallback(const KeySet* s) const {
    return std::find(fallbacks_.begin(), fallbacks_.begin() + fallbackCount_, s) != fallbacks_.begin() + fallbackCount_;
}

// Waiting voices start from their beginning once a set has their key (the
// polyphony then counts them, stealing the oldest sounding note if it is
// full); sounding voices of an older set begin their crossfade to the
// current set once it has their key.
void VoiceMixer::StartAndCrossfade() {
    if (current_ == nullptr) return;
    int sounding = -1;  // counted when first needed
    for (Voice& v : voices_) {
        if (!v.active || v.crossfading || v.set == current_) continue;
        if (v.waiting) {
            const Playable p = Newest(v.key);
            if (p.buffer == nullptr) continue;
            if (sounding < 0) sounding = Sounding();
            if (sounding >= polyphony_) {
                StealOldestSounding();
            } else {
                ++sounding;
            }
            Start(v, p);
            continue;
        }
        const KeyBuffer* k = current_->Key(v.key);
        if (k == nullptr) continue;
        v.crossfading = true;
        v.crossDone = 0;
        v.nextSet = current_;
        v.next = k;
    }
}

bool VoiceMixer::Uses(const KeySet* s) const {
    return std::any_of(voices_.begin(), voices_.end(),
                       [s](const Voice& v) { return v.active && (v.set == s || v.nextSet == s); });
}

void VoiceMixer::RetireUnused() {
    for (std::size_t i = 0; i < held_.size();) {
        KeySet* s = held_[i];
        if (s != current_ && !IsFallback(s) && !Uses(s) && retired_.Push(s)) {
            held_[i] = held_.back();
            held_.pop_back();
        } else {
            ++i;
        }
    }
}

void VoiceMixer::PublishHeld() {
    std::uint64_t bits[2] = {0, 0};
    int active = 0;
    for (const Voice& v : voices_) {
        if (!v.active) continue;
        ++active;
        bits[v.key / 64] |= std::uint64_t{1} << (v.key % 64);
    }
    hints_.SetHeld(bits[0], bits[1]);
    active_.store(active, std::memory_order_relaxed);
}

void VoiceMixer::MixVoice(Voice& v, float* out, std::size_t frames) {
    const float crossStep = 1.0f / static_cast<float>(crossSamples_);
    for (std::size_t i = 0; i < frames; ++i) {
        if (v.pos >= Length(v.buffer) && (!v.crossfading || v.pos >= Length(v.next))) {
            Free(v);
            return;
        }
        float s = SampleAt(v.buffer, v.pos);
        if (v.crossfading) {
            const float t = static_cast<float>(v.crossDone) * crossStep;
            s = s * (1.0f - t) + SampleAt(v.next, v.pos) * t;
            if (++v.crossDone == crossSamples_) {
                v.crossfading = false;
                v.set = v.nextSet;
                v.buffer = v.next;
                v.nextSet = nullptr;
                v.next = nullptr;
            }
        }
        out[i] += s * kSampleScale * (v.velocity * LevelAt(i) * v.fade);
        ++v.pos;
        if (v.fading) {
            v.fade = std::max(0.0f, v.fade - v.fadeStep);
            if (--v.fadeLeft == 0) {
                Free(v);
                return;
            }
        }
    }
}

void VoiceMixer::Mix(float* out, std::size_t frames) {
    TakeIncoming();
    PruneFallbacks();
    StartAndCrossfade();
    for (Voice& v : voices_) {
        if (v.active && !v.waiting) MixVoice(v, out, frames);
    }
    AdvanceLevel(frames);
    RetireUnused();
    PublishHeld();
}

void VoiceMixer::ReturnSets() {
    for (Voice& v : voices_) Free(v);
    for (KeySet* s : held_) s->Release();
    held_.clear();
    current_ = nullptr;
    fallbackCount_ = 0;
}
