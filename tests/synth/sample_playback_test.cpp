/*
 * Checks a reader that plays a file of 16-bit samples as signed bytes, one per call. A file is
 * opened, read byte by byte and then reads as 0; the end flag rises only with the first read past
 * the last sample, not with the last sample itself. Opening again rewinds and lowers the flag.
 */
#include "synth/sample_playback.h"

#include <gtest/gtest.h>

#include "support/raw_samples.h"
#include "support/scratch_dir.h"

namespace {

struct ReaderCase {
    std::size_t samples;
    bool strayByte;
};

class ReaderTest : public ::testing::TestWithParam<ReaderCase> {};

// Chunk boundaries (exactly one chunk, one sample either side, several) and
// a trailing half sample, which is not played.
TEST_P(ReaderTest, ReturnsEveryHighByteThenZeroAndEnds) {
    ScratchDir dir;
    const auto samples = RampSamples(GetParam().samples);
    WriteSamples(dir.Path("s.smp"), samples, GetParam().strayByte);
    SamplePlayback reader;
    ASSERT_TRUE(reader.OpenSampleForPlayback(dir.Path("s.smp")));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        ASSERT_FALSE(reader.PlaybackEnded()) << i;
        // The cast to unsigned comes before the shift, so the high byte is taken from the bit
        // pattern: -256 is 0xFF00 and gives 0xFF, which is -1 as a signed byte.
        ASSERT_EQ(reader.NextPlaybackByte(),
                  static_cast<std::int8_t>(static_cast<std::uint16_t>(samples[i]) >> 8))
            << "sample " << i;
    }
    EXPECT_FALSE(reader.PlaybackEnded());
    EXPECT_EQ(reader.NextPlaybackByte(), 0);
    EXPECT_TRUE(reader.PlaybackEnded());
    EXPECT_EQ(reader.NextPlaybackByte(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReaderTest,
                         ::testing::Values(ReaderCase{0, false}, ReaderCase{1, true}, ReaderCase{4999, false},
                                           ReaderCase{5000, false}, ReaderCase{5001, true},
                                           ReaderCase{12345, false}));

TEST(SamplePlayback, MissingFileFailsAndReadsAsEnded) {
    SamplePlayback reader;
    EXPECT_FALSE(reader.OpenSampleForPlayback("/nonexistent/dir/$preview.tmp"));
    EXPECT_FALSE(reader.IsOpen());
    // A failed open does not raise the end flag; the first read does, so a loop that reads until
    // the end still stops.
    EXPECT_FALSE(reader.PlaybackEnded());
    EXPECT_EQ(reader.NextPlaybackByte(), 0);
    EXPECT_TRUE(reader.PlaybackEnded());
}

TEST(SamplePlayback, ReopeningStartsAgainAndClearsTheEndFlag) {
    ScratchDir dir;
    WriteSamples(dir.Path("s.smp"), {0x1234, -0x100});
    SamplePlayback reader;
    ASSERT_TRUE(reader.OpenSampleForPlayback(dir.Path("s.smp")));
    reader.NextPlaybackByte();
    reader.NextPlaybackByte();
    // The third read goes past the two samples and raises the flag that reopening has to clear.
    reader.NextPlaybackByte();
    ASSERT_TRUE(reader.PlaybackEnded());
    ASSERT_TRUE(reader.OpenSampleForPlayback(dir.Path("s.smp")));
    EXPECT_FALSE(reader.PlaybackEnded());
    EXPECT_EQ(reader.NextPlaybackByte(), 0x12);
    EXPECT_EQ(reader.NextPlaybackByte(), -1);
    reader.CloseSampleFile();
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.NextPlaybackByte(), 0);
}

}  // namespace
