// Truncating division by a divisor fixed for a while (a block or a build),
// done by a multiplication: for a dividend below 2^32 in magnitude and a
// divisor of 1..2^32 - 1, floor(|n| x M / 2^64) with M = floor((2^64 - 1) / d) + 1
// is exactly floor(|n| / d). Larger dividends are divided.
#pragma once

#include <cstdint>

class ExactDivisor {
    __extension__ using Wide = unsigned __int128;

public:
    explicit ExactDivisor(std::int64_t d = 1)
        : d_(d), m_(d > 1 && d < (std::int64_t{1} << 32) ? UINT64_MAX / static_cast<std::uint64_t>(d) + 1 : 0) {}

    std::int64_t Divisor() const { return d_; }

    std::int64_t Divide(std::int64_t n) const {
        if (m_ == 0) return d_ == 1 ? n : n / d_;
        const std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
        if (magnitude >= (std::uint64_t{1} << 32)) return n / d_;
        const auto q = static_cast<std::int64_t>((static_cast<Wide>(m_) * magnitude) >> 64);
        return n < 0 ? -q : q;
    }

private:
    std::int64_t d_;
    std::uint64_t m_;  // 0: divide plainly (d is 1, or too large, or not positive)
};
