// Division by multiplication against the plain truncating division, at the
// edges of its range (dividends of 2^32 and above are divided plainly).
#include "synth/exact_divisor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

TEST(ExactDivisor, GivesThePlainQuotientForEveryKindOfDividend) {
    const std::int64_t divisors[] = {1, 2, 3, 7, 96, 128, 129, 255, 256, 1024, 1025, 33538, 2147483647,
                                     4294967295, 4294967296, 1099511627776};
    std::vector<std::int64_t> dividends = {0, 1, -1, 2, -2, 4294967295, -4294967295, 4294967296, -4294967296,
                                           INT64_MAX, INT64_MIN + 1, 2147483648, -2147483648};
    std::mt19937_64 rng(17);
    for (int i = 0; i < 2000; ++i) {
        const auto r = static_cast<std::int64_t>(rng());
        dividends.push_back(r >> (rng() % 63));  // every magnitude
    }
    for (std::int64_t d : divisors) {
        const ExactDivisor divisor(d);
        EXPECT_EQ(divisor.Divisor(), d);
        for (std::int64_t n : dividends) {
            ASSERT_EQ(divisor.Divide(n), n / d) << n << " / " << d;
            // The dividends next to each multiple of d, where a wrong rounding shows.
            const std::int64_t q = (n / 2) / d;
            for (std::int64_t m : {q * d - 1, q * d, q * d + 1}) ASSERT_EQ(divisor.Divide(m), m / d) << m << " / " << d;
        }
    }
}

}  // namespace
