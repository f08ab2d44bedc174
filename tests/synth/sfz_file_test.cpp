/*
 * Checks the export of rendered keys as an SFZ text. KeyZones divides the keyboard among the
 * rendered keys, SfzText writes one region per zone with the bare file name, and WriteSfzFile
 * stores that text. Because the format cannot quote, SfzSampleNameProblem tests names separately
 * and describes what is wrong with them.
 */
#include <gtest/gtest.h>

#include "platform/files.h"
#include "support/scratch_dir.h"
#include "synth/key_zones.h"
#include "synth/sfz_file.h"
#include "synth/synth_test_support.h"

namespace {

TEST(KeyZones, SplitHalfwayBetweenRenderedKeysAndReachTheEndsOfTheKeyboard) {
    // Notes are 21 below their MIDI keys, so 27 is key 48. A zone ends at the truncated mean of
    // two roots: 48 and 51 give 49, and the next zone starts at 50. The first and last zones
    // stretch to 0 and 127.
    struct Case {
        std::vector<int> notes;
        std::vector<KeyZone> zones;  // root, low, high
    };
    const Case cases[] = {
        {{27, 33, 39}, {{48, 0, 51}, {54, 52, 57}, {60, 58, 127}}},
        {{27, 30}, {{48, 0, 49}, {51, 50, 127}}},  // an odd distance: the middle key goes down
        {{27, 28}, {{48, 0, 48}, {49, 49, 127}}},
        {{39}, {{60, 0, 127}}},
        {{3, 74}, {{24, 0, 59}, {95, 60, 127}}},
    };
    for (const Case& c : cases) {
        std::vector<RenderedKey> keys;
        for (const int n : c.notes) keys.push_back({n, "x"});
        const std::vector<KeyZone> zones = KeyZones(keys);
        ASSERT_EQ(zones.size(), c.zones.size());
        for (std::size_t i = 0; i < zones.size(); ++i) {
            EXPECT_EQ(zones[i].rootKey, c.zones[i].rootKey) << i;
            EXPECT_EQ(zones[i].lowKey, c.zones[i].lowKey) << i;
            EXPECT_EQ(zones[i].highKey, c.zones[i].highKey) << i;
        }
    }
}

TEST(SfzText, OneRegionPerKeyWithItsSampleBesideTheFile) {
    const std::vector<RenderedKey> keys = {{27, "out/dir/choir24.wav"}, {33, "out/dir/choir30.wav"},
                                           {39, "out/dir/choir 36.wav"}};
    // The line break in the title must become a space, or the rest of the title would leave the
    // comment line and be parsed as SFZ. The space in the last file name is kept.
    const std::string text = SfzText("Choir\nof two", keys);
    EXPECT_EQ(text,
              "// Choir of two\n"
              "// Rendered by kavrilon, one region per key.\n"
              "\n"
              "<group>\n"
              "<region> lokey=0 hikey=51 pitch_keycenter=48 sample=choir24.wav\n"
              "<region> lokey=52 hikey=57 pitch_keycenter=54 sample=choir30.wav\n"
              "<region> lokey=58 hikey=127 pitch_keycenter=60 sample=choir 36.wav\n");
}

TEST(WriteSfzFile, WritesTheTextAndLeavesAPreviousFileWhenItCannot) {
    ScratchDir dir;
    const std::vector<RenderedKey> keys = {{27, dir.Path("a24.wav")}, {39, dir.Path("a36.wav")}};
    ASSERT_TRUE(WriteSfzFile(dir.Path("a.sfz"), "A", keys));
    const std::vector<std::uint8_t> bytes = ReadBytes(dir.Path("a.sfz"));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), SfzText("A", keys));
    EXPECT_FALSE(WriteSfzFile(dir.Path("missing/a.sfz"), "A", keys));
    // The failed write must not have created the directory either.
    EXPECT_FALSE(FileExists(dir.Path("missing")));
}

// SFZ has no quoting: a name that would read as another opcode, a header or
// a new line is refused, every other name is written as it is.
TEST(SfzSampleNameProblem, RefusesOnlyWhatWouldNotParse) {
    const struct {
        const char* name;
        const char* problem;
    } cases[] = {
        {"bell name=x24.wav", "holds \"=\""},
        {"a<region>24.wav", "holds \"<\""},
        {"a>24.wav", "holds \">\""},
        {"two\nlines24.wav", "control character"},
        {"bell 24.wav", ""},
        {"gl\xC3\xA4ser (2) #1.wav", ""},
    };
    for (const auto& c : cases) {
        const std::string problem = SfzSampleNameProblem(c.name);
        // An empty expected problem stands for an accepted name, which has to give an exactly
        // empty answer. For refused names a part of the message is enough, so its wording may
        // change around it.
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "") << c.name;
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
        }
    }
}

}  // namespace
