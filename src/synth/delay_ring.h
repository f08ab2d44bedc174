// A ring of past samples read at a fractional delay (in 1/256 sample).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

class DelayRing {
public:
    // The ring is kept twice over, one copy after the other, so that a read
    // never has to wrap around its end.
    explicit DelayRing(int length) : buffer_(2 * static_cast<std::size_t>(length), 0), length_(length) {}

    // Ring length for an internal rate: long enough for the longest delay
    // (77 ms) and never shorter than 9943 entries.
    static int LengthForRate(double rate);

    int Length() const { return length_; }
    std::int64_t Current() const { return buffer_[static_cast<std::size_t>(write_)]; }
    void SetCurrent(std::int64_t x) {
        buffer_[static_cast<std::size_t>(write_)] = x;
        buffer_[static_cast<std::size_t>(write_ + length_)] = x;
    }

    // The sample d/256 samples before the write position, interpolated;
    // d is never negative.
    std::int64_t Read(std::uint64_t d) const {
        const std::uint64_t whole = std::min<std::uint64_t>(d >> 8, static_cast<std::uint64_t>(length_ - 1));
        // write + length - whole is the entry whole samples back, in the second copy
        // or (for the older ones) the first; the entry before it is one lower.
        const std::size_t pos = static_cast<std::size_t>(write_ + length_) - static_cast<std::size_t>(whole);
        const auto f = static_cast<std::int64_t>(d & 255);
        const std::int64_t before = buffer_[pos - 1];
        const std::int64_t at = buffer_[pos];
        return (before * f) / 256 + (at * (256 - f)) / 256;
    }

    void Advance() { write_ = write_ + 1 == length_ ? 0 : write_ + 1; }

private:
    std::vector<std::int64_t> buffer_;
    int length_;
    int write_ = 0;
};
