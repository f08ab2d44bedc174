// Counts the allocations a thread makes while it has counting switched on:
// operator new in every build, malloc, calloc and realloc too where no
// sanitizer replaces them.
#pragma once

#include <cstddef>

namespace allocation_hook {

// Allocations counted so far, over all threads.
std::size_t Count();

// Counts this thread's allocations while it lives.
class Counting {
public:
    Counting();
    ~Counting();
    Counting(const Counting&) = delete;
    Counting& operator=(const Counting&) = delete;
};

}  // namespace allocation_hook
