/*
 * Pins down how doubles become 32-bit and 64-bit integers: to the nearest value with ties to even,
 * 0 for NaN and the infinities, and the nearer end of the range for finite values beyond it.
 */
#include "synth/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(Rounding, NearestWithTiesToEven) {
    EXPECT_EQ(RoundToInt(0.5), 0);
    EXPECT_EQ(RoundToInt(1.5), 2);
    EXPECT_EQ(RoundToInt(2.5), 2);
    EXPECT_EQ(RoundToInt(-2.5), -2);
    EXPECT_EQ(RoundToInt(-2.6), -3);
    EXPECT_EQ(RoundToInt64(3.5), 4);
    EXPECT_EQ(RoundToInt64(-0.5), 0);
}

TEST(Rounding, NonFiniteGivesZeroAndOutOfRangeTheEnd) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(RoundToInt(std::nan("")), 0);
    EXPECT_EQ(RoundToInt(inf), 0);
    EXPECT_EQ(RoundToInt(3e9), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(RoundToInt(-3e9), std::numeric_limits<std::int32_t>::min());
    // Just below the 32-bit maximum the value is rounded as usual, not moved to the end.
    EXPECT_EQ(RoundToInt(2147483646.4), 2147483646);
    EXPECT_EQ(RoundToInt64(-inf), 0);
    EXPECT_EQ(RoundToInt64(1e19), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(RoundToInt64(-1e19), std::numeric_limits<std::int64_t>::min());
}

TEST(Rounding, EveryValueInsideTheRangeIsKept) {
    // Values close to the ends of the 64-bit range still convert exactly.
    EXPECT_EQ(RoundToInt64(9.21e18), 9210000000000000000);
    // Doubles near 2^63 are 1024 apart, so the largest one below it is 2^63 - 1024 and must not be
    // taken for out of range.
    EXPECT_EQ(RoundToInt64(-9.21e18), -9210000000000000000);
    EXPECT_EQ(RoundToInt64(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(RoundToInt64(9223372036854774784.0), 9223372036854774784);  // largest double below 2^63
}

}  // namespace
