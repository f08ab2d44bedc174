// The passes over a finished sample file, checked on small hand-worked inputs.
#include "synth/post_processing.h"

#include <gtest/gtest.h>

namespace {

TEST(PostProcessing, NormalisationGainIsRoundedAfterScaling) {
    struct Case {
        std::int64_t peak, gain;
    };
    for (const Case c : {Case{32768, 255},      // 254.992
                         Case{32767, 255},
                         Case{100, 83556},      // 327.67 x 255 = 83555.85
                         Case{17, 491505}}) {   // 32767 x 15 exactly
        EXPECT_EQ(NormalisationGain(c.peak), c.gain) << c.peak;
    }
}

TEST(PostProcessing, NormaliseTruncatesTowardZeroAndClamps) {
    SampleData s = {100, -100, 3, -3, 30000, -30000, 0};
    Normalise(s, 300);
    // 100 x 300 / 256 = 117.19; -3 x 300 / 256 = -3.5 -> -3; 30000 x 300 / 256 clamps.
    EXPECT_EQ(s, (SampleData{117, -117, 3, -3, 32767, -32768, 0}));
}

TEST(PostProcessing, RemoveDcHalvesTheDistanceFromAnIntegerRunningMean) {
    // m moves by (m x 5000 + x) div 5001: 0, 1, 2, -1, 0, -5 before each sample;
    // y = (x - m) div 2 gives 5000, 4999, -10001, 0, -15000, 16386; the peak
    // 16386 gives the gain 32767 / 16386 x 255 = 509.92 -> 510.
    SampleData s = {10000, 10000, -20000, 0, -30000, 32767};
    RemoveDc(s);
    EXPECT_EQ(s, (SampleData{9960, 9958, -19923, 0, -29882, 32643}));
}

}  // namespace
