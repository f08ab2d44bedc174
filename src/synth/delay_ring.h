// A ring of past samples read at a fractional delay (in 1/256 sample).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

class DelayRing {
public:
    // The ring is kept twice over, one copy after the other, and its first
    // 256 entries once more after them, so that a read a block ahead of the
    // write position never has to wrap around the end either. Length 0 makes
    // no ring (for an effect that is off and never reads or writes it).
    explicit DelayRing(int length)
        : buffer_(length > 0 ? 2 * static_cast<std::size_t>(length) + 256 : 0, 0), length_(length) {}

    // Ring length for an internal rate: long enough for the longest delay
    // (77 ms) and never shorter than 9943 entries.
    static int LengthForRate(double rate);

    int Length() const { return length_; }
    std::int64_t Current() const { return buffer_[static_cast<std::size_t>(write_)]; }
    void SetCurrent(std::int64_t x) { SetAhead(0, x); }
    // The entry `ahead` samples after the write position (ahead < 256).
    void SetAhead(int ahead, std::int64_t x) {
        int i = write_ + ahead;
        if (i >= length_) i -= length_;
        buffer_[static_cast<std::size_t>(i)] = x;
        buffer_[static_cast<std::size_t>(i + length_)] = x;
        if (i < 256) buffer_[static_cast<std::size_t>(i + 2 * length_)] = x;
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

    // The copies: entry i of the ring at i, i + Length() and (below 256) i + 2 Length().
    const std::int64_t* Entries() const { return buffer_.data(); }
    std::size_t Size() const { return buffer_.size(); }
    int WritePosition() const { return write_; }

private:
    std::vector<std::int64_t> buffer_;
    int length_;
    int write_ = 0;
};
