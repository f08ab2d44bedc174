// A ring of past samples read at a fractional delay (in 1/256 sample).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

class DelayRing {
public:
    explicit DelayRing(int length) : buffer_(static_cast<std::size_t>(length), 0), length_(length) {}

    // Ring length for an internal rate: long enough for the longest delay
    // (77 ms) and never shorter than 9943 entries.
    static int LengthForRate(double rate);

    int Length() const { return length_; }
    std::int64_t& At(int i) { return buffer_[static_cast<std::size_t>(i)]; }
    std::int64_t& Current() { return At(write_); }

    // The sample d/256 samples before the write position, interpolated.
    std::int64_t Read(std::int64_t d) const {
        std::int64_t whole = std::min<std::int64_t>(d / 256, length_ - 1);
        std::int64_t pos = write_ - whole;
        if (pos < 0) pos += length_;
        const std::int64_t f = d % 256;
        const std::int64_t before = buffer_[static_cast<std::size_t>(pos == 0 ? length_ - 1 : pos - 1)];
        const std::int64_t at = buffer_[static_cast<std::size_t>(pos)];
        return (before * f) / 256 + (at * (256 - f)) / 256;
    }

    void Advance() { write_ = write_ + 1 == length_ ? 0 : write_ + 1; }

private:
    std::vector<std::int64_t> buffer_;
    int length_;
    int write_ = 0;
};
