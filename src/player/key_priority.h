// The order in which keys are rendered: keys being held first, then keys
// played recently (most recent first), then outward from them.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "player/key_map.h"

// What the audio thread tells the render threads about playing: written by
// the audio thread only (plain atomic stores), read by the render threads.
class PlayHints {
public:
    // Audio thread: a note-on of `key`.
    void Played(int key) {
        stamps_[static_cast<std::size_t>(key)].store(++clock_, std::memory_order_relaxed);
    }
    // Audio thread: the keys that sound or wait now, as 72 bits.
    void SetHeld(std::uint64_t low, std::uint64_t high) {
        held_[0].store(low, std::memory_order_relaxed);
        held_[1].store(high, std::memory_order_relaxed);
    }

    bool Held(int key) const {
        return (held_[key / 64].load(std::memory_order_relaxed) >> (key % 64)) & 1;
    }
    // 0: never played; larger: played later.
    std::uint32_t Stamp(int key) const { return stamps_[static_cast<std::size_t>(key)].load(std::memory_order_relaxed); }

private:
    std::array<std::atomic<std::uint32_t>, kPlayerKeys> stamps_{};
    std::array<std::atomic<std::uint64_t>, 2> held_{};
    std::uint32_t clock_ = 0;  // the audio thread's own
};

// How many of the most recently played keys count as "recent" and anchor the
// outward order.
inline constexpr int kRecentKeys = 8;

// The next key to render among those not `taken`, or -1 when every key is
// taken. `homeKey` anchors the outward order when nothing was played.
int NextKeyToRender(const std::array<bool, kPlayerKeys>& taken, const PlayHints& hints, int homeKey);
