// A note at full velocity with the pedal down plays, sample for sample, the
// samples the command line writes for that note.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "params/note.h"
#include "player/key_map.h"
#include "player_test_support.h"
#include "support/scratch_dir.h"

namespace {

// The samples of `kavrilon FILE OUT NOTE -R` (the WAV's data, after its header).
std::vector<std::int16_t> CommandLineRender(const std::string& example, int note, char rateChar) {
    // The scratch directory takes the output and also serves as KAVRILON_HOME, which keeps the
    // user's own settings out of the render.
    ScratchDir dir;
    const std::string kvx = std::string(KAVRILON_SOURCE_DIR) + "/examples/" + example + ".kvx";
    const std::string out = dir.Path("out");
    const std::string command = "KAVRILON_HOME='" + dir.Path() + "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '" +
                                KAVRILON_EXECUTABLE + "' --quiet '" + kvx + "' '" + out + "' " +
                                NoteText(note, true) + " -" + rateChar + " </dev/null >/dev/null 2>&1";
    // EXPECT is used because ASSERT cannot return from a function with a result. If no file was
    // written, the vector stays empty and the caller's size check stops the test.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(out + ".wav", std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::int16_t> s;
    // Testing i + 1 leaves out a lone last byte.
    for (std::size_t i = 44; i + 1 < bytes.size(); i += 2) {
        // Samples are little-endian. Going through uint8_t stops a negative char from spreading
        // its sign over the other byte: 00 80 becomes 0x8000, which is -32768.
        s.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                              (static_cast<std::uint8_t>(bytes[i + 1]) << 8)));
    }
    return s;
}

TEST(PlayerSound, FullVelocityWithThePedalDownPlaysTheCommandLinesRender) {
    struct Case {
        const char* example;
        int key;
        char rateChar;  // the command line's -smprate
        double rate;
        std::size_t block;
    };
    // The block sizes differ on purpose of coverage: 97 does not divide the 2000 frames played
    // before the key is released, so block edges fall at uneven places.
    const Case cases[] = {
        {"organ", 36, '5', 44100, 256}, {"bell", 0, '6', 48000, 97},  {"pluck", 71, ':', 96000, 1024},
        {"pad", 20, '9', 88200, 64},    {"choir", 45, '1', 11025, 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.example) + " key " + std::to_string(c.key));
        const std::vector<std::int16_t> expected = CommandLineRender(c.example, NoteOfKey(c.key), c.rateChar);
        ASSERT_GT(expected.size(), 1000u);
        Player player(TestConfig(c.rate));
        player.SetState(ExampleState(c.example));
        // Notes start only once the player is ready, since the comparison below allows no missing
        // or late frame.
        ASSERT_TRUE(player.WaitUntilReady(60));
        // Controller 64 is the MIDI sustain pedal. It goes down before the note, so the later
        // NoteOff does not cut the sound short.
        player.Controller(64, 127);
        player.NoteOn(MidiNoteOfKey(c.key), 127);
        std::vector<float> out;
        Play(player, out, 2000, c.block);
        player.NoteOff(MidiNoteOfKey(c.key));  // held by the pedal
        // Brings the total to 3000 frames past the render, so the silence after it is compared
        // too. With more than 1000 expected samples the sum is above 4000, so taking off the
        // frames already played does not wrap below zero.
        Play(player, out, expected.size() + 3000 - out.size(), c.block);
        std::size_t mismatches = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            // A 16-bit sample divided by 32768 is exact in a float, 16384 giving 0.5, so the
            // values can be compared without a tolerance. Past the render's end the player must
            // give exact zeros.
            const float want = i < expected.size() ? static_cast<float>(expected[i]) / 32768.0f : 0.0f;
            // Only the first four differences are printed; the rest are just counted.
            if (out[i] != want && ++mismatches < 5) ADD_FAILURE() << "frame " << i << ": " << out[i] << " != " << want;
        }
        EXPECT_EQ(mismatches, 0u);
        EXPECT_EQ(player.ActiveVoices(), 0);  // the note ended with its samples
    }
}

}  // namespace
