/*
 * Checks the wave shapes, the filter gains and the filter names as plain functions of their
 * arguments, with no state shared between tests. Tables of cases pin single values, while loops
 * cover rules that hold over a range, such as the period of the shapes or a filter at strength 0.
 */
#include "synth/wave_shapes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "synth/rounding.h"

namespace {

struct ShapeCase {
    int shape;
    double x;
    int p;
    double expected;
    double tolerance;
};

TEST(WaveShape, ValuesAtKnownPhases) {
    // A tolerance of 0.0 demands the exact value. For shape 7, q is 255 - p: p = 128 gives q = 127
    // and a high level of 127 / 160 + 0.2 = 0.99375, just below the 1.0 reached at p = 127.
    const ShapeCase cases[] = {
        {0, kPi / 2, 0, 1.0, 1e-12},
        {1, 0.0, 0, 0.0002, 1e-12},
        {2, 0.0, 0, 0.99998, 1e-12},
        {3, 0.0, 0, 1.0, 0.0},
        {3, kPi + 0.01, 0, -1.0, 0.0},
        {4, kPi / 2, 0, 1.0, 0.0004},
        {4, kPi, 0, 0.0, 0.001},
        {5, 0.0, 0, std::sin(0.0003), 1e-12},
        {6, 0.0, 0, 0.9975, 0.0001},
        {7, 0.0, 127, 1.0, 0.0},
        {7, 0.0, 128, 0.99375, 1e-12},
        {7, 0.0, 255, 0.2, 1e-12},         // q = 0: high level 0.2
        {7, kPi * 1.9, 255, -1.0, 0.0},    // ... low level -1
        {7, 0.0, 0, 1.0, 0.0},             // q = 255: high level 1
        {7, kPi * 1.9, 0, -0.2, 1e-12},    // ... low level (255 - 127) / 160 - 1
        {8, kPi / 2, 0, 1.0, 1e-12},       // unknown shapes are the sine
        {255, kPi / 6, 0, 0.5, 1e-12},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(WaveShape(c.shape, c.x, c.p), c.expected, c.tolerance)
            << "shape " << c.shape << " at " << c.x << " p " << c.p;
    }
}

// The shifted phases include negative ones, down to -1.7 - 4 pi, so the reduction to one turn must
// work below zero too. Near a jump, the rounding of x + 2 pi could land on the other side.
TEST(WaveShape, EveryShapeHasPeriodTwoPi) {
    // Phases away from every shape's jumps.
    const double xs[] = {0.3, 1.1, 2.0, 2.9, 4.0, 5.2, -1.7};
    for (int n = 0; n <= 7; ++n) {
        for (double x : xs) {
            const double a = WaveShape(n, x, 77);
            EXPECT_NEAR(WaveShape(n, x + 2 * kPi, 77), a, 1e-9) << n << " " << x;
            EXPECT_NEAR(WaveShape(n, x - 4 * kPi, 77), a, 1e-9) << n << " " << x;
            EXPECT_LE(std::fabs(a), 1.0);
        }
    }
}

struct FilterCase {
    int shape;
    int k;
    double c1;
    double c2;
    int s;
    double expected;
};

TEST(FilterGain, Cases) {
    // Rows with s = 255 show the shape's own gain g; lower strengths blend it towards 1 as g x s /
    // 255 + 1 - s / 255.
    const FilterCase cases[] = {
        {1, 1, 0, 0, 255, 0.25}, {1, 2, 0, 0, 255, 0.0},  {1, 5, 4, 0, 255, 1.0},
        {1, 6, 4, 0, 255, 0.25}, {1, 7, 4, 0, 255, 0.0},  {1, 7, 4, 0, 0, 1.0},
        {1, 2, 0, 0, 51, 0.8},   // strength 51: 0 x 0.2 + 1 - 0.2
        {2, 1, 0, 0, 255, 1.0},  {2, 2, 0, 0, 255, 0.0},  {2, 1, 8, 0, 255, 1.0},
        {4, 8, 10, 0, 255, 1.0}, {4, 7, 10, 0, 255, 0.0}, {4, 9, 10, 0, 255, 0.0},
        {5, 8, 10, 0, 255, 1.0}, {6, 8, 10, 0, 255, 0.95},
        {3, 64, 0, 0, 255, 0.0},  // exp goes below 0 and is clamped
        {7, 1, 0, 0, 255, 1.0},  {8, 1, 0, 12.75, 255, 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(FilterGain(c.shape, c.k, c.c1, c.c2, c.s), c.expected, 1e-9)
            << "shape " << c.shape << " k " << c.k << " c1 " << c.c1;
    }
}

TEST(FilterGain, ZeroStrengthPassesEverything) {
    for (int n = 1; n <= 8; ++n) {
        // No tolerance is needed: at strength 0 the blend is g x 0 + 1, exactly 1 for any finite
        // g.
        for (int k = 1; k <= 64; ++k) EXPECT_EQ(FilterGain(n, k, 17.3, 40.1, 0), 1.0) << n << " " << k;
    }
}

TEST(FilterGain, ShapeOutsideTheEightPassesEverythingAtAnyStrength) {
    // 0 and 9 are the neighbours of the valid range 1 to 8, and 255 is the largest byte.
    for (int n : {0, 9, 200, 255}) {
        for (int s : {1, 77, 255}) {
            for (int k = 1; k <= 64; ++k) EXPECT_EQ(FilterGain(n, k, 0.0, 51.0, s), 1.0) << n << " " << s << " " << k;
        }
    }
}

TEST(FilterShapeText, NamesAreEighteenCharacters) {
    EXPECT_EQ(FilterShapeText(0), "OFF (No filter)   ");
    EXPECT_EQ(FilterShapeText(3), "Low Pass 3  Filter");
    EXPECT_EQ(FilterShapeText(4), "Band Pass 1 Filter");
    EXPECT_EQ(FilterShapeText(7), "Sine        Filter");
    EXPECT_EQ(FilterShapeText(8), "Pos Sine    Filter");
    EXPECT_EQ(FilterShapeText(9), FilterShapeText(0));
    // The loop goes one step past each end of 0 to 8, so the fallback text must keep the common
    // width as well.
    for (int n = -1; n <= 9; ++n) EXPECT_EQ(FilterShapeText(n).size(), 18u) << n;
}

}  // namespace
