// A fixed-size single-producer, single-consumer ring of trivially copyable
// values: one thread pushes, one other pops, neither waits nor allocates
// after construction.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <type_traits>

template <typename T>
class SpscRing {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    // Room for `capacity` values (rounded up to a power of two).
    explicit SpscRing(std::size_t capacity) {
        std::size_t n = 2;
        while (n < capacity) n *= 2;
        mask_ = n - 1;
        slots_ = std::make_unique<T[]>(n);
    }

    // Producer: false (and nothing stored) when the ring is full.
    bool Push(const T& value) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) > mask_) return false;
        slots_[tail & mask_] = value;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer: false when the ring is empty.
    bool Pop(T& value) {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        value = slots_[head & mask_];
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

    std::size_t Capacity() const { return mask_ + 1; }

private:
    std::size_t mask_ = 0;
    std::unique_ptr<T[]> slots_;
    alignas(64) std::atomic<std::size_t> head_{0};
    alignas(64) std::atomic<std::size_t> tail_{0};
};
