// Timestamped MIDI messages from one MIDI thread into the audio thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "player/spsc_ring.h"

struct TimedMidi {
    std::uint64_t timeNs = 0;  // when the message arrived (the producer's clock; steady clock by default)
    std::uint8_t size = 0;     // 1..3
    std::uint8_t bytes[3]{};
};

// Single producer (the MIDI input thread), single consumer (the audio thread):
// wait-free on both sides, no allocation after construction.
class MidiQueue {
public:
    explicit MidiQueue(std::size_t capacity = 4096) : ring_(capacity) {}

    // Producer side. A message of 1 to 3 bytes (running status allowed; the
    // consumer parses the bytes in order). Longer messages (system exclusive)
    // and empty ones are dropped, as is a message that finds the queue full:
    // false then. timeNs 0 stamps the message with the steady clock now.
    bool Push(const std::uint8_t* bytes, std::size_t size, std::uint64_t timeNs = 0);

    // Consumer side: the oldest message, false when none waits.
    bool Pop(TimedMidi& message) { return ring_.Pop(message); }
    std::size_t Capacity() const { return ring_.Capacity(); }

private:
    SpscRing<TimedMidi> ring_;
};

// The steady clock in nanoseconds, the queue's default stamp.
std::uint64_t MidiClockNs();
