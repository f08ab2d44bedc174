// A MIDI byte stream parser: running status, system exclusive skipped,
// real-time bytes ignored wherever they appear, data bytes without a status
// ignored. Channel messages of every channel are passed on (the player is
// omni).
#pragma once

#include <cstdint>
#include <optional>

struct MidiMessage {
    std::uint8_t status = 0;  // 0x80..0xEF: kind in the high nibble, channel in the low
    std::uint8_t data1 = 0;   // 0..127
    std::uint8_t data2 = 0;   // 0..127; 0 for the one-data-byte kinds (0xC0, 0xD0)

    int Kind() const { return status & 0xF0; }
    int Channel() const { return status & 0x0F; }
};

// Feeds one byte at a time; wait-free, no allocation, for the audio thread.
class MidiParser {
public:
    // The complete channel message this byte ends, if any.
    std::optional<MidiMessage> Feed(std::uint8_t byte);
    // Forgets running status and any partial message.
    void Reset() { *this = MidiParser{}; }

private:
    std::uint8_t running_ = 0;   // channel status in force, 0: none
    std::uint8_t data_[2]{};
    int have_ = 0;               // data bytes gathered for running_
    bool inSysex_ = false;
    int commonLeft_ = 0;         // data bytes of a system common message still to skip
};

// Data bytes a channel message of this status takes (1 or 2).
int MidiDataBytes(std::uint8_t status);
