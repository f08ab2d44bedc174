// Values that the threads rendering one build's voices share block by block:
// the first thread to ask for block n's value makes it, and the others take
// it when it was made from the same inputs (any thread would make the same
// numbers). The threads are never more than a few chunks of blocks apart,
// far fewer than the ring holds, so a value is read only while its block's
// entry stands.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

template <class Value>
class BlockRing {
public:
    static constexpr std::int64_t kSize = 256;  // blocks

    // The value of block n (1 or more): made here by make(value), or the
    // one another thread made when same(value) holds; nullptr when another
    // thread made it from other inputs or is making it still (the caller then
    // makes its own: threads rendering equal parts often reach a block
    // together, and waiting for the maker costs about as long as making).
    template <class Same, class Make>
    const Value* Get(std::int64_t n, Same same, Make make) {
        Entry& e = entries_[static_cast<std::size_t>(n % kSize)];
        const std::int64_t making = 2 * n;
        const std::int64_t ready = 2 * n + 1;
        std::int64_t tag = e.tag.load();
        if (tag < making && e.tag.compare_exchange_strong(tag, making)) {
            make(e.value);
            e.tag.store(ready);
            return &e.value;
        }
        return tag == ready && same(e.value) ? &e.value : nullptr;
    }

private:
    struct Entry {
        std::atomic<std::int64_t> tag{0};  // 2n: being made for block n; 2n + 1: made
        // The value a cache line apart from the tag: the threads reading the
        // tag do not take from the maker the line it writes to.
        std::array<std::byte, 64 - sizeof(std::atomic<std::int64_t>)> gap{};
        Value value{};
    };
    std::array<Entry, kSize> entries_{};
};
