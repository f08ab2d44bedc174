// Truncating division by a divisor fixed for a while (a block or a build),
// done by a multiplication. For a divisor d of 3..2^32 - 1 that is not a power
// of two, M = floor((2^64 - 1) / d) + 1 lies strictly between 2^64 / d and
// 2^64 / d + 1, and below 2^63. For a dividend n below 2^32 in magnitude,
// n x M / 2^64 is then n / d + delta with |delta| < 2^-32 < 1 / d, delta of
// n's sign and 0 only for n = 0: the floor of it is floor(n / d) for n >= 0,
// and for n < 0 one less than the quotient rounded up (at a multiple of d,
// delta takes it just below; elsewhere the fraction is at least 1 / d), so
// adding 1 gives the truncated quotient. Powers of two are shifted, with
// d - 1 added to a negative n first; larger dividends are divided.
#pragma once

#include <cstdint>

class ExactDivisor {
    __extension__ using Wide = __int128;

public:
    explicit ExactDivisor(std::int64_t d = 1) : d_(d) {
        if (d <= 1 || d >= (std::int64_t{1} << 32)) return;
        if ((d & (d - 1)) == 0) {
            shift_ = __builtin_ctzll(static_cast<unsigned long long>(d));
            return;
        }
        m_ = static_cast<std::int64_t>(UINT64_MAX / static_cast<std::uint64_t>(d) + 1);
    }

    std::int64_t Divisor() const { return d_; }

    std::int64_t Divide(std::int64_t n) const {
        // |n| < 2^32, taken modulo 2^64.
        const bool small = static_cast<std::uint64_t>(n) + 0xFFFFFFFFu < 0x1FFFFFFFFu;
        if (m_ != 0 && small) {
            const auto floor = static_cast<std::int64_t>((static_cast<Wide>(n) * m_) >> 64);
            return floor + static_cast<std::int64_t>(static_cast<std::uint64_t>(n) >> 63);
        }
        if (shift_ != 0 && small) return (n + ((n >> 63) & (d_ - 1))) >> shift_;
        return d_ == 1 ? n : n / d_;
    }

private:
    std::int64_t d_;
    std::int64_t m_ = 0;  // M; 0: shifted or divided plainly
    int shift_ = 0;       // log2 d for a power of two of 2..2^31; 0: not shifted
};
