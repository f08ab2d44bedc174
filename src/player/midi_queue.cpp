/*
 * Stamps short MIDI messages and copies them into the ring that the audio thread empties.
 */
#include "player/midi_queue.h"

#include <chrono>

std::uint64_t MidiClockNs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

bool MidiQueue::Push(const std::uint8_t* bytes, std::size_t size, std::uint64_t timeNs) {
    // TimedMidi has room for three bytes, so this bound keeps the copy below inside its array.
    if (size == 0 || size > 3) return false;
    TimedMidi m;
    m.timeNs = timeNs != 0 ? timeNs : MidiClockNs();
    m.size = static_cast<std::uint8_t>(size);
    for (std::size_t i = 0; i < size; ++i) m.bytes[i] = bytes[i];
    return ring_.Push(m);
}
