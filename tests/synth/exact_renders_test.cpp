// Whole renders of random instruments that must come out byte for byte the
// same: by every kernel width against the scalar code, and on several
// threads against one.
#include <gtest/gtest.h>

#include <cstdint>

#include "kernel_widths.h"
#include "random_instruments.h"
#include "synth/instrument_render.h"

namespace {

RawRender RenderQuietly(const InstrumentParams& p, const BuildSettings& s) {
    BuildProgress quiet;
    return RenderInstrument(p, s, quiet);
}

// Compares two renders down to the sample. The sizes are asserted before the loop because it
// indexes both vectors with one counter. An ASSERT here leaves only this function, so the calling
// test goes on to its next instrument.
void ExpectSameRender(const RawRender& got, const RawRender& expected, int n) {
    ASSERT_EQ(got.blocksRendered, expected.blocksRendered) << "instrument " << n;
    EXPECT_EQ(got.peak, expected.peak) << "instrument " << n;
    ASSERT_EQ(got.samples.size(), expected.samples.size()) << "instrument " << n;
    for (std::size_t i = 0; i < got.samples.size(); ++i) {
        ASSERT_EQ(got.samples[i], expected.samples[i]) << "instrument " << n << " sample " << i;
    }
}

class WidthRenders : public KernelWidthTest {};

TEST_P(WidthRenders, RandomInstrumentsRenderTheScalarBytes) {
    // The fixed seed gives the same instruments on each run, so a reported instrument number can
    // be reproduced.
    RandomInstruments random(20261225);
    for (int n = 0; n < 40; ++n) {
        const InstrumentParams p = random.Next(random.Pick(100, 600));
        const BuildSettings s = random.SettingsFor(p);
        // The kernel choice outlasts the call, so each round must switch back to scalar before
        // making its reference; otherwise the tested width would be compared with itself.
        ASSERT_TRUE(UseKernels(KernelWidth::Scalar));
        const RawRender expected = RenderQuietly(p, s);
        ASSERT_TRUE(UseKernels(GetParam()));
        ExpectSameRender(RenderQuietly(p, s), expected, n);
    }
}

INSTANTIATE_FOR_KERNEL_WIDTHS(WidthRenders);

// At least 16 blocks per thread, so that every thread count below splits the voices.
constexpr int kThreadedLength = 2400;

TEST(ThreadedRenders, EveryThreadCountRendersTheOneThreadBytes) {
    RandomInstruments random(77);
    for (int n = 0; n < 12; ++n) {
        const InstrumentParams p = random.Next(kThreadedLength);
        BuildSettings s = random.SettingsFor(p);
        // Set after the random settings so that the rate, and with it the number of blocks to
        // share out, does not depend on chance.
        s.SampleRateIndex = 5;
        const RawRender expected = RenderQuietly(p, s);
        for (int threads : {2, 3, 8, 32}) {
            // The reference was rendered before this line changes the settings, so it does not see
            // the new thread count.
            s.Threads = threads;
            ExpectSameRender(RenderQuietly(p, s), expected, n);
        }
    }
}

TEST(ThreadedRenders, BorrowedCoresRenderTheSameAndAreGivenBack) {
    RandomInstruments random(78);
    for (int n = 0; n < 6; ++n) {
        const InstrumentParams p = random.Next(kThreadedLength);
        BuildSettings s = random.SettingsFor(p);
        s.SampleRateIndex = 5;
        const RawRender expected = RenderQuietly(p, s);
        for (int spare : {0, 1, 5}) {
            // The render uses this object through the pointer in s.Spare, so it must live until
            // the render returns. A new one is made for each count, and the pointer is set again
            // before use.
            SpareCores cores(spare);
            s.Threads = 8;
            s.Spare = &cores;
            ExpectSameRender(RenderQuietly(p, s), expected, n);
            // Eight threads are asked for while fewer cores are spare. Whatever was borrowed must
            // be back once the render ends.
            EXPECT_EQ(cores.Count(), spare);
        }
    }
}

// Filtered voices with `harmonics` harmonics each (the others silent).
InstrumentParams FilteredVoices(int voices, int harmonics, bool filtered = true) {
    // Voice and harmonic counts are set to their full 32 and 64 so that the table below alone
    // decides what sounds. Silent voices keep their filter setting, which lets a case check that a
    // filter without harmonics adds no work.
    InstrumentParams p = DefaultParams();
    p.VoiceCount = 32;
    p.HarmonicCount = 64;
    for (int v = 0; v < 32; ++v) {
        for (int k = 0; k < 64; ++k) p.Harmonics[v][k] = v < voices && k < harmonics ? 200 : 0;
        p.VoiceFilter[v][0] = filtered ? 1 : 0;
    }
    return p;
}

TEST(ThreadedRenders, AThreadIsWorthAbout256HarmonicsOfFilteredVoicesFromThreeOn) {
    struct Case {
        int voices, harmonics;
        bool filtered;
        int threads;
    };
    // The sum is voices x harmonics / 256, and a result under three falls back to one thread. 12 x
    // 64 = 768 gives 3, 32 x 32 = 1024 gives 4, and 32 x 64 = 2048 gives 8, while 11 x 64 = 704
    // stays below 3 and gives 1.
    const Case cases[] = {
        {32, 64, false, 1},  // table voices: one thread
        {0, 64, true, 1},    // filters on silent voices
        {4, 32, true, 1},
        {8, 32, true, 1},
        {8, 64, true, 1},    // the pad example: the build's own thread is the slowest anyway
        {11, 64, true, 1},
        {12, 64, true, 3},
        {32, 16, true, 1},
        {32, 32, true, 4},
        {32, 64, true, 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WorthwhileVoiceThreads(FilteredVoices(c.voices, c.harmonics, c.filtered)), c.threads)
            << c.voices << " voices of " << c.harmonics << (c.filtered ? " filtered" : " table");
    }
}

// Cancels once `last` blocks are done.
class CancelAfter : public BuildProgress {
public:
    explicit CancelAfter(long last) : last_(last) {}
    void Block(long b, long) override { done_ = b; }
    bool CancelRequested() override { return done_ >= last_; }

private:
    long last_;
    long done_ = 0;
};

TEST(ThreadedRenders, ACancelledBuildKeepsTheBlocksSoFarAndStopsItsThreads) {
    RandomInstruments random(79);
    const InstrumentParams p = random.Next(kThreadedLength);
    BuildSettings s = random.SettingsFor(p);
    s.SampleRateIndex = 5;
    // Without high quality a block is 256 samples, which the size check below relies on.
    s.HighQuality = false;
    const RawRender whole = RenderQuietly(p, s);
    // The sound must be much longer than 37 blocks, or the cancel would not interrupt work still
    // under way.
    ASSERT_GT(whole.blocks, 100);
    s.Threads = 4;
    CancelAfter cancel(37);  // inside a chunk, with later chunks being rendered ahead
    const RawRender cut = RenderInstrument(p, s, cancel);
    EXPECT_TRUE(cut.cancelled);
    ASSERT_EQ(cut.blocksRendered, 37);
    ASSERT_EQ(cut.samples.size(), 37u * 256u);
    // The shortened render must be an exact prefix of the whole one, so blocks rendered ahead may
    // not leak into it or change it.
    for (std::size_t i = 0; i < cut.samples.size(); ++i) ASSERT_EQ(cut.samples[i], whole.samples[i]) << i;
}

}  // namespace
