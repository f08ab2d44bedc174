#include "player/midi_parser.h"

namespace {

// Data bytes of a system common message (0xF1..0xF6).
int CommonDataBytes(std::uint8_t status) {
    switch (status) {
        case 0xF1: case 0xF3: return 1;
        case 0xF2: return 2;
        default: return 0;
    }
}

}  // namespace

int MidiDataBytes(std::uint8_t status) {
    const int kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

std::optional<MidiMessage> MidiParser::Feed(std::uint8_t byte) {
    if (byte >= 0xF8) return std::nullopt;  // real-time: clock, start, stop, active sensing, reset
    if (byte & 0x80) {
        inSysex_ = byte == 0xF0;
        have_ = 0;
        if (byte >= 0xF0) {  // system exclusive, its end, or system common: running status ends
            running_ = 0;
            commonLeft_ = CommonDataBytes(byte);
        } else {
            running_ = byte;
            commonLeft_ = 0;
        }
        return std::nullopt;
    }
    if (inSysex_) return std::nullopt;
    if (commonLeft_ > 0) {
        --commonLeft_;
        return std::nullopt;
    }
    if (running_ == 0) return std::nullopt;  // a data byte with no status
    data_[have_++] = byte;
    if (have_ < MidiDataBytes(running_)) return std::nullopt;
    have_ = 0;
    MidiMessage m;
    m.status = running_;
    m.data1 = data_[0];
    m.data2 = MidiDataBytes(running_) == 2 ? data_[1] : 0;
    return m;
}
