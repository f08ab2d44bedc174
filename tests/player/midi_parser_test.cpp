// The MIDI byte parser on the streams a keyboard, a sequencer or a broken
// cable can send.
#include <gtest/gtest.h>

#include <vector>

#include "player/midi_parser.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Messages = std::vector<std::vector<int>>;  // status, data1, data2

// Each call builds its own parser, so no running status or half message carries from one stream to
// the next. Feed gives a result only on the byte that completes a message, so the output keeps the
// order of completion.
Messages Parse(const Bytes& bytes) {
    MidiParser parser;
    Messages out;
    for (std::uint8_t b : bytes) {
        if (auto m = parser.Feed(b)) out.push_back({m->status, m->data1, m->data2});
    }
    return out;
}

TEST(MidiParser, StreamsOfEveryKind) {
    struct Case {
        const char* name;
        Bytes bytes;
        Messages expected;
    };
    // A kind with one data byte is expected with data2 as 0. In the sysex row 61, 2 after 0xF7
    // yields nothing, because the sysex ended the running status 0x90; real-time bytes such as
    // 0xF8 leave both the status and a half message intact.
    const Case cases[] = {
        {"note on and off", {0x90, 60, 100, 0x80, 60, 0}, {{0x90, 60, 100}, {0x80, 60, 0}}},
        {"running status", {0x91, 60, 100, 62, 90, 64, 0}, {{0x91, 60, 100}, {0x91, 62, 90}, {0x91, 64, 0}}},
        {"one data byte kinds", {0xC0, 5, 7, 0xD3, 40}, {{0xC0, 5, 0}, {0xC0, 7, 0}, {0xD3, 40, 0}}},
        {"system exclusive skipped", {0x90, 60, 1, 0xF0, 1, 2, 3, 0xF7, 61, 2}, {{0x90, 60, 1}}},
        {"a status byte ends an unterminated sysex", {0xF0, 1, 2, 0x90, 60, 3}, {{0x90, 60, 3}}},
        {"real-time bytes inside a message", {0x90, 0xF8, 60, 0xFE, 100, 0xFA, 61, 0xFF, 5},
         {{0x90, 60, 100}, {0x90, 61, 5}}},
        {"real-time bytes inside a sysex", {0xF0, 1, 0xF8, 2, 0xF7, 0x90, 1, 2}, {{0x90, 1, 2}}},
        {"data bytes without a status", {60, 100, 0x90, 60, 100}, {{0x90, 60, 100}}},
        {"system common ends running status", {0x90, 60, 100, 0xF2, 1, 2, 61, 100}, {{0x90, 60, 100}}},
        {"song select and tune request", {0xF3, 9, 0xF6, 0xB0, 64, 127}, {{0xB0, 64, 127}}},
        {"a status cuts a half message", {0x90, 60, 0x80, 61, 0}, {{0x80, 61, 0}}},
        {"undefined status bytes", {0xF4, 0xF5, 0xF9, 0xFD, 0x90, 1, 1}, {{0x90, 1, 1}}},
        {"pitch bend and pressure", {0xE0, 0, 64, 0xA0, 60, 30}, {{0xE0, 0, 64}, {0xA0, 60, 30}}},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the name tells which row failed.
    for (const Case& c : cases) EXPECT_EQ(Parse(c.bytes), c.expected) << c.name;
}

TEST(MidiParser, RunningStatusCarriesAcrossFeeds) {
    MidiParser parser;
    EXPECT_FALSE(parser.Feed(0x90));
    EXPECT_FALSE(parser.Feed(60));
    const auto m = parser.Feed(100);
    // Stops the test here if there is no message, since the next lines dereference it.
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Kind(), 0x90);
    EXPECT_EQ(m->Channel(), 0);
    // Reset must forget the running status: if 0x90 were kept, 61 and 100 would complete a second
    // note-on.
    parser.Reset();
    EXPECT_FALSE(parser.Feed(61));
    EXPECT_FALSE(parser.Feed(100));
}

}  // namespace
