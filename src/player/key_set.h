// The rendered keys of one instrument state, filled by the render threads
// and read by the audio thread. Reference counted by hand: the control side,
// each render job, and the audio thread hold references; the audio thread
// never releases one itself (it hands its references to a non-audio thread),
// so a key set and its buffers are never freed on the audio thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "player/instrument_state.h"
#include "player/key_map.h"

// One playable key: 16-bit samples at the output rate.
struct KeyBuffer {
    std::vector<std::int16_t> samples;
};

class KeySet {
public:
    explicit KeySet(InstrumentStatePtr s) : state(std::move(s)) {}
    ~KeySet() {
        for (auto& k : keys) delete k.load(std::memory_order_relaxed);
    }
    KeySet(const KeySet&) = delete;
    KeySet& operator=(const KeySet&) = delete;

    void AddRef() { refs_.fetch_add(1, std::memory_order_relaxed); }
    void Release() {
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

    // The key, once rendered (stored once, with release order).
    const KeyBuffer* Key(int k) const { return keys[static_cast<std::size_t>(k)].load(std::memory_order_acquire); }

    const InstrumentStatePtr state;
    std::array<std::atomic<const KeyBuffer*>, kPlayerKeys> keys{};
    std::atomic<int> ready{0};
    std::atomic<bool> cancelled{false};
    // Keys a render thread has taken; only under the render pool's lock.
    std::array<bool, kPlayerKeys> claimed{};

private:
    std::atomic<int> refs_{1};
};
